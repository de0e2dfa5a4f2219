// The program folder and the suite's Windows-style relative names.
#pragma once
#include <filesystem>
#include <string_view>

namespace suite {

// The program folder (CHEMIN_APPLI): set by tests, else the environment variable
// SUITE_PROGRAM_DIR, else the folder of the running executable.
std::filesystem::path program_dir();
void set_program_dir(const std::filesystem::path& dir);  // empty: back to the default

// "PILOTES\SET\PARLO.SET" under the program folder (or under `base`), with "/" joins.
// Each component is matched case-insensitively against what exists, as Windows would,
// so "parlo.upa" finds "PARLO.UPA"; components that do not exist keep their spelling.
std::filesystem::path suite_path(std::string_view windows_relative);
std::filesystem::path suite_path(const std::filesystem::path& base,
                                 std::string_view windows_relative);

// Where the suite writes its own files: the program folder when this user can write it
// (the build tree, SUITE_PROGRAM_DIR), else the user's $XDG_DATA_HOME/cnc-suite (default
// ~/.local/share/cnc-suite), created on first use. An installed program folder is
// read-only for its users, so this one helper decides for every program.
std::filesystem::path data_dir();

// A file the suite writes and reads back ("PILOTES\SET\PARLO.SET", "QR-CODE.BMP"...),
// under data_dir(), its folders created there, in a writable program folder too. Where
// data_dir() is not the program folder and the file is not there yet, the installed copy
// of the same name (if any) is copied first, so the user starts from the installed
// defaults. Files that are only read (SYSTEM, catalogues, fonts) keep using suite_path().
std::filesystem::path user_path(std::string_view windows_relative);

// Finds an existing path whose components match `p` case-insensitively; returns `p`
// itself when nothing matches.
std::filesystem::path resolve_case_insensitive(const std::filesystem::path& p);

// Turns a path written with "\" separators into a native one ("C:" drives are kept as a
// first component).
std::filesystem::path from_windows(std::string_view windows_path);

}  // namespace suite
