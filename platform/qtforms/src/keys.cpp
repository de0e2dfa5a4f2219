// Keys and mouse buttons of Qt's events as the programs see them.
#include <QKeyEvent>

#include "suite/qtforms/qtforms.hpp"
#include "suite/textfile.hpp"

namespace suite::qtforms {

using namespace suite::forms;

// Builds a bit mask: Shift 1, Control 2, Alt 4. Shift with Alt gives 5.
int16_t shift_of(Qt::KeyboardModifiers m) {
    return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                   (m & Qt::AltModifier ? 4 : 0));
}

int16_t button_of(Qt::MouseButton b) {
    // Maps one button: left 1, right 2, middle 4, and any other button 0.
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

int16_t buttons_of(Qt::MouseButtons b) {
    // Maps a set of held buttons to the same bits, so left with middle gives 5.
    return int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                   (b & Qt::MiddleButton ? 4 : 0));
}

int16_t key_code_of(const QKeyEvent& e) {
    int k = e.key();
    bool keypad = e.modifiers() & Qt::KeypadModifier;
    // The keypad is checked first, because Qt reports keypad digits and operators with the main
    // keyboard's key values and only the modifier differs.
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return int16_t(key::Numpad0 + (k - Qt::Key_0));
        switch (k) {
            case Qt::Key_Asterisk: return key::Multiply;
            case Qt::Key_Plus: return key::Add;
            case Qt::Key_Minus: return key::Subtract;
            case Qt::Key_Period:
            case Qt::Key_Comma: return key::Decimal;
            case Qt::Key_Slash: return key::Divide;
            default: break;
        }
    }
    // Letters and digits keep Qt's values, which are their upper-case ASCII codes.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return int16_t(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return int16_t(k);
    // F1 through F24 are offsets from key::F1.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return int16_t(key::F1 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return key::Return;
        case Qt::Key_Escape: return key::Escape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return key::Tab;
        case Qt::Key_Backspace: return key::Back;
        case Qt::Key_Space: return key::Space;
        case Qt::Key_PageUp: return key::PageUp;
        case Qt::Key_PageDown: return key::PageDown;
        case Qt::Key_End: return key::End;
        case Qt::Key_Home: return key::Home;
        case Qt::Key_Left: return key::Left;
        case Qt::Key_Up: return key::Up;
        case Qt::Key_Right: return key::Right;
        case Qt::Key_Down: return key::Down;
        case Qt::Key_Insert: return key::Insert;
        case Qt::Key_Delete: return key::Delete;
        case Qt::Key_Clear: return key::Clear;
        case Qt::Key_Shift: return key::Shift;
        case Qt::Key_Control: return key::Control;
        // Alt is reported as key::Menu.
        case Qt::Key_Alt: return key::Menu;
        case Qt::Key_Pause: return key::Pause;
        default: return 0;
    }
}

int16_t ascii_of(const QKeyEvent& e) {
    QString t = e.text();
    if (!t.isEmpty()) {
        // The text is converted to code page 1252; only a single-byte result is returned, as its
        // unsigned value, and longer results give 0.
        std::string b = utf8_to_cp1252(t.toStdString());
        if (b.size() == 1) return int16_t(static_cast<unsigned char>(b[0]));
        return 0;
    }
    // Keys without text get fixed control codes: 13, 27, 8 or 9.
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        default: return 0;
    }
}

}  // namespace suite::qtforms
