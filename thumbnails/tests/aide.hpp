// Shared helpers of the thumbnail tests: temporary files and a fresh object.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "vakorviewer/chemin.hpp"
#include "vignette.hpp"

namespace vakor_test {

namespace fs = std::filesystem;

// The test program's own temporary folder, removed when the program ends, whether its
// tests passed or failed.
class DossierEssai {
public:
    DossierEssai()
        : chemin(fs::temp_directory_path() / ("vakorviewer_tests_" + std::to_string(::getpid()))) {
        fs::create_directories(chemin);
    }
    ~DossierEssai() {
        std::error_code ec;
        fs::remove_all(chemin, ec);
    }
    DossierEssai(const DossierEssai&) = delete;
    DossierEssai& operator=(const DossierEssai&) = delete;
    const fs::path chemin;
};

inline const fs::path& Dossier() {
    static const DossierEssai d;
    return d.chemin;
}

// A clock that moves on by `pas` milliseconds at each reading, from 0, for the life of the
// object: the budget runs out after a known number of readings. A budget given here starts
// at 0 with the clock (Extract starts its own).
class HorlogeEssai {
public:
    explicit HorlogeEssai(int64_t pas = 1, vakor::BudgetExtraction* budget = nullptr) {
        t = 0;
        pas_ = pas;
        if (budget) budget->Debut = 0;
        vakor::remplacer_horloge([] { return t.fetch_add(pas_); });
    }
    ~HorlogeEssai() { vakor::remplacer_horloge(nullptr); }
    HorlogeEssai(const HorlogeEssai&) = delete;
    HorlogeEssai& operator=(const HorlogeEssai&) = delete;
    static inline std::atomic<int64_t> t{0}, pas_{1};
};

inline std::string Ecrire(const std::string& nom, const std::string& octets) {
    const fs::path p = Dossier() / nom;
    std::ofstream(p, std::ios::binary) << octets;
    return p.string();
}

inline std::string fixture(const std::string& nom) {
    return std::string(SUITE_TESTDATA) + "/" + nom;
}

// The object as the class factory makes it; released at the end of the scope.
struct Objet {
    Objet() : o(new vakor::CVakorViewerExt()) {}
    ~Objet() { o->Release(); }
    vakor::CVakorViewerExt* operator->() const { return o; }
    vakor::CVakorViewerExt* o;
};

// The shell's road through the object: path, size, bitmap request.
inline vakor::HRESULT Extraire(vakor::CVakorViewerExt& o, const std::string& chemin,
                               vakor::SIZE taille, vakor::HBITMAP* image) {
    const std::u16string c = vakor::chemin_utf16(chemin);
    EXPECT_EQ(o.Load(c.c_str(), 0), suite::com::S_OK);
    uint32_t drapeaux = 0;
    o.GetLocation(nullptr, 0, nullptr, &taille, 32, &drapeaux);
    return o.Extract(image);
}

struct P {
    float x, y, z;
    bool premier;
};

inline std::vector<P> Points(const vakor::CCheminVignette& c) {
    std::vector<P> r;
    for (int32_t i = 0; i < c.Nombre; ++i)
        r.push_back({c.Points[i].X, c.Points[i].Y, c.Points[i].Z, c.Points[i].Premier != 0});
    return r;
}

}  // namespace vakor_test
