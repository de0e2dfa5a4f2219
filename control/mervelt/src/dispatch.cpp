// Late binding: the method table, the conversion of variant arguments to the kinds the
// methods take, and the call.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>

#include "mervelt/objet.hpp"

namespace mervelt {

using suite::com::E_INVALIDARG;
using suite::com::E_OUTOFMEMORY;
using suite::com::E_POINTER;
using suite::com::S_OK;

// Each identifier is parsed from its text on the first call only and returned by reference
// afterwards.
const IID& IDispatch::iid() {
    static const IID id = suite::com::guid("{00020400-0000-0000-C000-000000000046}");
    return id;
}
const CLSID& CLSID_Mervelt() {
    static const CLSID id = suite::com::guid("{6E3A1F52-9C47-4D1B-8A25-3F70B9C4D201}");
    return id;
}
const CLSID& CLSID_MerveltPropPage() {
    static const CLSID id = suite::com::guid("{6E3A1F53-9C47-4D1B-8A25-3F70B9C4D201}");
    return id;
}
const suite::com::GUID& LIBID_MerveltLib() {
    static const suite::com::GUID id = suite::com::guid("{6E3A1F50-9C47-4D1B-8A25-3F70B9C4D201}");
    return id;
}
const IID& DIID__DMervelt() {
    static const IID id = suite::com::guid("{6E3A1F54-9C47-4D1B-8A25-3F70B9C4D201}");
    return id;
}
const IID& DIID__DMerveltEvents() {
    static const IID id = suite::com::guid("{6E3A1F55-9C47-4D1B-8A25-3F70B9C4D201}");
    return id;
}

namespace {

// Kinds of the parameters and results.
enum class K : uint8_t { R4, I2, UI2, I4, STR, RIEN };

// An argument after conversion.
struct Valeur {
    // Only the field that matches the parameter's kind is set by Convertir. The narrowing
    // accessors are safe only because Convertir has already checked the integer ranges.
    double r = 0;
    int64_t i = 0;
    std::string s;
    float f() const { return static_cast<float>(r); }
    int16_t i2() const { return static_cast<int16_t>(i); }
    int32_t i4() const { return static_cast<int32_t>(i); }
};

using Appel = Variant (*)(CMerveltCtrl&, std::span<Valeur>);

// When sorties is not empty, it has one entry per parameter, and true marks an out parameter.
// Invoke indexes sorties and params with the same k.
struct Methode {
    const char* nom;
    int32_t dispid;
    std::vector<K> params;
    std::vector<char> sorties;  // empty: none
    Appel appel;
};

// Result wrappers: S gives a 16-bit integer, and Rien gives an empty variant for methods that
// return nothing.
Variant R(float v) { return Variant::R4(v); }
Variant I(int32_t v) { return Variant::I4(v); }
Variant S(int16_t v) { return Variant::I2(v); }
Variant Rien() { return Variant(); }

using V = std::span<Valeur>;

// Imports and exports.
std::vector<Methode> imports() {
    // Each entry gives the name, the DISPID, the argument kinds in order, the out flags, and a
    // lambda that unpacks the converted arguments.
    return {
        {"LireDxf",
         1,
         {K::STR, K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.LireDxf(a[0].s, a[1].f())); }},
        {"VectoriserImage",
         9,
         {K::R4, K::R4, K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.VectoriserImage(a[0].f(), a[1].f(), a[2].f())); }},
        {"VectoriserPressePapiers",
         27,
         {K::R4, K::R4, K::R4},
         {},
         [](CMerveltCtrl& c, V a) {
             return I(c.VectoriserPressePapiers(a[0].f(), a[1].f(), a[2].f()));
         }},
        {"VectoriserTexte",
         29,
         {K::R4, K::STR, K::STR, K::I4, K::R4},
         {},
         [](CMerveltCtrl& c, V a) {
             return I(c.VectoriserTexte(a[0].f(), a[1].s, a[2].s, a[3].i4(), a[4].f()));
         }},
        {"EcrireDxf",
         30,
         {K::STR},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.EcrireDxf(a[0].s)); }},
        {"LireWmf",
         46,
         {K::STR, K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.LireWmf(a[0].s, a[1].f())); }},
        {"LireSvg",
         50,
         {K::STR, K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.LireSvg(a[0].s, a[1].f())); }},
    };
}

// Reading the current segments.
std::vector<Methode> lectures() {
    return {
        {"LireX", 2, {K::I4}, {}, [](CMerveltCtrl& c, V a) { return R(c.LireX(a[0].i4())); }},
        {"LireY", 3, {K::I4}, {}, [](CMerveltCtrl& c, V a) { return R(c.LireY(a[0].i4())); }},
        {"LireZ", 4, {K::I4}, {}, [](CMerveltCtrl& c, V a) { return R(c.LireZ(a[0].i4())); }},
        {"LireSiPremier",
         5,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return S(c.LireSiPremier(a[0].i4())); }},
        {"LireNombreSegments",
         6,
         {},
         {},
         [](CMerveltCtrl& c, V) { return I(c.LireNombreSegments()); }},
        {"LireCalque",
         7,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.LireCalque(a[0].i4())); }},
        {"LirePoint",
         24,
         {K::I4, K::R4, K::R4, K::R4, K::I2, K::I4},
         {false, true, true, true, true, true},
         [](CMerveltCtrl& c, V a) {
             // The control writes into locals of the exact types. They are copied into the Valeurs
             // only on success, and Invoke then writes them back to the caller's variants.
             float x = 0, y = 0, z = 0;
             int16_t p = 0;
             int32_t calque = 0;
             const int16_t r = c.LirePoint(a[0].i4(), x, y, z, p, calque);
             // The comma operator keeps all five stores under the single if.
             if (r >= 0) a[1].r = x, a[2].r = y, a[3].r = z, a[4].i = p, a[5].i = calque;
             return S(r);
         }},
        {"LireCouleur",
         47,
         {K::I4, K::UI2, K::UI2, K::UI2},
         {false, true, true, true},
         [](CMerveltCtrl& c, V a) {
             uint16_t r = 0, g = 0, b = 0;
             // LireCouleur reports success as 0, so success is tested with >= 0 and not > 0.
             const int32_t res = c.LireCouleur(a[0].i4(), r, g, b);
             if (res >= 0) a[1].i = r, a[2].i = g, a[3].i = b;
             return I(res);
         }},
        {"LireRGB", 48, {K::I4}, {}, [](CMerveltCtrl& c, V a) { return I(c.LireRGB(a[0].i4())); }},
    };
}

// Reading the inner and outer results.
std::vector<Methode> resultats() {
    return {
        {"LireNombreSegmentsInt",
         12,
         {},
         {},
         [](CMerveltCtrl& c, V) { return I(c.LireNombreSegmentsInt()); }},
        {"LireNombreSegmentsExt",
         13,
         {},
         {},
         [](CMerveltCtrl& c, V) { return I(c.LireNombreSegmentsExt()); }},
        {"LireXInt",
         14,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return R(c.LireXInt(a[0].i4())); }},
        {"LireXExt",
         15,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return R(c.LireXExt(a[0].i4())); }},
        {"LireYInt",
         16,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return R(c.LireYInt(a[0].i4())); }},
        {"LireYExt",
         17,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return R(c.LireYExt(a[0].i4())); }},
        {"LireSiPremierInt",
         19,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return S(c.LireSiPremierInt(a[0].i4())); }},
        {"LireSiPremierExt",
         20,
         {K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return S(c.LireSiPremierExt(a[0].i4())); }},
        {"LirePointInterieur",
         25,
         {K::I4, K::R4, K::R4, K::R4, K::I2},
         {false, true, true, true, true},
         [](CMerveltCtrl& c, V a) {
             float x = 0, y = 0, z = 0;
             int16_t p = 0;
             const int16_t r = c.LirePointInterieur(a[0].i4(), x, y, z, p);
             if (r >= 0) a[1].r = x, a[2].r = y, a[3].r = z, a[4].i = p;
             return S(r);
         }},
        {"LirePointExterieur",
         26,
         {K::I4, K::R4, K::R4, K::R4, K::I2},
         {false, true, true, true, true},
         [](CMerveltCtrl& c, V a) {
             float x = 0, y = 0, z = 0;
             int16_t p = 0;
             const int16_t r = c.LirePointExterieur(a[0].i4(), x, y, z, p);
             if (r >= 0) a[1].r = x, a[2].r = y, a[3].r = z, a[4].i = p;
             return S(r);
         }},
    };
}

// Appending and copying.
std::vector<Methode> ajouts() {
    return {
        {"Liberer",
         11,
         {},
         {},
         [](CMerveltCtrl& c, V) {
             c.Liberer();
             return Rien();
         }},
        {"AjouterPoint",
         18,
         {K::R4, K::R4, K::R4, K::I2},
         {},
         [](CMerveltCtrl& c, V a) {
             // Premier arrives as a 16-bit integer. Any positive value marks the start of a
             // polyline.
             return I(c.AjouterPoint(a[0].f(), a[1].f(), a[2].f(), a[3].i2()));
         }},
        {"CopierExterieur",
         21,
         {},
         {},
         [](CMerveltCtrl& c, V) {
             c.CopierExterieur();
             return Rien();
         }},
        {"CopierInterieur",
         22,
         {},
         {},
         [](CMerveltCtrl& c, V) {
             c.CopierInterieur();
             return Rien();
         }},
        {"AjouterPointExclusion",
         23,
         {K::R4, K::R4, K::R4, K::I2},
         {},
         [](CMerveltCtrl& c, V a) {
             return I(c.AjouterPointExclusion(a[0].f(), a[1].f(), a[2].f(), a[3].i2()));
         }},
        {"AjouterPointColore",
         49,
         {K::R4, K::R4, K::R4, K::I2, K::I2, K::I2},
         {},
         [](CMerveltCtrl& c, V a) {
             // The layer and the colour index are narrowed to 16 bits, and values outside that
             // range are refused as an overflow.
             return I(c.AjouterPointColore(a[0].f(), a[1].f(), a[2].f(), a[3].i2(), a[4].i2(),
                                           a[5].i2()));
         }},
    };
}

// Offsets, booleans, simplification, triangles and centre lines.
std::vector<Methode> geometrie() {
    return {
        {"Detourer",
         10,
         {K::R4, K::R4},
         {},
         [](CMerveltCtrl& c, V a) {
             c.Detourer(a[0].f(), a[1].f());
             return Rien();
         }},
        {"Mediane",
         28,
         {K::R4},
         {},
         [](CMerveltCtrl& c, V a) {
             c.Mediane(a[0].f());
             return Rien();
         }},
        {"Detourage",
         31,
         {K::R4, K::R4, K::I2, K::R4},
         {},
         [](CMerveltCtrl& c, V a) {
             return I(c.Detourage(a[0].f(), a[1].f(), a[2].i2(), a[3].f()));
         }},
        {"Offset",
         32,
         {K::R4, K::R4, K::I2, K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.Offset(a[0].f(), a[1].f(), a[2].i2(), a[3].f())); }},
        {"Union", 33, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Union()); }},
        {"Difference", 34, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Difference()); }},
        {"Intersection", 35, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Intersection()); }},
        {"Xor", 36, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Xor()); }},
        {"Simplifier",
         38,
         {K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.Simplifier(a[0].f())); }},
        {"SimplifierInterieur",
         39,
         {K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.SimplifierInterieur(a[0].f())); }},
        {"SimplifierExterieur",
         40,
         {K::R4},
         {},
         [](CMerveltCtrl& c, V a) { return I(c.SimplifierExterieur(a[0].f())); }},
        {"Trianguler", 41, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Trianguler()); }},
        {"LireXTriangle",
         42,
         {K::I4, K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return R(c.LireXTriangle(a[0].i4(), a[1].i4())); }},
        {"LireYTriangle",
         43,
         {K::I4, K::I4},
         {},
         [](CMerveltCtrl& c, V a) { return R(c.LireYTriangle(a[0].i4(), a[1].i4())); }},
        {"Optimisation", 44, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Optimisation()); }},
    };
}

// Generator dialogs.
std::vector<Methode> generateurs() {
    return {
        {"Engrenage", 37, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Engrenage()); }},
        {"Cremaillere", 45, {}, {}, [](CMerveltCtrl& c, V) { return I(c.Cremaillere()); }},
    };
}

// The 49 methods, built by family and kept in DISPID order, as the host lists them.
const std::vector<Methode>& Table() {
    // The table is built once, under the language's guarantee that a function-local static is
    // initialised only once even with concurrent callers.
    static const std::vector<Methode> t = [] {
        std::vector<Methode> table;
        // Each family is moved in, then the whole table is sorted, so a family's own order does
        // not matter.
        for (auto famille : {imports, lectures, resultats, ajouts, geometrie, generateurs}) {
            std::vector<Methode> f = famille();
            table.insert(table.end(), std::make_move_iterator(f.begin()),
                         std::make_move_iterator(f.end()));
        }
        // Sorting by DISPID is what allows the binary search in Chercher.
        std::sort(table.begin(), table.end(),
                  [](const Methode& x, const Methode& y) { return x.dispid < y.dispid; });
        return table;
    }();
    return t;
}

const Methode* Chercher(int32_t dispid) {
    const auto& t = Table();
    // lower_bound finds the first entry with a DISPID not below the one asked for. The match is
    // then confirmed, so a gap in the numbering gives null.
    const auto m = std::lower_bound(t.begin(), t.end(), dispid,
                                    [](const Methode& x, int32_t id) { return x.dispid < id; });
    return m != t.end() && m->dispid == dispid ? &*m : nullptr;
}

// Names compared and hashed with their ASCII letters in lower case, not through the locale,
// and with no copy made: a host looks a method up on every call it makes.
char bas(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// Each byte is folded in after lowering, by xor and then multiplication, so "LireX" and "lirex"
// hash alike, just as EgalSansCasse finds them equal. Both functors are transparent, so find can
// take a string_view without building a string.
struct HachageSansCasse {
    using is_transparent = void;
    size_t operator()(std::string_view n) const {
        uint64_t h = 1469598103934665603ull;
        for (char c : n) h = (h ^ uint8_t(bas(c))) * 1099511628211ull;
        return size_t(h);
    }
};
struct EgalSansCasse {
    using is_transparent = void;
    // Sizes are compared first, so strings of different lengths are never walked.
    bool operator()(std::string_view a, std::string_view b) const {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [](char x, char y) { return bas(x) == bas(y); });
    }
};

// A number written in a string: blanks around it, a point as decimal separator.
bool nombre_de_texte(const std::string& texte, double& v) {
    // Only spaces and tabs are trimmed. An empty or all-blank string is not a number.
    const auto d = texte.find_first_not_of(" \t");
    if (d == std::string::npos) return false;
    const auto f = texte.find_last_not_of(" \t");
    std::string t = texte.substr(d, f - d + 1);
    // from_chars refuses a leading '+', so it is dropped: " +2.5 " becomes "2.5". A lone "+"
    // leaves nothing, and from_chars then fails.
    if (t[0] == '+') t.erase(0, 1);
    const auto [fin, e] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text must be consumed: "2.5x" fails, even though from_chars reads its
    // "2.5".
    return e == std::errc() && fin == t.data() + t.size();
}

// The argument as the parameter's kind; an HRESULT failure when it cannot be.
HRESULT Convertir(const Variant& a, K k, Valeur& v) {
    // A string parameter takes a string variant, or stays empty for an empty variant. Numbers are
    // not turned into text.
    if (k == K::STR) {
        if (a.vt == VT::BSTR)
            v.s = a.s;
        else if (a.vt != VT::EMPTY)
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    double x = 0;
    bool entier = false;
    int64_t n = 0;
    switch (a.vt) {
        // An empty variant counts as the integer 0.
        case VT::EMPTY: entier = true; break;
        case VT::I2:
        case VT::UI2:
        case VT::I4:
        // A boolean passes as whatever integer it holds.
        case VT::BOOL: entier = true, n = a.i; break;
        case VT::R4:
        case VT::R8: x = a.r; break;
        case VT::BSTR:
            if (!nombre_de_texte(a.s, x)) return DISP_E_TYPEMISMATCH;
            break;
        default: return DISP_E_TYPEMISMATCH;
    }
    if (k == K::R4) {
        const double r = entier ? double(n) : x;
        // Only a finite real too large for a float is refused, for example 1e39. An infinity or
        // NaN passes through, and the control method's own finiteness check then refuses it.
        if (std::isfinite(r) && std::fabs(r) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        v.r = static_cast<float>(r);
        return S_OK;
    }
    if (!entier) {
        // Reals become whole numbers rounded half to even, as automation rounds them.
        if (!std::isfinite(x) || std::fabs(x) > 9.0e18) return DISP_E_OVERFLOW;
        n = static_cast<int64_t>(std::nearbyint(x));
    }
    // Example: 40000 for a 16-bit parameter, or -1 for an unsigned 16-bit one, returns
    // DISP_E_OVERFLOW.
    int64_t bas = 0, haut = 0;
    switch (k) {
        case K::I2: bas = INT16_MIN, haut = INT16_MAX; break;
        case K::UI2: bas = 0, haut = UINT16_MAX; break;
        default: bas = INT32_MIN, haut = INT32_MAX; break;
    }
    if (n < bas || n > haut) return DISP_E_OVERFLOW;
    v.i = n;
    return S_OK;
}

// An out parameter written back in place: a number keeps the variant's string storage, so
// that reading points one by one allocates nothing.
void Sortie(const Valeur& v, K k, Variant& a) {
    // A string result replaces the variant entirely.
    if (k == K::STR || k == K::RIEN) {
        a = Variant::str(v.s);
        return;
    }
    // The other fields are cleared so that no stale value from the caller's variant remains beside
    // the new one.
    a.s.clear();
    a.i = 0;
    a.r = 0;
    switch (k) {
        case K::R4: a.vt = VT::R4, a.r = v.f(); break;
        case K::I2: a.vt = VT::I2, a.i = v.i2(); break;
        // The value is stored as its unsigned 16-bit pattern.
        case K::UI2: a.vt = VT::UI2, a.i = static_cast<uint16_t>(v.i); break;
        default: a.vt = VT::I4, a.i = v.i4(); break;
    }
}

}  // namespace

// The names point to the table's string literals, which live for the whole program.
std::vector<DescriptionMethode> methodes() {
    std::vector<DescriptionMethode> r;
    for (const Methode& m : Table()) r.push_back({m.nom, m.dispid});
    return r;
}

HRESULT CObjetMervelt::GetIDsOfNames(const char* nom, int32_t* dispid) {
    // Both pointers are checked before anything is written.
    if (!nom || !dispid) return E_POINTER;
    // A host looks a method up by name on every call it makes: the names are indexed once.
    static const std::unordered_map<std::string, int32_t, HachageSansCasse, EgalSansCasse> index =
        [] {
            std::unordered_map<std::string, int32_t, HachageSansCasse, EgalSansCasse> n;
            for (const Methode& m : Table()) n.emplace(m.nom, m.dispid);
            return n;
        }();
    const auto m = index.find(std::string_view(nom));
    *dispid = m == index.end() ? -1 : m->second;
    return m == index.end() ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT CObjetMervelt::Invoke(int32_t dispid, Variant* args, uint32_t nombre, Variant* resultat,
                              uint32_t* argErr) {
    // The checks run in order: unknown DISPID, wrong argument count, then a null argument array
    // when arguments are expected.
    const Methode* m = Chercher(dispid);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    if (nombre != m->params.size()) return DISP_E_BADPARAMCOUNT;
    if (nombre > 0 && !args) return E_INVALIDARG;
    // The methods take at most a few arguments: their values live on the stack.
    constexpr uint32_t kPlace = 8;
    Valeur sur_pile[kPlace];
    // No method in the table takes more than six arguments, so the vector stays empty and
    // allocates nothing in practice.
    std::vector<Valeur> ailleurs(nombre > kPlace ? nombre : 0);
    const std::span<Valeur> valeurs(nombre > kPlace ? ailleurs.data() : sur_pile, nombre);
    for (uint32_t k = 0; k < nombre; ++k) {
        const bool sortie = !m->sorties.empty() && m->sorties[k];
        // An out parameter's incoming value does not matter; a value of another kind is
        // replaced when the method fills it.
        const HRESULT hr = Convertir(args[k], m->params[k], valeurs[k]);
        // A failed conversion is fatal only for an in parameter. An out parameter keeps the
        // Valeur's default and reports no index.
        if (hr != S_OK && !sortie) {
            // argErr is optional. When given, it receives the position of the first argument that
            // could not be converted.
            if (argErr) *argErr = k;
            return hr;
        }
    }
    try {
        // The lambda reads the converted values and writes any out values back into the same span.
        Variant r = m->appel(m_Controle, valeurs);
        // The out parameters the method filled (it leaves them alone on failure).
        if (!m->sorties.empty() && !((r.vt == VT::I2 || r.vt == VT::I4) && r.i < 0))
            for (uint32_t k = 0; k < nombre; ++k)
                if (m->sorties[k]) Sortie(valeurs[k], m->params[k], args[k]);
        // The result is optional: a null pointer means the caller wants none.
        if (resultat) *resultat = std::move(r);
    } catch (const std::bad_alloc&) {
        // A failed allocation is reported as such. Any other exception becomes DISP_E_EXCEPTION,
        // with the out parameters possibly not written back.
        return E_OUTOFMEMORY;
    } catch (...) {
        return DISP_E_EXCEPTION;
    }
    return S_OK;
}

void* CObjetMervelt::find_interface(const IID& iid) {
    // The same IDispatch pointer answers IUnknown, IDispatch and the control's dispatch interface.
    // Any other identifier, the events interface included, gives null.
    if (iid == suite::com::IUnknown::iid() || iid == IDispatch::iid() || iid == DIID__DMervelt())
        return static_cast<IDispatch*>(this);
    return nullptr;
}

void* CPageMervelt::find_interface(const IID& iid) {
    // The property page answers only IUnknown.
    if (iid == suite::com::IUnknown::iid()) return static_cast<suite::com::IUnknown*>(this);
    return nullptr;
}

}  // namespace mervelt
