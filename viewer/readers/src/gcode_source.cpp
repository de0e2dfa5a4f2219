// Where the G-code converter's levels take their lines.
#include "gcode_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <tuple>
#include <utility>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "ombrix/gcode_ligne.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace ombrix::detail {

namespace {
// A subprogram level starts without variables: what its lines are prepared with.
constexpr std::array<float, 6> kSansVariables{};
}  // namespace

std::shared_ptr<const FichierIso> FichierIso::ouvrir(const std::filesystem::path& chemin) {
    // Regular files only: a FIFO would block the open, a device never ends.
    const int fd = suite::open_regular(chemin);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto f = std::make_shared<FichierIso>();
    f->fd_ = fd;
    f->taille_ = std::size_t(st.st_size);
    return f;
}

FichierIso::~FichierIso() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FichierIso::lire(char* o, std::size_t n, std::size_t position) const {
    if (position >= taille_) return 0;
    n = std::min(n, taille_ - position);
    std::size_t lu = 0;
    while (lu < n) {
        const ssize_t r = ::pread(fd_, o + lu, n - lu, off_t(position + lu));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        lu += std::size_t(r);
    }
    return lu;
}

Lignes::Lignes(const FichierIso* f, std::size_t depart, std::size_t premier)
    : f_(f), premier_(premier), lu_(depart) {
    if (!f_ || depart > 0) return;
    while (fin_ < 3 && remplir()) {}
    if (fin_ >= 3 && std::string_view(t_.get(), 3) == "\xEF\xBB\xBF") pos_ = 3;
}

// Keeps the unread text at the front of the buffer (doubled when a line fills it)
// and reads more behind it; false at the end of the file.
bool Lignes::remplir() {
    if (!f_ || lu_ >= f_->taille()) return false;
    if (pos_ > 0) {
        std::memmove(t_.get(), t_.get() + pos_, fin_ - pos_);
        fin_ -= pos_;
        pos_ = 0;
    }
    if (fin_ == capacite_ || capacite_ < kMorceau) {
        const std::size_t c = std::max<std::size_t>(capacite_ * 2, premier_);
        std::unique_ptr<char[]> t(new char[c]);
        if (fin_ > 0) std::memcpy(t.get(), t_.get(), fin_);
        t_ = std::move(t);
        capacite_ = c;
    }
    const std::size_t n = f_->lire(t_.get() + fin_, capacite_ - fin_, lu_);
    if (n == 0) {
        lu_ = f_->taille();  // a read error ends the file there
        return false;
    }
    fin_ += n;
    lu_ += n;
    return true;
}

[[gnu::always_inline]] inline char* ReserveLignes::place(std::size_t n) {
    if (libre_ < n) {
        const std::size_t taille = std::max(kBloc, n);
        // new char[] gives memory aligned for any type.
        blocs_.emplace_back(new char[taille]);
        suivant_ = blocs_.back().get();
        libre_ = taille;
        octets_ += taille;
    }
    char* o = suivant_;
    suivant_ += n;
    libre_ -= n;
    return o;
}

std::string_view ReserveLignes::garder(std::string_view t) {
    if (t.empty()) return {};
    char* const o = place(t.size());
    std::memcpy(o, t.data(), t.size());
    return {o, t.size()};
}

const LueIso* ReserveLignes::garder(const LueIso& l) {
    // Texts leave the free space anywhere: a reading starts where its fields are aligned.
    const std::size_t decalage = -std::uintptr_t(suivant_) % alignof(LueIso);
    if (libre_ >= decalage) suivant_ += decalage, libre_ -= decalage;
    const std::size_t valeurs = sizeof(double) * l.nombre;
    char* const o = place(sizeof(LueIso) + valeurs);
    auto* const v = reinterpret_cast<double*>(o + sizeof(LueIso));
    if (valeurs > 0) std::memcpy(v, l.valeurs, valeurs);
    LueIso* const g = new (o) LueIso(l);
    g->valeurs = v;
    return g;
}

LignesGardees::LignesGardees(BudgetIso& budget, const FichierIso* f, std::size_t depart,
                             std::shared_ptr<ReserveLignes> reserve)
    : budget_(budget), lecteur_(f, depart, Lignes::kPetitMorceau), reserve_(std::move(reserve)) {}

bool LignesGardees::une_de_plus() {
    if (plein_ || !lecteur_.reste()) return false;
    if (reserve_->pleine()) {
        plein_ = true;
        return false;
    }
    const std::string_view brute = lecteur_.suivante();
    preparer_ligne_iso(brute, false, kSansVariables, tampon_, textes_);
    budget_.preparation(brute.size());
    uint32_t variables = kAucune;
    if (nomme_variable_iso(tampon_)) {
        variables = uint32_t(remplacements_.size());
        remplacements_.emplace_back();
        reserve_->compter(sizeof(Remplacement));
    }
    // A line that only notes a block number joins the runs of the line before it.
    LigneNeutreIso neutre;
    std::size_t lents = 0;
    const bool est_neutre = variables == kAucune && ligne_neutre_iso(tampon_, neutre, lents);
    budget_.lentes(lents);
    const Ligne* const avant = nombre_ == 0 ? nullptr : &(*this)[nombre_ - 1];
    const auto suite = [&](uint32_t Ligne::*s, std::vector<Suite>& suites, bool dedans) {
        if (!dedans) return kAucune;
        uint32_t r = avant ? avant->*s : kAucune;
        if (r == kAucune) {
            r = uint32_t(suites.size());
            suites.push_back({nombre_, 0, false, 0});
            reserve_->compter(sizeof(Suite));
        }
        Suite& u = suites[r];
        u.fin = nombre_ + 1;
        if (neutre.note_bloc) u.note_bloc = true, u.bloc = neutre.bloc;
        return r;
    };
    const uint32_t suite_neutre = suite(&Ligne::suite_neutre, suites_neutres_, est_neutre);
    const uint32_t suite_vide =
        suite(&Ligne::suite_vide, suites_vides_, est_neutre && !neutre.interpretee);
    uint32_t dernier_bloc = kAucune;
    int32_t bloc = 0;
    if (neutre.note_bloc) {
        dernier_bloc = uint32_t(nombre_);
        bloc = neutre.bloc;
    } else if (est_neutre && avant && avant->suite_neutre == suite_neutre) {
        dernier_bloc = avant->dernier_bloc;
        bloc = avant->bloc;
    }
    if ((nombre_ & kMasque) == 0) {
        blocs_.emplace_back(new Ligne[kMasque + 1]);
        reserve_->compter(sizeof(Ligne) * (kMasque + 1));
    }
    const std::string_view b = reserve_->garder(brute);
    const std::string_view p = reserve_->garder(tampon_);
    blocs_[nombre_ >> kBits][nombre_ & kMasque] = {
        b, p, nullptr, octets_lus_, suite_neutre, suite_vide, dernier_bloc, bloc, variables};
    ++nombre_;
    octets_lus_ += int64_t(brute.size()) + 2;
    return true;
}

const LueIso LignesGardees::kLues[2];

const LueIso* LignesGardees::relue(std::string_view t, const LueIso*& lue) {
    if (!lue || lue == &kLues[0]) {
        lue = lue ? &kLues[1] : &kLues[0];
        return nullptr;
    }
    if (lue != &kLues[1]) return lue;
    return lire(t, lue, true);
}

const LueIso* LignesGardees::lire(std::string_view t, const LueIso*& lue, bool nomme) {
    if (t.empty() || reserve_->pleine()) return nullptr;
    const CodesIso codes(t);
    double valeurs[kPlaces];
    std::size_t lents = 0;
    LueIso l = lire_ligne_iso(codes, valeurs, lents);
    l.nomme = nomme;
    budget_.lecture(t.size(), codes.nombre_lettres(), codes.sortes_de_lettres());
    budget_.lentes(lents);
    lue = reserve_->garder(l);
    return lue;
}

std::string_view LignesGardees::remplacee(std::size_t k, const std::array<float, 6>& variables,
                                          std::string& tampon, TextesVariables& textes,
                                          std::size_t& octets, const LueIso*& lue) {
    const Ligne& l = (*this)[k];
    Remplacement& r = remplacements_[l.variables];
    std::array<uint32_t, 6> valeurs;
    uint32_t autres = 0;  // bits that differ from the kept replacement's values
    for (std::size_t v = 0; v < 6; ++v) {
        valeurs[v] = variables[v] == 0 ? 0 : std::bit_cast<uint32_t>(variables[v]);
        autres |= valeurs[v] ^ r.valeurs[v];
    }
    if (r.fait && autres == 0) {
        lue = relue(r.texte, r.lue);
        return r.texte;
    }
    const std::string_view t = remplacer_variables_iso(l.preparee, variables, tampon, textes);
    octets = l.preparee.size();
    // The first replacement is kept, and stays as it is: a line being interpreted may hold it
    // while a pass it calls reads the same line with other values.
    if (!r.fait && !reserve_->pleine()) {
        r.texte = t.data() == l.preparee.data() ? l.preparee : reserve_->garder(t);
        r.valeurs = valeurs;
        r.fait = true;
        r.lue = &kLues[0];  // read now
        return r.texte;
    }
    return t;
}

IndexEtiquettes::IndexEtiquettes(BudgetIso& budget, const FichierIso* f) {
    Lignes lignes(f);
    std::string ligne;
    TextesVariables textes;
    int32_t programme = 0, bloc = 0;
    while (lignes.reste()) {
        const std::size_t octet = lignes.position();
        const std::string_view brute = lignes.suivante();
        ++lignes_;
        bool erreur = false;
        preparer_ligne_iso(brute, false, kSansVariables, ligne, textes);
        try {
            const CodesIso codes(ligne);
            budget.ligne(brute.size(), ligne.size(), codes.nombre_lettres(),
                         codes.sortes_de_lettres());
            const LigneTexte c(codes);
            if (!c.a_programme() && !c.a_bloc()) continue;
            const double p = c.a_programme() ? c.programme() : 0;
            const double q = c.a_bloc() ? c.bloc() : 0;
            budget.lentes(c.lents());
            if (c.a_programme()) {
                bloc = 0;
                programme = suite::to_int32(p);
            }
            if (c.a_bloc()) bloc = suite::to_int32(q);
        } catch (...) {
            erreur = true;
        }
        marques_.push_back({octet, lignes_, programme, bloc, erreur});
        // A level stops at a failing line: nothing after it is ever reached this way.
        if (erreur) break;
    }
    fin_ = lignes.position();
    // The marks by program and block, then a tree whose node k holds the first mark of the
    // ranks below it: node n + r for rank r, node k for nodes 2k and 2k + 1.
    rangs_.reserve(marques_.size());
    for (std::size_t k = 0; k < marques_.size(); ++k)
        rangs_.push_back({marques_[k].programme, marques_[k].bloc, uint32_t(k)});
    std::sort(rangs_.begin(), rangs_.end(), [](const Rang& a, const Rang& b) {
        return std::tie(a.programme, a.bloc, a.marque) < std::tie(b.programme, b.bloc, b.marque);
    });
    const std::size_t n = rangs_.size();
    arbre_.assign(2 * n, kAucune);
    for (std::size_t r = 0; r < n; ++r) arbre_[n + r] = rangs_[r].marque;
    for (std::size_t k = n; k-- > 1;) arbre_[k] = std::min(arbre_[2 * k], arbre_[2 * k + 1]);
}

uint32_t IndexEtiquettes::premiere(std::size_t a, std::size_t b) const {
    const std::size_t n = rangs_.size();
    uint32_t m = kAucune;
    for (a += n, b += n; a < b; a /= 2, b /= 2) {
        if (a & 1) m = std::min(m, arbre_[a++]);
        if (b & 1) m = std::min(m, arbre_[--b]);
    }
    return m;
}

IndexEtiquettes::Depart IndexEtiquettes::depart(int32_t programme, int32_t debut, int32_t fin) {
    const auto cle = std::tuple(programme, debut, fin);
    if (auto v = vus_.find(cle); v != vus_.end()) return v->second;
    Depart d;
    // A fresh level's own numbers, program 0 and no block, may be in range.
    if (!(programme == 0 && (debut == 0 || (debut <= 0 && fin >= 0)))) {
        // The ranks of the program's marks in range: all of them when debut is 0.
        using Cle = std::pair<int32_t, int32_t>;
        const auto avant = [](const Rang& r, const Cle& c) { return Cle(r.programme, r.bloc) < c; };
        const auto apres = [](const Cle& c, const Rang& r) { return c < Cle(r.programme, r.bloc); };
        constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
        constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
        const Cle bas(programme, debut == 0 ? kMin : debut),
            haut(programme, debut == 0 ? kMax : fin);
        const std::size_t a = std::size_t(
            std::lower_bound(rangs_.begin(), rangs_.end(), bas, avant) - rangs_.begin());
        const std::size_t b = std::size_t(
            std::upper_bound(rangs_.begin(), rangs_.end(), haut, apres) - rangs_.begin());
        uint32_t m = a < b ? premiere(a, b) : kAucune;
        // A failing line stops a level before any line after it.
        if (!marques_.empty() && marques_.back().erreur)
            m = std::min(m, uint32_t(marques_.size() - 1));
        if (m == kAucune) {
            d = {fin_, lignes_, 0, 0};
            if (!marques_.empty())
                d.programme = marques_.back().programme, d.bloc = marques_.back().bloc;
        } else {
            d = {marques_[m].octet, marques_[m].ligne - 1, 0, 0};
            if (m > 0) d.programme = marques_[m - 1].programme, d.bloc = marques_[m - 1].bloc;
        }
    }
    vus_.emplace(cle, d);
    return d;
}

}  // namespace ombrix::detail
