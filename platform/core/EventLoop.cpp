/*
 * Holds one replaceable handler for pending events and one for key state, each in a function-local
 * static that is built on first use, so installing one during static initialisation works.
 */
#include "platform/core/EventLoop.h"

#include <utility>

namespace {

TProcessMessagesHandler& processHandler() {
    static TProcessMessagesHandler h;
    return h;
}

TKeyStateHandler& keyHandler() {
    static TKeyStateHandler h;
    return h;
}

}  // namespace

void ProcessMessages() {
    if (processHandler()) processHandler()();
}

TProcessMessagesHandler SetProcessMessagesHandler(TProcessMessagesHandler handler) {
    return std::exchange(processHandler(), std::move(handler));
}

bool IsKeyDown(int virtualKey) { return keyHandler() && keyHandler()(virtualKey); }

std::int16_t GetAsyncKeyState(int virtualKey) {
    // As a 16-bit integer 0x8000 is -32768, so a test for a negative value works too.
    return IsKeyDown(virtualKey) ? static_cast<std::int16_t>(0x8000) : std::int16_t{0};
}

TKeyStateHandler SetKeyStateHandler(TKeyStateHandler handler) {
    return std::exchange(keyHandler(), std::move(handler));
}
