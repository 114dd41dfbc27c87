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

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_PRIOR = 0x21;   // Page Up
constexpr int VK_NEXT = 0x22;    // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;

using TKeyStateHandler = std::function<bool(int virtualKey)>;
bool IsKeyDown(int virtualKey);
// The system's form: the top bit is set while the key is down.
std::int16_t GetAsyncKeyState(int virtualKey);
TKeyStateHandler SetKeyStateHandler(TKeyStateHandler handler);
