// Text files of the suite: Windows-1252 on disk, UTF-8 inside; lines end with CR LF.
#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// Byte-exact conversions: every Windows-1252 byte maps to one character and back
// (the five unassigned bytes go to the C1 controls U+0081, U+008D, U+008F, U+0090,
// U+009D). Characters Windows-1252 cannot hold become "?"; bytes that are not valid
// UTF-8 are taken as Windows-1252 bytes.
std::string cp1252_to_utf8(std::string_view bytes);
std::string utf8_to_cp1252(std::string_view text);

// Splits file bytes into lines. CR LF, a lone CR and a lone LF each end a line (files
// edited on Linux have lone LFs). A last line with no line end counts when not empty.
// A UTF-8 byte-order mark at the start is dropped.
std::vector<std::string> split_lines(std::string_view bytes);

// Reads lines one at a time from bytes already in memory.
class LineReader {
public:
    explicit LineReader(std::string bytes);
    // False at end of file; `line` is then left empty.
    bool next(std::string& line);
    bool at_end() const;

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// Outside input is read only from regular files: a FIFO would block, a device such as
// /dev/zero never ends. Opened with O_NONBLOCK (a FIFO cannot block the open), checked with
// fstat on what was opened, then set back to blocking. -1 for anything else (errno set).
int open_regular(const std::filesystem::path& path);
int open_regular(const char* path);
// The same as a binary stdio stream; nullptr for anything else.
std::FILE* fopen_regular(const std::filesystem::path& path);

// Whole-file reads and writes. read_file gives nullopt when the file cannot be read (or is
// not a regular file).
std::optional<std::string> read_file(const std::filesystem::path& path);
// Writes through a temporary file beside the target, flushed and renamed over it, so
// that a failed or interrupted write leaves the old file whole. A symbolic link is
// written through: its target is replaced and the link kept. False on failure; `failed_at`,
// when given, then tells whether the file could not be made (Open) or its bytes could not all
// be written and kept (Write: a full disk, a failed flush or rename).
enum class WriteStep { None, Open, Write };
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       WriteStep* failed_at = nullptr);

// For an existing file the user may write in a folder where no temporary file can be
// made: space for the new bytes is reserved first, the file is overwritten and cut to
// size, then read back; when the read-back differs the old bytes are put back. False
// when nothing could be written or the check failed (errno says why).
bool write_file_in_place(const std::filesystem::path& path, std::string_view bytes);

// For tests: make the next atomic writes fail after `bytes` bytes (a full disk);
// a negative value switches the fault off.
void simulate_write_failure_after(long long bytes);

// Joins lines with CR LF after each one.
std::string join_crlf(const std::vector<std::string>& lines);

// Reads a Windows-1252 text file into UTF-8 lines; nullopt when it cannot be read.
std::optional<std::vector<std::string>> read_text_lines(const std::filesystem::path& path);
// Writes UTF-8 lines as a Windows-1252 CR LF file, atomically.
bool write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines);
// The same lines written over the file in place (write_file_in_place).
bool write_text_lines_in_place(const std::filesystem::path& path,
                               const std::vector<std::string>& lines);

}  // namespace suite
