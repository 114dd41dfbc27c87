// The system beep. The Qt layer installs a handler that sounds it; tests install one that
// counts. Without a handler a beep is silent.
#pragma once

#include <functional>

using TMessageBeepHandler = std::function<void(unsigned type)>;

void MessageBeep(unsigned type);
// Installs handler and answers the one it replaces.
TMessageBeepHandler SetMessageBeepHandler(TMessageBeepHandler handler);
