// Files and paths. Names may come from older documents, so "/" and "\" both separate
// directories when a name is split.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Streams.h"

// The extension of the file-name part with its dot ("a.dir/page" has none).
std::string ExtractFileExt(const std::string& fileName);

// Replaces `target` by what `write` puts into a fresh file in the same directory. The new
// file takes the target's place only when `write` answers true; when it answers false or
// raises, the target is left as it was and the temporary file is removed (the exception
// passes on). A symbolic link is followed, so the file it names is replaced.
void atomicReplace(const std::string& target, const std::function<bool(TStream&)>& write);
