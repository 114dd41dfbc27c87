// Files and paths. Names may come from older documents, so "/" and "\" both separate
// directories when a name is split; paths the program builds use "/". Nothing here (or
// anywhere in the program) changes the current directory: every operation takes a full
// path or a base directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Streams.h"

// The extension of the file-name part with its dot ("a.dir/page" has none).
std::string ExtractFileExt(const std::string& fileName);

// Replaces `target` by what `write` puts into a fresh file in the same directory. The new
// file takes the target's place only when `write` answers true; when it answers false or
// raises, the target is left as it was and the temporary file is removed (the exception
// passes on). A symbolic link is followed, so the file it names is replaced. A target the
// user may not write to is refused (EFCreateError) before anything is written.
void atomicReplace(const std::string& target, const std::function<bool(TStream&)>& write);

// ---------------------------------------------------------------- names

// The text after the last "/" or "\" (the whole name when it has neither).
std::string ExtractFileName(const std::string& path);
// Up to and including the last "/" or "\"; "" when there is none.
std::string ExtractFilePath(const std::string& path);
// dir with a separator at its end ("/" is added unless it ends in "/" or "\"); "" stays ""
// so that a missing directory never turns into the root.
std::string IncludeTrailingPathDelimiter(const std::string& dir);
// dir + "/" + name with exactly one separator between them; "" for dir gives name.
std::string joinPath(std::string_view dir, std::string_view name);
// A name read from a document or typed by the user, cut after its last "/" or "\", so that
// it can only name a file in the directory it is joined to.
std::string bareFileName(std::string_view name);
// Fit to be one directory entry: not empty, no "/", "\", ":" or control character, and not
// "." or "..".
bool isSafeFileName(std::string_view name);

// The directory of the running program file, with a trailing "/".
std::string ProgramDirectory();

// ---------------------------------------------------------------- files

bool FileExists(const std::string& path);        // a file, not a directory
bool DirectoryExists(const std::string& path);
bool CreateDir(const std::string& path);         // one level; false when it exists or fails
bool RemoveDir(const std::string& path);         // an empty directory
bool DeleteFile(const std::string& path);        // a file, not a directory
// Copies src to dst. With failIfExists an existing dst fails; otherwise it is replaced. On
// any failure the answer is false and dst is as it was: the copy is made beside dst and
// takes its name only when complete.
bool CopyFile(const std::string& src, const std::string& dst, bool failIfExists);

// ---------------------------------------------------------------- masks

// "*" any run, "?" any one byte, ASCII case ignored; "*.*" matches every name, as the file
// dialogs and list boxes do.
bool MatchesMask(std::string_view name, std::string_view mask);
// Masks separated by ";" with optional blanks ("*.GIF; *.JPG;*.BMP"); true when one matches.
bool MatchesFilter(std::string_view name, std::string_view filter);
// The regular files of dir whose names match filter, in list order (ASCII case folded,
// then byte order); empty when dir cannot be read.
std::vector<std::string> FindFiles(const std::string& dir, std::string_view filter);
