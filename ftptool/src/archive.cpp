#include "archive.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "outils.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace ruvo {

void ArchiveWriter::add(const std::string& chemin_ou_motif, const fs::path& base) {
    // Windows patterns ("PILOTES\SET\*.*") become native paths under the base folder.
    std::string s = chemin_ou_motif;
    std::replace(s.begin(), s.end(), '\\', '/');
    fs::path p(s);
    std::string motif = p.filename().string();
    fs::path dossier = p.parent_path();
    if (dossier.is_relative() && !base.empty()) dossier = base / dossier;
    dossier = suite::resolve_case_insensitive(dossier.empty() ? fs::path(".") : dossier);
    auto entree = [&](const fs::path& fichier) {
        if (base.empty()) return fichier.filename().string();
        return fichier.lexically_relative(base).generic_string();
    };
    const bool joker = motif.find_first_of("*?") != std::string::npos;
    std::error_code ec;
    if (!joker) {
        fs::path f = suite::resolve_case_insensitive(dossier / motif);
        if (fs::is_regular_file(f, ec)) fichiers_.push_back({f, entree(f)});
        return;
    }
    std::vector<fs::path> trouves;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec))
        if (it->is_regular_file(ec) && motif_correspond(motif, it->path().filename().string()))
            trouves.push_back(it->path());
    std::sort(trouves.begin(), trouves.end());
    for (const fs::path& f : trouves) fichiers_.push_back({f, entree(f)});
}

int ArchiveWriter::write() {
    erreur_.clear();
    int code = 0;
    zip_t* z = zip_open(archive_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        erreur_ = std::string("Archive ") + archive_.string() + " : " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return code ? code : 1;
    }
    for (const Fichier& f : fichiers_) {
        zip_source_t* src = zip_source_file(z, f.source.c_str(), 0, -1);
        if (!src || zip_file_add(z, f.entree.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            erreur_ = f.source.string() + " : " + zip_strerror(z);
            zip_discard(z);
            return 2;
        }
    }
    if (zip_close(z) < 0) {
        erreur_ = std::string("Archive ") + archive_.string() + " : " + zip_strerror(z);
        zip_discard(z);
        return 3;
    }
    return 0;
}

fs::path entree_sure(const std::string& nom) {
    std::string s = nom;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s.empty() || s[0] == '/') return {};
    if (s.size() >= 2 && s[1] == ':') return {};  // a drive
    fs::path r;
    std::size_t a = 0;
    while (a <= s.size()) {
        std::size_t b = s.find('/', a);
        if (b == std::string::npos) b = s.size();
        std::string part = s.substr(a, b - a);
        a = b + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return {};
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20) return {};
        r /= part;
    }
    return r;
}

int ArchiveReader::extract() {
    erreur_.clear();
    int code = 0;
    zip_t* z = zip_open(archive_.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        erreur_ = std::string("Archive ") + archive_.string() + " : " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return code ? code : 1;
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> garde(z, [](zip_t* p) { zip_discard(p); });
    std::error_code ec;
    fs::create_directories(destination_, ec);
    const fs::path racine = fs::weakly_canonical(destination_, ec);
    if (ec) {
        erreur_ = "Dossier " + destination_.string() + " : " + ec.message();
        return 4;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    struct Plan {
        zip_uint64_t index;
        fs::path cible;
        bool dossier;
    };
    std::vector<Plan> plan;
    // Every entry is checked before the first one is written.
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* brut = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        std::string nom = brut ? brut : "";
        fs::path rel = entree_sure(nom);
        if (rel.empty()) {
            erreur_ = "Entrée refusée : " + nom;
            return 5;
        }
        fs::path cible = racine / rel;
        fs::path parent = fs::weakly_canonical(cible.parent_path(), ec);
        auto [fin_racine, fin_parent] = std::mismatch(racine.begin(), racine.end(), parent.begin(), parent.end());
        (void)fin_parent;
        if (ec || fin_racine != racine.end()) {
            erreur_ = "Entrée refusée : " + nom;
            return 5;
        }
        plan.push_back({zip_uint64_t(i), cible, !nom.empty() && (nom.back() == '/' || nom.back() == '\\')});
    }
    for (const Plan& p : plan) {
        if (p.dossier) {
            fs::create_directories(p.cible, ec);
            continue;
        }
        fs::create_directories(p.cible.parent_path(), ec);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, p.index, 0, &st) < 0) {
            erreur_ = zip_strerror(z);
            return 6;
        }
        zip_file_t* f = zip_fopen_index(z, p.index, 0);
        if (!f) {
            erreur_ = p.cible.filename().string() + " : " + zip_strerror(z);
            return 6;
        }
        std::string octets;
        char tampon[65536];
        zip_int64_t lu;
        while ((lu = zip_fread(f, tampon, sizeof tampon)) > 0) octets.append(tampon, std::size_t(lu));
        const bool echec = lu < 0;
        std::string err = echec ? zip_file_strerror(f) : "";
        zip_fclose(f);
        if (echec) {
            erreur_ = p.cible.filename().string() + " : " + err;
            return 7;
        }
        if (!suite::write_file_atomic(p.cible, octets)) {
            erreur_ = p.cible.string() + " : écriture impossible";
            return 8;
        }
    }
    return 0;
}

}  // namespace ruvo
