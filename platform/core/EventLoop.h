// What the engine asks of the event loop while it works: let pending events run, and the
// state of a key now. The GUI installs both (it tracks Esc and Shift with an event filter,
// since Qt cannot ask the keyboard directly); tests install their own. Without a handler
// nothing runs and no key is down.
#pragma once

#include <cstdint>
#include <functional>

using TProcessMessagesHandler = std::function<void()>;
void ProcessMessages();
// Installs handler and answers the one it replaces.
TProcessMessagesHandler SetProcessMessagesHandler(TProcessMessagesHandler handler);

constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;

using TKeyStateHandler = std::function<bool(int virtualKey)>;
bool IsKeyDown(int virtualKey);
// The system's form: the top bit is set while the key is down.
std::int16_t GetAsyncKeyState(int virtualKey);
TKeyStateHandler SetKeyStateHandler(TKeyStateHandler handler);
