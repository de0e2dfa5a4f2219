/*
 * Implements the identifiers, the module count, registration and activation declared in the
 * header. Activation runs from ProgID to CLSID and from CLSID to the InprocServer32 path, both
 * through classes_value, which asks the user's store before the machine's. It then calls
 * get_class_object, which opens each library path once into a process-wide, mutex-guarded table
 * and calls that library's DllGetClassObject. free_unused_libraries walks the same table and
 * closes only libraries whose DllCanUnloadNow answers S_OK. The count behind can_unload_now is one
 * atomic per module, raised for the life of each Object and by LockServer(true).
 */
#include "suite/com.hpp"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace suite::com {

// ---------------------------------------------------------------- identifiers

std::string to_string(const GUID& g) {
    // The braced text is 38 characters, so with its terminator it fits in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::optional<GUID> parse_guid(std::string_view t) {
    // Braces are removed only as a pair; a text with just one brace is 37 long and fails the size
    // check below.
    if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
    // The groups run 8-4-4-4-12 and each has an even length, so the hex pairs read below never
    // straddle a dash and exactly 16 bytes get filled.
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        return std::nullopt;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        // The bound on i + 1 keeps a lone last digit from reading past the end.
        const int hi = hex(t[i]), lo = i + 1 < t.size() ? hex(t[i + 1]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
        // Steps over the second digit of the pair just consumed.
        ++i;
    }
    GUID g;
    // Bytes are taken in text order, so "BB2E617C-0920-..." gives Data1 0xBB2E617C and Data2
    // 0x0920; Data4 keeps the last eight bytes as written.
    g.Data1 =
        uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    return g;
}

GUID guid(std::string_view text) {
    auto g = parse_guid(text);
    // Only texts written in code reach this, so a parse failure stops the program instead of
    // returning a zero GUID.
    if (!g) std::abort();
    return *g;
}

const IID& IUnknown::iid() {
    // A function-local static is built once, on the first call, and the language makes that first
    // initialisation thread-safe.
    static const IID id = guid("{00000000-0000-0000-C000-000000000046}");
    return id;
}

const IID& IClassFactory::iid() {
    static const IID id = guid("{00000001-0000-0000-C000-000000000046}");
    return id;
}

// ---------------------------------------------------------------- module counts

namespace {
// Each Object holds one count for its whole life, and each LockServer(true) holds one until the
// matching LockServer(false).
std::atomic<long> g_locks{0};
}

void module_lock() { ++g_locks; }
void module_unlock() { --g_locks; }
long module_lock_count() { return g_locks; }
HRESULT can_unload_now() { return g_locks == 0 ? S_OK : S_FALSE; }

// ---------------------------------------------------------------- registration

namespace {
// For example, classes("CLSID\\{...}") gives "Software\\Classes\\CLSID\\{...}".
std::string classes(std::string_view rest) {
    return std::string(kClassesRoot) + "\\" + std::string(rest);
}
}  // namespace

void register_class(registry::Store& s, const ClassRegistration& c,
                    const std::filesystem::path& module) {
    const std::string id = to_string(c.clsid);
    if (!c.progid.empty()) {
        s.set_string(classes(c.progid), "", c.description);
        s.set_string(classes(c.progid + "\\CLSID"), "", id);
    }
    // The version-independent key also gets its own CLSID subkey, so a lookup by it finds the
    // class on the first hop; CurVer is written only when a versioned ProgID exists.
    if (!c.version_independent_progid.empty()) {
        const std::string vi = c.version_independent_progid;
        s.set_string(classes(vi), "", c.description);
        s.set_string(classes(vi + "\\CLSID"), "", id);
        if (!c.progid.empty()) s.set_string(classes(vi + "\\CurVer"), "", c.progid);
    }
    const std::string key = classes("CLSID\\" + id);
    s.delete_key(key);  // a stale class key from an older registration goes entirely
    s.set_string(key, "", c.description);
    if (!c.progid.empty()) s.set_string(key + "\\ProgID", "", c.progid);
    if (!c.version_independent_progid.empty())
        s.set_string(key + "\\VersionIndependentProgID", "", c.version_independent_progid);
    // server_path reads back this default value to locate the library.
    s.set_string(key + "\\InprocServer32", "", module.string());
    s.set_string(key + "\\InprocServer32", "ThreadingModel", c.threading_model);
    if (c.typelib) s.set_string(key + "\\TypeLib", "", to_string(*c.typelib));
}

// Whole keys are deleted, subkeys such as CLSID and CurVer included.
void unregister_class(registry::Store& s, const ClassRegistration& c) {
    if (!c.progid.empty()) s.delete_key(classes(c.progid));
    if (!c.version_independent_progid.empty()) s.delete_key(classes(c.version_independent_progid));
    s.delete_key(classes("CLSID\\" + to_string(c.clsid)));
}

// ---------------------------------------------------------------- activation

namespace {

// The merged classes root: the user's registrations hide the machine's.
std::optional<std::string> classes_value(const std::string& key, const std::string& name) {
    // A new store is opened on every lookup, and the first root holding the value wins, so a user
    // entry hides a different machine entry.
    for (auto root : {registry::Root::User, registry::Root::Machine}) {
        registry::Store s = registry::Store::open(root);
        if (auto v = s.get_string(classes(key), name)) return v;
    }
    return std::nullopt;
}

// can_unload stays null when the library does not export DllCanUnloadNow; such a library is never
// closed by free_unused_libraries.
struct Loaded {
    void* handle = nullptr;
    DllGetClassObjectFn get = nullptr;
    DllCanUnloadNowFn can_unload = nullptr;
};

// The server libraries this process opened, by path, as the system keeps them: opened once,
// closed when they say they can go.
struct LoadedLibraries {
    // The mutex covers the table through loading, the server's DllGetClassObject call and
    // unloading.
    std::mutex mutex;
    std::map<std::string, Loaded> by_path;
};
LoadedLibraries& loaded_libraries() {
    static LoadedLibraries l;
    return l;
}

}  // namespace

std::optional<CLSID> clsid_from_progid(std::string_view progid) {
    std::string name(progid);
    // A version-independent ProgID names its current version; follow a few links at most.
    for (int hop = 0; hop < 4 && !name.empty(); ++hop) {
        // A present but malformed CLSID value ends the search with nullopt, without trying CurVer.
        if (auto id = classes_value(name + "\\CLSID", "")) return parse_guid(*id);
        auto cur = classes_value(name + "\\CurVer", "");
        // An empty CurVer value also stops the loop through its condition on name.
        if (!cur) break;
        name = *cur;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> server_path(const CLSID& clsid) {
    auto p = classes_value("CLSID\\" + to_string(clsid) + "\\InprocServer32", "");
    // An empty default value counts as not registered.
    if (!p || p->empty()) return std::nullopt;
    return std::filesystem::path(*p);
}

HRESULT get_class_object(const std::filesystem::path& library, const CLSID& clsid, const IID& iid,
                         void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    LoadedLibraries& loaded = loaded_libraries();
    std::lock_guard lock(loaded.mutex);
    auto& libs = loaded.by_path;
    // The table is keyed by the path's string form, so later calls for the same path skip dlopen.
    auto it = libs.find(library.string());
    if (it == libs.end()) {
        // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails
        // here instead of on first use.
        void* h = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) return CO_E_DLLNOTFOUND;
        Loaded l;
        l.handle = h;
        l.get = reinterpret_cast<DllGetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
        l.can_unload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(h, "DllCanUnloadNow"));
        // Without DllGetClassObject the library is closed and not cached, so the next call tries
        // to load it again.
        if (!l.get) {
            ::dlclose(h);
            return CO_E_DLLNOTFOUND;
        }
        it = libs.emplace(library.string(), l).first;
    }
    return it->second.get(&clsid, &iid, out);
}

HRESULT create_instance(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto path = server_path(clsid);
    if (!path) return REGDB_E_CLASSNOTREG;
    // The Ptr releases the factory on return, while the new instance keeps the server's own module
    // count raised.
    Ptr<IClassFactory> factory;
    HRESULT hr = get_class_object(*path, clsid, IClassFactory::iid(), factory.out());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, iid, out);
}

HRESULT create_instance(std::string_view progid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto clsid = clsid_from_progid(progid);
    if (!clsid) return REGDB_E_CLASSNOTREG;
    return create_instance(*clsid, iid, out);
}

int free_unused_libraries() {
    LoadedLibraries& loaded = loaded_libraries();
    std::lock_guard lock(loaded.mutex);
    int n = 0;
    auto& libs = loaded.by_path;
    for (auto it = libs.begin(); it != libs.end();) {
        // Each library answers for its own module count, so one busy server does not keep the
        // others loaded.
        if (it->second.can_unload && it->second.can_unload() == S_OK) {
            ::dlclose(it->second.handle);
            it = libs.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

}  // namespace suite::com
