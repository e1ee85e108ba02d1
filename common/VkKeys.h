#pragma once
// Key codes and shift masks as the controls' key events report them to their owners: the PC
// virtual-key numbering (13 Enter, 27 Escape, 37-40 arrows, 65-90 letters) and the mask
// 1 Shift, 2 Ctrl, 4 Alt.
#include <QKeyEvent>

#include <functional>

namespace qel::vk {

constexpr short Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
                Right = 39, Down = 40, Insert = 45, Delete = 46, F4 = 115;

short KeyCode(int qtKey);
short ShiftMask(Qt::KeyboardModifiers mods);
// The character a key press types, 0 when it types none.
short Ascii(const QKeyEvent* e);

// Hands a key press to a KeyDown handler that takes the code and the mask by reference. True when
// the handler set the code of a known key to 0: the control then keeps the key from its box.
bool KeyDownSwallows(const QKeyEvent* e,
                     const std::function<void(short& code, short& shift)>& handler);

} // namespace qel::vk
