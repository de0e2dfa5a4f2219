/*
 * Reads and writes the suite's text files, stored as Windows-1252 bytes with CRLF line ends, and
 * exchanges them with the program as UTF-8 lines. Reads open only regular files. Writes go two
 * ways: write_file_atomic fills a temporary file and renames it over the target, while
 * write_file_in_place rewrites the existing file, checks it by reading back and restores the old
 * bytes on failure. Both follow symbolic links to their target, and a test hook can make the
 * atomic write stop after a set number of bytes.
 */
#include "suite/textfile.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace suite {

namespace {
// Windows-1252 bytes 0x80..0x9F; the unassigned ones keep their C1 code point.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks one to four bytes by code point range: U+00E9 becomes 0xC3 0xA9.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// ASCII and 0xA0..0xFF map to themselves; other code points are searched in the 32-entry table,
// and -1 means not representable.
int to_cp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}
}  // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    // The extra eighth is headroom for bytes that widen to two or three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80)
            out += char(b);
        else if (b < 0xA0)
            put_utf8(out, kHigh[b - 0x80]);
        else
            put_utf8(out, b);
    }
    return out;
}

std::string utf8_to_cp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length, 0 for a byte that cannot start one; each
        // continuation byte must have the form 10xxxxxx.
        int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + std::size_t(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cb = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        // So text already in Windows-1252 passes through unchanged instead of being lost.
        if (!ok) {  // not UTF-8: keep the byte as it came
            out += char(b);
            ++i;
            continue;
        }
        int m = to_cp1252(c);
        // A code point in neither range nor the table becomes '?'.
        out += m < 0 ? '?' : char(m);
        i += std::size_t(len);
    }
    return out;
}

std::vector<std::string> split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    // LineReader takes ownership of a copy of the bytes.
    LineReader r{std::string(bytes)};
    std::string line;
    while (r.next(line)) lines.push_back(line);
    return lines;
}

LineReader::LineReader(std::string bytes) : bytes_(std::move(bytes)) {
    // Skips this three-byte prefix when the file starts with it, so it never shows in the first
    // line.
    if (bytes_.size() >= 3 && bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
}

// A line ends at CR, at LF or at CRLF: "a\r\nb\rc" gives "a", "b", "c". A final terminator adds no
// empty line, so "a\n" gives only "a", while "a\n\n" gives "a" and "".
bool LineReader::next(std::string& line) {
    line.clear();
    if (pos_ >= bytes_.size()) return false;
    std::size_t end = bytes_.find_first_of("\r\n", pos_);
    if (end == std::string::npos) {
        line.assign(bytes_, pos_, std::string::npos);
        pos_ = bytes_.size();
        return true;
    }
    line.assign(bytes_, pos_, end - pos_);
    pos_ = end + 1;
    if (bytes_[end] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    return true;
}

bool LineReader::at_end() const { return pos_ >= bytes_.size(); }

int open_regular(const std::filesystem::path& path) { return open_regular(path.c_str()); }

int open_regular(const char* path) {
    // O_NONBLOCK keeps the open from blocking on a FIFO; anything other than a regular file is
    // then refused with EINVAL.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored so later reads behave normally.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* fopen_regular(const std::filesystem::path& path) {
    const int fd = open_regular(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    // On success the FILE owns the descriptor; on failure it is closed here.
    if (!f) ::close(fd);
    return f;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    const int fd = open_regular(path);
    if (fd < 0) return std::nullopt;
    std::string out;
    struct stat st;
    // The size only sizes the buffer; reading still goes on to end of file in case the file
    // changed.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(std::size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, std::size_t(n));
        } else if (n == 0) {
            // EINTR retries the read; any other error gives nullopt.
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return out;
}

namespace {
// Negative disables the hook; otherwise atomic writes stop after that many bytes and fail.
long long g_fail_after = -1;
}

void simulate_write_failure_after(long long bytes) { g_fail_after = bytes; }

namespace {
// The file a path names: a symbolic link is followed (a dangling one too), so that the
// replace lands on its target and the link stays a link.
std::filesystem::path link_target(std::filesystem::path p) {
    // At most 40 hops so a link loop ends; relative targets resolve against the link's own folder.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(p, ec)) break;
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}
}  // namespace

// The temp file sits in the target's folder, so the final rename stays on one file system.
// failed_at records the step reached: Open, then Write, then None only on success, so a failure in
// sync, close or rename still reports Write.
bool write_file_atomic(const std::filesystem::path& link, std::string_view bytes,
                       WriteStep* failed_at) {
    const std::filesystem::path path = link_target(link);
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // A hidden name such as "dir/.name.XXXXXX"; mkstemp replaces the X's.
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    if (failed_at) *failed_at = WriteStep::Open;
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    if (failed_at) *failed_at = WriteStep::Write;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    // The hook cuts the write short so a partial temp file can be tested; it is then removed
    // below.
    if (g_fail_after >= 0 && left > std::size_t(g_fail_after)) {
        left = std::size_t(g_fail_after);
        ok = false;
    }
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += w;
        left -= std::size_t(w);
    }
    if (g_fail_after >= 0 && !ok) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    }
    // Flushing before the rename means the name never points at data not yet on disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // New files get the usual permissions rather than mkstemp's private ones.
    struct stat st;
    if (ok) {
        // An existing file's mode is kept; a new one gets 0666 minus the umask, read by setting it
        // and setting it back.
        if (::stat(path.c_str(), &st) == 0)
            ::fchmod(fd, st.st_mode & 07777);
        else {
            mode_t um = ::umask(0);
            ::umask(um);
            ::fchmod(fd, 0666 & ~um);
        }
    }
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
    // On any failure the temp file goes and the target is left as it was.
    if (!ok) ::unlink(tmpl.c_str());
    if (ok && failed_at) *failed_at = WriteStep::None;
    return ok;
}

namespace {
// Writes at absolute offsets from 0, ignoring the file position, and loops over short writes and
// EINTR.
bool pwrite_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(w);
    }
    return true;
}

bool cut_and_sync(int fd, std::string_view bytes) {
    // Truncating after the write drops the old tail when the new content is shorter.
    return pwrite_all(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}
}  // namespace

// Keeps the same file rather than replacing it, so links to it and its ownership remain. The old
// bytes are read first so they can be put back if the write or its check fails.
bool write_file_in_place(const std::filesystem::path& link, std::string_view bytes) {
    const std::filesystem::path path = link_target(link);
    auto old = read_file(path);
    if (!old) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    // A full disk must stop the write before the old bytes are touched.
    if (bytes.size() > old->size()) {
        int r = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        // EOPNOTSUPP or EINVAL means the file system cannot reserve space; the write goes ahead
        // anyway.
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
            ::close(fd);
            errno = r;
            return false;
        }
    }
    bool ok = cut_and_sync(fd, bytes);
    // errno is saved now because the read-back below may change it.
    int err = errno;
    if (ok) {
        auto back = read_file(path);
        // Read back and compared byte for byte; a mismatch is reported as EIO.
        ok = back && *back == bytes;
        if (!ok) err = EIO;
    }
    // Best effort: the result of restoring the old bytes is not checked.
    if (!ok) cut_and_sync(fd, *old);
    ::close(fd);
    errno = err;
    return ok;
}

// Every line, the last included, gets CRLF; no lines gives an empty string.
std::string join_crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::optional<std::vector<std::string>> read_text_lines(const std::filesystem::path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    // Lines are split on the raw bytes before conversion, which is possible because the CR and LF
    // bytes have the same values in both encodings.
    std::vector<std::string> lines = split_lines(*bytes);
    for (auto& l : lines) l = cp1252_to_utf8(l);
    return lines;
}

bool write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    // Lines are joined with CRLF and converted to Windows-1252, then replace the file through a
    // temporary copy.
    return write_file_atomic(path, utf8_to_cp1252(join_crlf(lines)));
}

bool write_text_lines_in_place(const std::filesystem::path& path,
                               const std::vector<std::string>& lines) {
    // Same bytes as write_text_lines, but the existing file is rewritten where it is.
    return write_file_in_place(path, utf8_to_cp1252(join_crlf(lines)));
}

}  // namespace suite
