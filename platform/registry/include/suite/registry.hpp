// The registry stand-in: keys in a hierarchy ("Software\Classes\CLSID\{...}", "\"
// between levels, letter case ignored as Windows does), each holding named string
// and 32-bit values; the unnamed value ("") is the key's default value. A store is
// one INI file: a "[key path]" section per key, one value per line, written as
//   @="default value"   "Name"="text"   "Count"=dword:0000002a
// Two roots exist: the machine's, beside the program (in the user's data folder when the
// program folder is read-only), and the user's, under $XDG_CONFIG_HOME. Changes stay in
// memory until save().
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite::registry {

enum class Root { Machine, User };

// machine: suite::user_path("registry.ini"), <program folder>/registry.ini when the program
// folder is writable, else the user's data folder's copy, seeded from the installed one;
// user: $XDG_CONFIG_HOME/cncsuite/registry.ini ($HOME/.config when XDG_CONFIG_HOME is unset
// or not absolute).
std::filesystem::path root_file(Root root);

struct Value {
    enum class Kind { String, Dword } kind = Kind::String;
    std::string text;
    uint32_t dword = 0;
};

class Store {
public:
    // Loads `file` when it exists; an unreadable or missing file gives an empty store.
    explicit Store(std::filesystem::path file);
    static Store open(Root root) { return Store(root_file(root)); }

    // Writes the whole store atomically (the folder is created). False on failure.
    bool save() const;
    const std::filesystem::path& file() const { return file_; }

    // Creates the key and every missing parent.
    void create_key(std::string_view key);
    bool key_exists(std::string_view key) const;
    // Removes the key, its values and all its subkeys; false when it did not exist.
    bool delete_key(std::string_view key);

    void set_string(std::string_view key, std::string_view name, std::string_view text);
    void set_dword(std::string_view key, std::string_view name, uint32_t value);
    std::optional<Value> get(std::string_view key, std::string_view name) const;
    // The text of a string value; nullopt when missing or of another kind.
    std::optional<std::string> get_string(std::string_view key, std::string_view name) const;
    std::optional<uint32_t> get_dword(std::string_view key, std::string_view name) const;
    bool delete_value(std::string_view key, std::string_view name);

    // Names of the direct subkeys and of the values, in stored order.
    std::vector<std::string> subkeys(std::string_view key) const;
    std::vector<std::string> value_names(std::string_view key) const;

private:
    struct Key {
        std::string path;  // as first written
        std::vector<std::pair<std::string, Value>> values;
    };
    Key& make(std::string_view key);
    const Key* find(std::string_view key) const;
    void load(const std::string& bytes);

    std::filesystem::path file_;
    std::map<std::string, Key> keys_;  // by lower-cased, normalised path
};

// "a\\b\" -> "a\b": separators collapsed, no leading or trailing "\".
std::string normalise_key(std::string_view key);

}  // namespace suite::registry
