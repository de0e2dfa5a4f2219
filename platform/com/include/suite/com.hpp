// A minimal in-process component model: interfaces with reference counting and
// interface query, class factories, servers that are shared libraries exporting
// DllGetClassObject / DllCanUnloadNow / DllRegisterServer / DllUnregisterServer,
// registration in the registry stand-in's classes root, and creation by ProgID or
// class identifier through dlopen.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "suite/registry.hpp"

namespace suite::com {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x8004F003u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0, Data3 = 0;
    uint8_t Data4[8] = {};
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

// "{7C3E5A10-4B2D-4F8E-9A61-5D2C8B3F1E47}" (upper-case hexadecimal).
std::string to_string(const GUID& g);
// Reads that form, braces optional, any letter case; nullopt when malformed.
std::optional<GUID> parse_guid(std::string_view text);
// For constants written in code; a malformed text is a programming error and aborts.
GUID guid(std::string_view text);

struct IUnknown {
    static const IID& iid();
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;  // released, never deleted through an interface
};

struct IClassFactory : IUnknown {
    static const IID& iid();
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Live objects and server locks of this module (each shared library has its own):
// DllCanUnloadNow answers S_OK only when both are zero.
void module_lock();
void module_unlock();
long module_lock_count();
HRESULT can_unload_now();

// Reference counting and interface query for a class implementing Interfaces.
// The derived class answers find_interface for every interface it gives out
// (IUnknown included); the object deletes itself on its last Release.
template <class... Interfaces>
class Object : public Interfaces... {
public:
    Object() { module_lock(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = find_interface(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        const uint32_t n = --refs_;
        if (n == 0) delete this;
        return n;
    }

protected:
    virtual ~Object() { module_unlock(); }
    virtual void* find_interface(const IID& iid) = 0;

private:
    std::atomic<uint32_t> refs_{1};  // the creator holds the first reference
};

// Class factory creating T (default-constructible, deriving from Object<...>).
template <class T>
class ClassFactory final : public Object<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        T* object = nullptr;
        try {
            object = new T();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override {
        if (lock)
            module_lock();
        else
            module_unlock();
        return S_OK;
    }

protected:
    void* find_interface(const IID& iid) override {
        if (iid == IUnknown::iid() || iid == IClassFactory::iid())
            return static_cast<IClassFactory*>(this);
        return nullptr;
    }
};

// Hands out a new factory of T for DllGetClassObject.
template <class T>
HRESULT class_object(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    auto* f = new ClassFactory<T>();
    const HRESULT hr = f->QueryInterface(iid, out);
    f->Release();
    return hr;
}

// ---------------------------------------------------------------- registration

// The classes root of a registry store ("Software\Classes", as HKEY_CLASSES_ROOT maps
// onto the machine's or the user's classes).
inline constexpr std::string_view kClassesRoot = "Software\\Classes";

struct ClassRegistration {
    CLSID clsid;
    std::string description;  // "VakorViewerExt Class"
    std::string progid;       // "VakorViewer.VakorViewerExt.1"
    std::string version_independent_progid;
    std::string threading_model = "Apartment";
    std::optional<GUID> typelib;
};

// Writes the ProgIDs and the class key (the class key is removed and rewritten).
void register_class(registry::Store& store, const ClassRegistration& c,
                    const std::filesystem::path& module);
// Removes what register_class wrote.
void unregister_class(registry::Store& store, const ClassRegistration& c);

// ---------------------------------------------------------------- activation

// The class identifier of a ProgID (a version-independent one follows CurVer),
// looked up in the user's classes first, then the machine's, as the merged classes
// root does.
std::optional<CLSID> clsid_from_progid(std::string_view progid);
// The server library registered for a class (InprocServer32's default value).
std::optional<std::filesystem::path> server_path(const CLSID& clsid);

// Loads a server library (once per path) and asks it for a class object.
HRESULT get_class_object(const std::filesystem::path& library, const CLSID& clsid, const IID& iid,
                         void** out);
// Class factory of the registered server, then one instance.
HRESULT create_instance(const CLSID& clsid, const IID& iid, void** out);
HRESULT create_instance(std::string_view progid, const IID& iid, void** out);
// Unloads every loaded server whose DllCanUnloadNow answers S_OK; returns how many.
int free_unused_libraries();

// Signatures of the server exports.
using DllGetClassObjectFn = HRESULT (*)(const CLSID*, const IID*, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllInstallFn = HRESULT (*)(int install, const char* command_line);

// Smart pointer releasing its interface.
template <class I>
class Ptr {
public:
    Ptr() = default;
    ~Ptr() { reset(); }
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    I* p_ = nullptr;
};

}  // namespace suite::com
