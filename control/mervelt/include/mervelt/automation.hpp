#pragma once
// What a host needs to drive Mervelt by late binding: the control's identifiers, the
// variant that carries arguments and results, and the dispatch interface that finds a
// method by name and calls it with variant arguments.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "suite/com.hpp"

namespace mervelt {

using suite::com::CLSID;
using suite::com::HRESULT;
using suite::com::IID;

inline constexpr const char* kProgIdControle = "MERVELT.MerveltCtrl.1";
inline constexpr const char* kProgIdPage = "MERVELT.MerveltPropPage.1";

const CLSID& CLSID_Mervelt();
const CLSID& CLSID_MerveltPropPage();
const suite::com::GUID& LIBID_MerveltLib();
const IID& DIID__DMervelt();
const IID& DIID__DMerveltEvents();

// Failures of a call by name.
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

// Variant kinds, numbered as automation numbers them.
enum class VT : uint16_t {
    EMPTY = 0,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    BSTR = 8,
    BOOL = 11,
    UI2 = 18
};

// A value of one of the kinds above: whole numbers (and booleans, -1 true) in `i`,
// reals in `r`, strings (UTF-8) in `s`.
struct Variant {
    VT vt = VT::EMPTY;
    int64_t i = 0;
    double r = 0;
    std::string s;

    static Variant I2(int16_t v) { return Entier(VT::I2, v); }
    static Variant UI2(uint16_t v) { return Entier(VT::UI2, v); }
    static Variant I4(int32_t v) { return Entier(VT::I4, v); }
    static Variant Bool(bool v) { return Entier(VT::BOOL, v ? -1 : 0); }
    static Variant R4(float v) { return Reel(VT::R4, v); }
    static Variant R8(double v) { return Reel(VT::R8, v); }
    static Variant str(std::string v) {
        Variant x;
        x.vt = VT::BSTR;
        x.s = std::move(v);
        return x;
    }

private:
    static Variant Entier(VT t, int64_t v) {
        Variant x;
        x.vt = t;
        x.i = v;
        return x;
    }
    static Variant Reel(VT t, double v) {
        Variant x;
        x.vt = t;
        x.r = v;
        return x;
    }
};

// Late binding. Arguments are given in the method's parameter order. An argument that
// the method passes by reference (an out parameter) is written back into its variant,
// with the parameter's own kind, when the method fills it. Arguments of another kind
// are converted as automation converts them (numbers between kinds, numeric strings to
// numbers); what cannot be converted fails the call with DISP_E_TYPEMISMATCH and
// `argErr` set to the argument's position, a value out of the parameter's range with
// DISP_E_OVERFLOW.
struct IDispatch : suite::com::IUnknown {
    static const IID& iid();
    // The DISPID of a method, the name in any letter case; DISP_E_UNKNOWNNAME when none.
    virtual HRESULT GetIDsOfNames(const char* nom, int32_t* dispid) = 0;
    virtual HRESULT Invoke(int32_t dispid, Variant* args, uint32_t nombre, Variant* resultat,
                           uint32_t* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// A call by name: looks the method up, then invokes it.
inline HRESULT Appeler(IDispatch* objet, std::string_view nom, std::vector<Variant>& args,
                       Variant* resultat = nullptr) {
    if (!objet) return suite::com::E_POINTER;
    int32_t id = 0;
    const std::string n(nom);
    HRESULT hr = objet->GetIDsOfNames(n.c_str(), &id);
    if (suite::com::FAILED(hr)) return hr;
    uint32_t erreur = 0;
    return objet->Invoke(id, args.data(), static_cast<uint32_t>(args.size()), resultat, &erreur);
}

}  // namespace mervelt
