// Where the G-code converter's levels take their lines.
#include "gcode_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "ombrix/gcode_ligne.hpp"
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

std::string_view ReserveLignes::garder(std::string_view t) {
    if (t.empty()) return {};
    if (libre_ < t.size()) {
        const std::size_t taille = std::max(kBloc, t.size());
        blocs_.emplace_back(new char[taille]);
        suivant_ = blocs_.back().get();
        libre_ = taille;
        octets_ += taille;
    }
    char* o = suivant_;
    std::memcpy(o, t.data(), t.size());
    suivant_ += t.size();
    libre_ -= t.size();
    return {o, t.size()};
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
    PreparationIso preparation;
    preparer_ligne_iso(brute, false, kSansVariables, tampon_, &preparation);
    budget_.garde(brute.size());
    budget_.preparation(brute.size(), preparation);
    const bool variable = variables_nommees_iso(tampon_) != 0;
    uint32_t suite = kAucune;
    if (!variable && tampon_.empty()) {
        if (lignes_.empty() || lignes_.back().suite_vide == kAucune) {
            suite = uint32_t(fins_vides_.size());
            fins_vides_.push_back(0);
        } else {
            suite = lignes_.back().suite_vide;
        }
        fins_vides_[suite] = lignes_.size() + 1;
    }
    const std::string_view b = reserve_->garder(brute);
    const std::string_view p = variable ? std::string_view() : reserve_->garder(tampon_);
    lignes_.push_back({b, p, octets_lus_, suite, variable});
    octets_lus_ += int64_t(brute.size()) + 2;
    reserve_->compter(sizeof(Ligne));
    return true;
}

IndexEtiquettes::IndexEtiquettes(BudgetIso& budget, const FichierIso* f) : budget_(budget) {
    Lignes lignes(f);
    std::string ligne;
    int32_t programme = 0, bloc = 0;
    while (lignes.reste()) {
        const std::size_t octet = lignes.position();
        const std::string_view brute = lignes.suivante();
        ++lignes_;
        bool erreur = false;
        budget_.ligne_lue(brute.size());
        try {
            PreparationIso preparation;
            preparer_ligne_iso(brute, false, kSansVariables, ligne, &preparation);
            budget_.preparation(brute.size(), preparation);
            const CodesIso codes(ligne);
            budget_.codes(codes);
            const std::size_t p = codes.pourcent();
            const std::size_t q = codes.premiere('N');
            if (p == std::string::npos && q == std::string::npos) continue;
            if (p != std::string::npos) {
                bloc = 0;
                programme = codes.nombre_apres(p + 1);
            }
            if (q != std::string::npos) bloc = codes.nombre_apres(q + 1);
            budget_.nombres(codes.lecture());
        } catch (...) {
            erreur = true;
        }
        marques_.push_back({octet, lignes_, programme, bloc, erreur});
        // A level stops at a failing line: nothing after it is ever reached this way.
        if (erreur) break;
    }
    fin_ = lignes.position();
}

IndexEtiquettes::Depart IndexEtiquettes::depart(int32_t programme, int32_t debut, int32_t fin) {
    const auto cle = std::tuple(programme, debut, fin);
    if (auto v = vus_.find(cle); v != vus_.end()) return v->second;
    auto dedans = [&](int32_t p, int32_t b) {
        return p == programme && (debut == 0 || (b >= debut && b <= fin));
    };
    Depart d;
    if (!dedans(0, 0)) {
        d = {fin_, lignes_, 0, 0};
        int64_t vues = 0;
        for (const Marque& m : marques_) {
            ++vues;
            if (m.erreur || dedans(m.programme, m.bloc)) {
                d.octet = m.octet;
                d.ligne = m.ligne - 1;
                break;
            }
            d.programme = m.programme;
            d.bloc = m.bloc;
        }
        budget_.marques(vues);
    }
    vus_.emplace(cle, d);
    return d;
}

}  // namespace ombrix::detail
