// A server library with one class, Counter, for the activation tests.
#include "test_counter.hpp"

using namespace suite::com;

namespace {

// Each instance keeps its own count, so a fresh object returns 1, then 2, and so on.
class Counter final : public Object<ICounter> {
public:
    int32_t Increment() override { return ++n_; }

protected:
    void* find_interface(const IID& iid) override {
        if (iid == IUnknown::iid() || iid == ICounter::iid()) return static_cast<ICounter*>(this);
        return nullptr;
    }

private:
    int32_t n_ = 0;
};

// Gives the versioned ProgID, the version-independent one with CurVer, and no type library.
ClassRegistration registration() {
    return {CLSID_Counter(),   "Counter Class", "ComTest.Counter.1",
            "ComTest.Counter", "Apartment",     std::nullopt};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid,
                                                                            const IID* iid,
                                                                            void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    // Any other class is refused before a factory is made.
    if (!(*clsid == CLSID_Counter())) return CLASS_E_CLASSNOTAVAILABLE;
    // Each call builds a new factory, which itself holds this library's module count until
    // released.
    return class_object<Counter>(*iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // Reports the count of this library's own module, not the test program's.
    return can_unload_now();
}

extern "C" __attribute__((visibility("default"))) HRESULT DllInstall(int install,
                                                                     const char* where) {
    suite::registry::Store s(where ? where : "");
    if (install)
        register_class(s, registration(), COM_TEST_SERVER_PATH);
    else
        unregister_class(s, registration());
    // The registration reaches the file only through save(), and a failed save gives E_FAIL.
    return s.save() ? S_OK : E_FAIL;
}
