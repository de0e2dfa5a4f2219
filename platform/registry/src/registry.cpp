/*
 * Keeps every key in one map indexed by its lower-cased, normalised path, each entry holding the
 * path's first-written spelling and its named values in insertion order. Constructing a Store
 * parses the INI text through load, which creates keys with make exactly as set_string and
 * set_dword do, so parents always exist. Lookups go through find, and value names are matched
 * case-insensitively by a linear scan. save rebuilds the whole file from the map, so key order on
 * disk is sorted by lower-cased path, not by insertion.
 */
#include "suite/registry.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace suite::registry {

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char is needed because std::tolower on a negative char value is
    // undefined.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool same_name(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// Escapes backslash, double quote, CR and LF so that a value always stays on one line and unquote
// restores it; for example a\b"c becomes "a\\b\"c".
std::string quote(std::string_view s) {
    std::string r = "\"";
    for (char c : s) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '"': r += "\\\""; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r + "\"";
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
std::optional<std::string> unquote(std::string_view s, size_t& i) {
    if (i >= s.size() || s[i] != '"') return std::nullopt;
    std::string r;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return r;
        }
        if (c == '\\' && i + 1 < s.size()) {
            c = s[++i];
            r += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            r += c;
        }
    }
    // A missing closing quote gives nullopt, and load then skips the line.
    return std::nullopt;
}

}  // namespace

std::string normalise_key(std::string_view key) {
    std::string r;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!r.empty() && r.back() != '\\') r += '\\';
        } else {
            r += c;
        }
    }
    while (!r.empty() && r.back() == '\\') r.pop_back();
    return r;
}

std::filesystem::path root_file(Root root) {
    // The machine's file is written too (registration, dialog settings): beside the program
    // when the program folder is writable, else in the user's data folder, seeded from it.
    if (root == Root::Machine) return user_path("registry.ini");
    // Falls back to the temporary folder when neither XDG_CONFIG_HOME nor HOME is usable.
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME");
        x && *x && std::filesystem::path(x).is_absolute())
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    return base / "cncsuite" / "registry.ini";
}

Store::Store(std::filesystem::path file) : file_(std::move(file)) {
    // load runs only when read_file returns bytes; otherwise the store starts with no keys.
    if (auto bytes = read_file(file_)) load(*bytes);
}

void Store::load(const std::string& bytes) {
    Key* current = nullptr;
    for (const std::string& line : split_lines(bytes)) {
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Blank lines and lines starting with ';' or '#', after leading blanks, are ignored.
        if (i >= line.size() || line[i] == ';' || line[i] == '#') continue;
        if (line[i] == '[') {
            // rfind lets a section name contain ']'; a line with no closing bracket clears
            // current, so its values are dropped.
            const size_t end = line.rfind(']');
            current = end != std::string::npos && end > i ? &make(line.substr(i + 1, end - i - 1))
                                                          : nullptr;
            continue;
        }
        if (!current) continue;  // values before any key belong nowhere
        std::string name;
        // '@' stands for the unnamed default value, so the name stays empty.
        if (line[i] == '@') {
            ++i;
        } else {
            auto n = unquote(line, i);
            if (!n) continue;
            name = *n;
        }
        // The '=' must follow the name directly, with no blanks around it.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        Value v;
        // The rest of the line must be hex digits only; for example dword:0000002a gives 42. The
        // range check matters where unsigned long is 64 bits.
        if (line.compare(i, 6, "dword:") == 0) {
            const std::string digits = line.substr(i + 6);
            char* end = nullptr;
            const unsigned long x = std::strtoul(digits.c_str(), &end, 16);
            if (digits.empty() || *end != '\0' || x > 0xFFFFFFFFul) continue;
            v.kind = Value::Kind::Dword;
            v.dword = static_cast<uint32_t>(x);
        } else {
            auto t = unquote(line, i);
            if (!t) continue;
            v.text = *t;
        }
        // A name repeated within one section overwrites the earlier value but keeps that value's
        // position and spelling.
        bool replaced = false;
        for (auto& [n, old] : current->values)
            if (same_name(n, name)) {
                old = v;
                replaced = true;
            }
        if (!replaced) current->values.emplace_back(name, v);
    }
}

bool Store::save() const {
    // Uses CRLF line endings and writes a section even for a key without values, so empty keys and
    // parents survive a reload.
    std::string out = "; registry\r\n";
    for (const auto& [id, key] : keys_) {
        out += "\r\n[" + key.path + "]\r\n";
        for (const auto& [name, v] : key.values) {
            out += name.empty() ? std::string("@") : quote(name);
            out += '=';
            if (v.kind == Value::Kind::Dword) {
                char buf[16];
                // Always eight lower-case hex digits, which the load parser reads back.
                std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                out += buf;
            } else {
                out += quote(v.text);
            }
            out += "\r\n";
        }
    }
    std::error_code ec;
    // A failure to create the folder is ignored here; the result comes from write_file_atomic
    // alone.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    return write_file_atomic(file_, out);
}

// For "A\B\C" it inserts "a", "a\b" and then "a\b\c"; try_emplace leaves existing entries
// untouched, so a key keeps the spelling it was first written with.
Store::Key& Store::make(std::string_view key) {
    const std::string path = normalise_key(key);
    // Parents exist whenever a child does, as in the registry.
    for (size_t p = path.find('\\'); p != std::string::npos; p = path.find('\\', p + 1)) {
        const std::string parent = path.substr(0, p);
        keys_.try_emplace(lower(parent), Key{parent, {}});
    }
    return keys_.try_emplace(lower(path), Key{path, {}}).first->second;
}

const Store::Key* Store::find(std::string_view key) const {
    auto it = keys_.find(lower(normalise_key(key)));
    return it == keys_.end() ? nullptr : &it->second;
}

void Store::create_key(std::string_view key) {
    // An empty or separator-only path creates nothing.
    if (!normalise_key(key).empty()) make(key);
}

bool Store::key_exists(std::string_view key) const { return find(key) != nullptr; }

bool Store::delete_key(std::string_view key) {
    const std::string id = lower(normalise_key(key));
    if (id.empty() || !keys_.count(id)) return false;
    // The trailing separator keeps deleting "a\b" from also removing a sibling such as "a\bc".
    const std::string prefix = id + "\\";
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == id || it->first.compare(0, prefix.size(), prefix) == 0)
            it = keys_.erase(it);
        else
            ++it;
    }
    return true;
}

void Store::set_string(std::string_view key, std::string_view name, std::string_view text) {
    Value v;
    v.text = std::string(text);
    Key& k = make(key);
    // A matching name keeps its first spelling and position; only new names are appended.
    for (auto& [n, old] : k.values)
        if (same_name(n, name)) {
            old = v;
            return;
        }
    k.values.emplace_back(std::string(name), v);
}

void Store::set_dword(std::string_view key, std::string_view name, uint32_t value) {
    Value v;
    v.kind = Value::Kind::Dword;
    v.dword = value;
    Key& k = make(key);
    // Same case-insensitive replacement as set_string, so a string value can become a dword under
    // the same name.
    for (auto& [n, old] : k.values)
        if (same_name(n, name)) {
            old = v;
            return;
        }
    k.values.emplace_back(std::string(name), v);
}

std::optional<Value> Store::get(std::string_view key, std::string_view name) const {
    if (const Key* k = find(key))
        for (const auto& [n, v] : k->values)
            if (same_name(n, name)) return v;
    return std::nullopt;
}

std::optional<std::string> Store::get_string(std::string_view key, std::string_view name) const {
    auto v = get(key, name);
    if (!v || v->kind != Value::Kind::String) return std::nullopt;
    return v->text;
}

std::optional<uint32_t> Store::get_dword(std::string_view key, std::string_view name) const {
    auto v = get(key, name);
    if (!v || v->kind != Value::Kind::Dword) return std::nullopt;
    return v->dword;
}

// Only the first matching value is removed, and the key stays even when it becomes empty.
bool Store::delete_value(std::string_view key, std::string_view name) {
    auto it = keys_.find(lower(normalise_key(key)));
    if (it == keys_.end()) return false;
    auto& vals = it->second.values;
    for (auto v = vals.begin(); v != vals.end(); ++v)
        if (same_name(v->first, name)) {
            vals.erase(v);
            return true;
        }
    return false;
}

std::vector<std::string> Store::subkeys(std::string_view key) const {
    std::vector<std::string> r;
    const std::string id = lower(normalise_key(key));
    const std::string prefix = id.empty() ? std::string() : id + "\\";
    // Keys sharing a prefix are contiguous in the sorted map, so the scan can stop at the first
    // mismatch; an empty key gives an empty prefix and lists the top-level keys.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        const std::string rest = it->first.substr(prefix.size());
        // Only direct children pass; for keys "a\b", "a\b\c" and "a\d", subkeys("A") gives "b" and
        // "d", in their stored spelling, because lowering does not change a path's length.
        if (!rest.empty() && rest.find('\\') == std::string::npos)
            r.push_back(it->second.path.substr(it->second.path.size() - rest.size()));
    }
    return r;
}

std::vector<std::string> Store::value_names(std::string_view key) const {
    std::vector<std::string> r;
    if (const Key* k = find(key))
        for (const auto& [n, v] : k->values) r.push_back(n);
    return r;
}

}  // namespace suite::registry
