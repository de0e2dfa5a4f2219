// Values shared by every control: colours, fonts, scales, key codes and masks, as the
// suite's programs hold them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "suite/guard.hpp"

namespace suite::forms {

// A colour as the programs hold it: 0x00BBGGRR. Values with the top bit set name a
// system colour (0x80000000 | index), resolved by resolve_color().
using Color = uint32_t;
constexpr Color rgb(int r, int g, int b) {
    return Color(r & 255) | (Color(g & 255) << 8) | (Color(b & 255) << 16);
}
constexpr int red_of(Color c) { return int(c & 255); }
constexpr int green_of(Color c) { return int((c >> 8) & 255); }
constexpr int blue_of(Color c) { return int((c >> 16) & 255); }
// The sixteen-colour palette (0 black .. 7 light grey, 8 dark grey .. 15 white).
Color qb_color(int index);
namespace syscolor {
constexpr Color ButtonFace = 0x8000000F;
constexpr Color ButtonText = 0x80000012;
constexpr Color Window = 0x80000005;
constexpr Color WindowText = 0x80000008;
}  // namespace syscolor
// A plain 0x00BBGGRR value for any colour, system colours included.
Color resolve_color(Color c);

struct Font {
    std::string name = "MS Sans Serif";
    float size = 8.25f;
    bool bold = false, italic = false, underline = false, strikethrough = false;
    bool operator==(const Font&) const = default;
};

// Units of a container's coordinates.
enum class ScaleMode {
    User = 0,
    Twips = 1,
    Points = 2,
    Pixels = 3,
    Characters = 4,
    Inches = 5,
    Millimeters = 6,
    Centimeters = 7
};
constexpr double kTwipsPerPixel = 15.0;
// Twips in one unit of a fixed scale mode (User has none: 0).
double twips_per_unit(ScaleMode m, bool vertical);

// Key codes and shift masks as the programs compare them.
namespace key {
constexpr int16_t Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17, Menu = 18,
                  Pause = 19, Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35,
                  Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
                  D0 = 48, A = 65, Z = 90, Numpad0 = 96, Numpad9 = 105, Multiply = 106, Add = 107,
                  Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, F12 = 123;
constexpr int16_t F(int n) { return int16_t(F1 + n - 1); }
}  // namespace key
namespace mask {
constexpr int16_t Shift = 1, Ctrl = 2, Alt = 4;
}
namespace button {
constexpr int16_t Left = 1, Right = 2, Middle = 4;
}
// Reasons given to QueryUnload and Unload.
namespace unload_mode {
constexpr int16_t ControlMenu = 0, Code = 1, AppWindows = 2, TaskManager = 3, FormOwner = 5;
}
// Mouse pointers the programs use.
enum class MousePointer : int16_t { Default = 0, Arrow = 1, Cross = 2, IBeam = 3, Hourglass = 11 };

// A rectangle in pixels of the container's client area.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

using Handler = std::function<void()>;
using KeyHandler = std::function<void(int16_t& key_code, int16_t shift)>;
using KeyPressHandler = std::function<void(int16_t& key_ascii)>;
using MouseHandler = std::function<void(int16_t button, int16_t shift, float x, float y)>;

}  // namespace suite::forms
