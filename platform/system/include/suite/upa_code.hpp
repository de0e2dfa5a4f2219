// The scrambled numeric fields of the text form of machining files: 12 characters, a
// key digit, one unused character, nine digits of scrambled magnitude and a sign
// character ("-" negative). The three constants of the scrambling live here only, so
// every reader of such fields (the viewer's reader, the thumbnail readers) agrees.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace suite {

struct UpaCode {
    int32_t multiplier;  // times the key digit, taken off the magnitude
    uint32_t mask;       // XOR mask
    int32_t constant;    // subtracted last
};

// The values built in.
UpaCode upa_code_builtin();

// Reads "multiplier=", "mask=" and "constant=" lines (decimal, or hexadecimal after
// "0x"; ";" or "#" starts a comment). A missing file, or a key missing or unreadable
// in it, keeps the built-in value of that key.
UpaCode read_upa_code(const std::filesystem::path& file);

// The values in use: read once from SYSTEM\CODE_UPA.SET in the program folder when a
// user put the suite's own values there, else the built-in ones.
const UpaCode& upa_code();
// Replaces the values in use (tests); reload_upa_code() reads the file again.
void set_upa_code(const UpaCode& code);
void reload_upa_code();

// The integer a scrambled field holds. A magnitude that is not a number, or a result
// outside the 32-bit range, throws StepError or OverflowError for the caller to handle.
int32_t decode_upa_number(std::string_view field, const UpaCode& code);
inline int32_t decode_upa_number(std::string_view field) {
    return decode_upa_number(field, upa_code());
}

}  // namespace suite
