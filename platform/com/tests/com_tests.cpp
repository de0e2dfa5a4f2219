/*
 * Exercises GUID text round trips, the reference and module counting of Object, class registration
 * into a store file, and full activation of the test server library. ComActivation gives each test
 * a fresh temporary directory named after the process id, points the program directory and
 * XDG_CONFIG_HOME into it, and removes it afterwards. The activation test registers the server
 * through its exported DllInstall into the user's store file. It then creates objects by ProgID
 * and checks that objects and server locks keep the library loaded until both are gone.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "suite/com.hpp"
#include "suite/paths.hpp"
#include "test_counter.hpp"

namespace fs = std::filesystem;
using namespace suite::com;

TEST(ComGuid, TextRoundTripsAndMalformedTextIsRefused) {
    // Lower-case input comes back as upper-case text.
    const GUID g = guid("{bb2e617c-0920-11d1-9a0b-00c04fc2d6c1}");
    EXPECT_EQ(to_string(g), "{BB2E617C-0920-11D1-9A0B-00C04FC2D6C1}");
    EXPECT_EQ(parse_guid("BB2E617C-0920-11D1-9A0B-00C04FC2D6C1"), g);
    // These cover empty text, a short last group, a non-hex digit, a wrong separator and a single
    // closing brace.
    for (const char* bad :
         {"", "{BB2E617C-0920-11D1-9A0B-00C04FC2D6C}", "{BB2E617C-0920-11D1-9A0B-00C04FC2D6CG}",
          "{BB2E617C+0920-11D1-9A0B-00C04FC2D6C1}", "BB2E617C-0920-11D1-9A0B-00C04FC2D6C1}"})
        EXPECT_FALSE(parse_guid(bad)) << bad;
}

namespace {

class Plain final : public Object<ICounter> {
public:
    int32_t Increment() override { return 1; }

protected:
    void* find_interface(const IID& iid) override {
        return iid == IUnknown::iid() || iid == ICounter::iid() ? static_cast<ICounter*>(this)
                                                                : nullptr;
    }
};

class ComActivation : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test runs out of each other's directories.
        dir = fs::temp_directory_path() / ("com_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        suite::set_program_dir(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);
    }
    void TearDown() override {
        suite::set_program_dir({});
        fs::remove_all(dir);
    }
    // Runs the server's own registration into the user's store.
    void install(bool on) {
        // This opening sits outside get_class_object's table and is closed again right after the
        // call.
        void* h = ::dlopen(COM_TEST_SERVER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << ::dlerror();
        auto fn = reinterpret_cast<DllInstallFn>(::dlsym(h, "DllInstall"));
        ASSERT_NE(fn, nullptr);
        // DllInstall receives the user's root file as the store path.
        EXPECT_EQ(fn(on ? 1 : 0, suite::registry::root_file(suite::registry::Root::User).c_str()),
                  S_OK);
        ::dlclose(h);
    }
    fs::path dir;
};

}  // namespace

TEST(ComObject, CountsReferencesAnswersOnlyItsInterfacesAndHoldsTheModule) {
    const long before = module_lock_count();
    // The new object holds its creator's reference (1) and raises this module's count by one.
    auto* p = new Plain();
    EXPECT_EQ(module_lock_count(), before + 1);
    EXPECT_EQ(can_unload_now(), S_FALSE);
    void* q = nullptr;
    EXPECT_EQ(p->QueryInterface(IClassFactory::iid(), &q), E_NOINTERFACE);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(p->QueryInterface(IUnknown::iid(), nullptr), E_POINTER);
    // refs: 1 after new, 2 after this query, 3 after AddRef, 2 after Release, 1 after q's Release,
    // and 0 on the last Release, which deletes the object and restores the count.
    ASSERT_EQ(p->QueryInterface(ICounter::iid(), &q), S_OK);
    EXPECT_EQ(p->AddRef(), 3u);
    EXPECT_EQ(p->Release(), 2u);
    static_cast<ICounter*>(q)->Release();
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(module_lock_count(), before);
}

TEST_F(ComActivation, RegisteredServerIsCreatedByProgIdAndUnloadedWhenUnused) {
    Ptr<ICounter> none;
    EXPECT_EQ(create_instance("ComTest.Counter", ICounter::iid(), none.out()), REGDB_E_CLASSNOTREG);
    install(true);
    EXPECT_EQ(clsid_from_progid("comtest.counter"), CLSID_Counter());  // through CurVer, any case
    {
        Ptr<ICounter> c;
        ASSERT_EQ(create_instance("ComTest.Counter.1", ICounter::iid(), c.out()), S_OK);
        EXPECT_EQ(c->Increment(), 1);
        EXPECT_EQ(c->Increment(), 2);
        // The counter lives in the server's module, whose own count is what DllCanUnloadNow
        // reports.
        EXPECT_EQ(free_unused_libraries(), 0);  // an object is alive
        Ptr<IClassFactory> f;
        ASSERT_EQ(get_class_object(*server_path(CLSID_Counter()), CLSID_Counter(),
                                   IClassFactory::iid(), f.out()),
                  S_OK);
        // Any outer pointer is refused, and none.out() releases whatever none held before.
        EXPECT_EQ(
            f->CreateInstance(reinterpret_cast<IUnknown*>(c.get()), ICounter::iid(), none.out()),
            CLASS_E_NOAGGREGATION);
        ASSERT_EQ(f->LockServer(true), S_OK);
        f.reset();
        c.reset();
        // f and c are gone, but the LockServer(true) count still keeps the server's count above
        // zero.
        EXPECT_EQ(free_unused_libraries(), 0);  // the lock holds it
        Ptr<IClassFactory> again;
        ASSERT_EQ(get_class_object(*server_path(CLSID_Counter()), CLSID_Counter(),
                                   IClassFactory::iid(), again.out()),
                  S_OK);
        // Drops the earlier lock; once again is released at scope end, the count reaches zero, so
        // exactly one library is freed below.
        again->LockServer(false);
    }
    EXPECT_EQ(free_unused_libraries(), 1);
    install(false);
    EXPECT_FALSE(clsid_from_progid("ComTest.Counter"));
    EXPECT_EQ(create_instance(CLSID_Counter(), ICounter::iid(), none.out()), REGDB_E_CLASSNOTREG);
}

TEST_F(ComActivation, ClassRegistrationRewritesTheClassKeyAndRemovesWhatItWrote) {
    suite::registry::Store s(dir / "r.ini");
    ClassRegistration c{CLSID_Counter(), "Counter Class",
                        "T.C.1",         "T.C",
                        "Apartment",     guid("{00000000-0000-0000-0000-000000000001}")};
    const std::string key = "Software\\Classes\\CLSID\\" + to_string(c.clsid);
    // A subkey under the class key, to be removed by register_class's rewrite.
    s.set_string(key + "\\Stale", "", "old");
    register_class(s, c, "/x/lib.so");
    EXPECT_FALSE(s.key_exists(key + "\\Stale"));
    EXPECT_EQ(s.get_string(key + "\\InprocServer32", ""), "/x/lib.so");
    EXPECT_EQ(s.get_string(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(s.get_string(key + "\\TypeLib", ""), "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(s.get_string("Software\\Classes\\T.C\\CurVer", ""), "T.C.1");
    unregister_class(s, c);
    EXPECT_FALSE(s.key_exists(key));
    EXPECT_FALSE(s.key_exists("Software\\Classes\\T.C"));
    EXPECT_FALSE(s.key_exists("Software\\Classes\\T.C.1"));
}
