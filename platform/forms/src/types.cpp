/*
 * Maps small enumerations to concrete values for the forms layer. It turns a 16-entry palette
 * index into a Color, a Color that may carry a system-colour flag into a plain RGB value, a scale
 * mode into its size in twips, and a control kind into a readable name. The functions are
 * independent and share nothing but one constant table.
 */
#include <array>

#include "suite/forms/control.hpp"
#include "suite/forms/types.hpp"

namespace suite::forms {

Color qb_color(int index) {
    // Entry order is the palette index. Index 12 is rgb(255, 0, 0), which reads back as 0x0000FF
    // because colours are packed as 0x00BBGGRR.
    static constexpr std::array<Color, 16> table = {
        rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
        rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
        rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};
    // Only indexes 0 to 15 are accepted. Anything else throws StepError, and the message carries
    // the index.
    if (index < 0 || index > 15) throw StepError("QBColor " + std::to_string(index));
    return table[std::size_t(index)];
}

Color resolve_color(Color c) {
    // With the high bit clear the value is already RGB, and only the top byte is dropped. With the
    // bit set, the low byte picks a system colour: 0x80000005 has low byte 5 and gives white.
    if (!(c & 0x80000000u)) return c & 0x00FFFFFFu;
    switch (c & 0xFF) {
        case 5: return rgb(255, 255, 255);  // window background
        case 8:
        case 18:
        case 7: return 0;                    // window text, button text, menu text
        case 15: return rgb(240, 240, 240);  // button face
        case 16: return rgb(160, 160, 160);  // button shadow
        case 20: return rgb(255, 255, 255);  // highlight
        case 13: return rgb(0, 120, 215);    // selection
        case 14: return rgb(255, 255, 255);  // selected text
        // Any unlisted system index falls back to the button-face grey.
        default: return rgb(240, 240, 240);
    }
}

double twips_per_unit(ScaleMode m, bool vertical) {
    switch (m) {
        case ScaleMode::Twips: return 1.0;
        case ScaleMode::Points: return 20.0;
        case ScaleMode::Pixels: return kTwipsPerPixel;
        // Character cells are taller than wide: 120 twips across, 240 down.
        case ScaleMode::Characters: return vertical ? 240.0 : 120.0;
        case ScaleMode::Inches: return 1440.0;
        case ScaleMode::Millimeters: return 1440.0 / 25.4;
        case ScaleMode::Centimeters: return 1440.0 / 2.54;
        // A user scale has no fixed factor, so zero comes back instead of a size.
        case ScaleMode::User: return 0.0;
    }
    // Reached only for values outside the listed enumerators.
    return 1.0;
}

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Form: return "form";
        case Kind::Label: return "label";
        case Kind::TextBox: return "text box";
        case Kind::CommandButton: return "button";
        case Kind::CheckBox: return "check box";
        case Kind::OptionButton: return "option button";
        case Kind::ComboBox: return "combo box";
        case Kind::ListBox: return "list box";
        case Kind::FileListBox: return "file list";
        case Kind::Frame: return "frame";
        case Kind::Panel: return "panel";
        case Kind::PictureBox: return "picture box";
        case Kind::Image: return "image";
        case Kind::Shape: return "shape";
        case Kind::Line: return "line";
        case Kind::Timer: return "timer";
        case Kind::Slider: return "slider";
        case Kind::ProgressBar: return "progress bar";
        case Kind::FlexGrid: return "grid";
        case Kind::TabControl: return "tab control";
        case Kind::Menu: return "menu";
        case Kind::CommonDialog: return "common dialog";
    }
    // Values not listed get the generic name.
    return "control";
}

}  // namespace suite::forms
