/*
 * Keeps one process-wide beep handler in a function-local static, so it can be installed even
 * during static initialisation.
 */
#include "platform/core/Beep.h"

#include <utility>

namespace {
TMessageBeepHandler& beepHandler() {
    static TMessageBeepHandler handler;
    return handler;
}
}  // namespace

void MessageBeep(unsigned type) {
    if (beepHandler()) beepHandler()(type);
}

TMessageBeepHandler SetMessageBeepHandler(TMessageBeepHandler handler) {
    return std::exchange(beepHandler(), std::move(handler));
}
