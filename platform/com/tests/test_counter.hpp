// The one interface of the test server.
#pragma once
#include "suite/com.hpp"

// Interface shared by the tests and the test server; both sides use this iid() to query it.
struct ICounter : suite::com::IUnknown {
    static const suite::com::IID& iid() {
        static const suite::com::IID id =
            suite::com::guid("{5B0F4C2E-8D71-4A3B-9E65-2C7D1A0B3F94}");
        return id;
    }
    virtual int32_t Increment() = 0;

protected:
    ~ICounter() = default;
};

// Both sides compare against this identifier, for DllGetClassObject and for the registration
// checks.
inline const suite::com::CLSID& CLSID_Counter() {
    static const suite::com::CLSID id = suite::com::guid("{A4E2D9B1-3C6F-4E80-B7A5-19F0C2D84E6B}");
    return id;
}
