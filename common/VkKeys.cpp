/*
 * Translates Qt key events into the codes, shift bits and characters that the controls' owners
 * expect. KeyDownSwallows joins two of the translations: it passes the code and mask to the
 * owner's handler by reference and reads the answer back from the code. The functions keep no
 * state between calls.
 */
#include "common/VkKeys.h"

namespace qel::vk {

short KeyCode(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<short>(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<short>(k);
    // Qt numbers the function keys in sequence, so F4 gives 112 + 3 = 115, the constant F4.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<short>(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Shift:
        return Shift;
    case Qt::Key_Control:
        return Control;
    case Qt::Key_Alt:
        return Menu;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Space:
        return Space;
    case Qt::Key_PageUp:
        return Prior;
    case Qt::Key_PageDown:
        return Next;
    case Qt::Key_End:
        return End;
    case Qt::Key_Home:
        return Home;
    case Qt::Key_Left:
        return Left;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Right:
        return Right;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Insert:
        return Insert;
    case Qt::Key_Delete:
        return Delete;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Period:
        return 190;
    case Qt::Key_Slash:
        return 191;
    default:
        return 0;
    }
}

short ShiftMask(Qt::KeyboardModifiers mods) {
    short s = 0;
    if (mods & Qt::ShiftModifier)
        s |= 1;
    if (mods & Qt::ControlModifier)
        s |= 2;
    if (mods & Qt::AltModifier)
        s |= 4;
    return s;
}

short Ascii(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    // Looks only at the first UTF-16 unit of the typed text; a unit above 32767 turns negative in
    // the short.
    const char16_t c = t.at(0).unicode();
    // Tab moves the focus and Delete types nothing.
    if (c == u'\t' || c == 127)
        return 0;
    return static_cast<short>(c);
}

bool KeyDownSwallows(const QKeyEvent* e,
                     const std::function<void(short& code, short& shift)>& handler) {
    // The first code is kept because a key without a code starts at 0: a handler that leaves it
    // there has swallowed nothing. What the handler does to the mask is dropped.
    const short original = KeyCode(e->key());
    short code = original;
    short shift = ShiftMask(e->modifiers());
    handler(code, shift);
    return original != 0 && code == 0;
}

} // namespace qel::vk
