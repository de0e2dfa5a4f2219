/*
 * Collects files for a zip and unpacks zips under one folder, both through libzip. The writer's
 * add and add_programmes only gather (source, entry name) pairs; write() then builds the archive
 * from them in one go. extract() works in passes, and each pass ends before the next begins. First
 * it checks every entry's name and target and their declared sizes. Then it streams each file
 * entry into a staging folder through deplier_entree. Last, it renames each file into place, and a
 * failure during that step moves the ones already placed back. Each failure returns a code and
 * leaves a message in erreur_.
 */
#include "archive.hpp"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "outils.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace ruvo {

// The last component is the file name or pattern, and the rest is its folder. For example,
// "PILOTES\SET\*.*" with base "/m" looks for "*.*" in "/m/PILOTES/SET", and a match is stored as
// "PILOTES/SET/a.inf".
void ArchiveWriter::add(const std::string& chemin_ou_motif, const fs::path& base) {
    // Windows patterns ("PILOTES\SET\*.*") become native paths under the base folder.
    std::string s = chemin_ou_motif;
    std::replace(s.begin(), s.end(), '\\', '/');
    fs::path p(s);
    std::string motif = p.filename().string();
    fs::path dossier = p.parent_path();
    // An absolute folder is kept as it is, even when a base is given.
    if (dossier.is_relative() && !base.empty()) dossier = base / dossier;
    dossier = suite::resolve_case_insensitive(dossier.empty() ? fs::path(".") : dossier);
    auto entree = [&](const fs::path& fichier) {
        if (base.empty()) return fichier.filename().string();
        return fichier.lexically_relative(base).generic_string();
    };
    // Without '*' or '?' the name is a single file, added only when it is a regular file; a
    // missing file adds nothing and reports nothing.
    const bool joker = motif.find_first_of("*?") != std::string::npos;
    std::error_code ec;
    if (!joker) {
        fs::path f = suite::resolve_case_insensitive(dossier / motif);
        if (fs::is_regular_file(f, ec)) fichiers_.push_back({f, entree(f)});
        return;
    }
    std::vector<fs::path> trouves;
    // An error while listing the folder ends the loop quietly, and the matches found until then
    // are still added.
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec))
        if (it->is_regular_file(ec) && motif_correspond(motif, it->path().filename().string()))
            trouves.push_back(it->path());
    // Sorted, so the entries' order does not depend on the order the folder lists them in.
    std::sort(trouves.begin(), trouves.end());
    for (const fs::path& f : trouves) fichiers_.push_back({f, entree(f)});
}

void ArchiveWriter::add_programmes(const fs::path& dossier) {
    std::vector<fs::path> trouves;
    std::error_code ec;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string nom = it->path().filename().string();
        const fs::perms droits = it->status(ec).permissions();
        const bool executable =
            (droits & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
            fs::perms::none;
        // Both "libx.so" and "libx.so.1" count as libraries.
        const bool bibliotheque = finit_par(nom, ".so") || nom.find(".so.") != std::string::npos;
        if (finit_par(nom, ".exe") || executable || bibliotheque) trouves.push_back(it->path());
    }
    std::sort(trouves.begin(), trouves.end());
    for (const fs::path& f : trouves) fichiers_.push_back({f, f.filename().string()});
}

int ArchiveWriter::write() {
    erreur_.clear();
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the file exists.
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
        if (!src ||
            zip_file_add(z, f.entree.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add refused still belongs to the caller and must be freed
            // here.
            if (src) zip_source_free(src);
            erreur_ = f.source.string() + " : " + zip_strerror(z);
            // Discarded rather than closed: libzip writes the archive only at zip_close, so
            // nothing is written by this call.
            zip_discard(z);
            return 2;
        }
    }
    // The sources' files are read at this point; one that cannot be read fails here, with code 3.
    if (zip_close(z) < 0) {
        erreur_ = std::string("Archive ") + archive_.string() + " : " + zip_strerror(z);
        // A failed zip_close leaves the handle open, so it still has to be discarded.
        zip_discard(z);
        return 3;
    }
    return 0;
}

// Backslashes count as separators, and empty and "." parts are dropped. For example, "a\./b//c"
// gives "a/b/c", while "a/../b", "/x", "C:x" and a part holding a control byte give an empty path.
fs::path entree_sure(const std::string& nom) {
    std::string s = nom;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s.empty() || s[0] == '/') return {};
    if (s.size() >= 2 && s[1] == ':') return {};  // a drive
    fs::path r;
    std::size_t a = 0;
    // The "<=" reaches the part after the last slash; a trailing slash yields an empty part, which
    // is skipped.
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
    // The archive is only read, so every return simply discards it.
    std::unique_ptr<zip_t, void (*)(zip_t*)> garde(z, [](zip_t* p) { zip_discard(p); });
    std::error_code ec;
    fs::create_directories(destination_, ec);
    // Canonical, so the prefix test below compares resolved paths.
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
        // Existing links in the parent are resolved before the prefix test. If "lien" links to
        // /etc, "lien/x" resolves to /etc and is refused because the destination is not a prefix
        // of it.
        fs::path parent = fs::weakly_canonical(cible.parent_path(), ec);
        auto [fin_racine, fin_parent] =
            std::mismatch(racine.begin(), racine.end(), parent.begin(), parent.end());
        (void)fin_parent;
        if (ec || fin_racine != racine.end()) {
            erreur_ = "Entrée refusée : " + nom;
            return 5;
        }
        const bool dossier = !nom.empty() && (nom.back() == '/' || nom.back() == '\\');
        std::error_code absent;
        // symlink_status does not follow a link, so only a real folder at a file entry's place is
        // refused.
        if (!dossier && fs::is_directory(fs::symlink_status(cible, absent))) {
            erreur_ = "Entrée refusée : " + nom + " est un dossier";
            return 5;
        }
        plan.push_back({zip_uint64_t(i), cible, dossier});
    }
    // Sizes as the archive declares them, checked before anything is written: a bomb is
    // refused whole, and so is an archive the disk cannot hold.
    std::vector<zip_uint64_t> tailles(plan.size(), 0);
    zip_uint64_t total = 0;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        if (plan[k].dossier) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, plan[k].index, 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) {
            erreur_ = plan[k].cible.filename().string() + " : " + zip_strerror(z);
            return 6;
        }
        tailles[k] = st.size;
        // Each size is capped at the limit plus one, so the sum cannot overflow, and an entry over
        // the limit is refused at once. With a 2 GiB limit, entries of 1.5 GiB and 0.6 GiB reach
        // 2.1 GiB and give code 9.
        total += std::min<zip_uint64_t>(st.size, kTailleMaxDepliee + 1);
        if (st.size > kTailleMaxDepliee || total > kTailleMaxDepliee) {
            erreur_ = "Archive refusée : plus de " + std::to_string(kTailleMaxDepliee >> 20) +
                      " Mo une fois dépliée";
            return 9;
        }
    }
    const fs::space_info place = fs::space(racine, ec);
    // When the free space cannot be read, this check is skipped.
    if (!ec && place.available < total + kMargeDisque) {
        erreur_ = "Place insuffisante dans " + destination_.string() + " pour déplier l'archive";
        return 10;
    }
    // Everything is unpacked into a staging folder first; the destination changes only
    // once every entry is whole on disk.
    const fs::path attente =
        racine / (".depliage_" + std::to_string(::getpid()) + "_" + std::to_string(++compteur_));
    fs::remove_all(attente, ec);
    if (!fs::create_directory(attente, ec)) {
        erreur_ = "Dossier " + attente.string() + " : " + ec.message();
        return 4;
    }
    // Removes the staging folder on every return, success included, and with it the backups of
    // replaced files.
    struct Menage {
        fs::path p;
        ~Menage() {
            std::error_code e;
            fs::remove_all(p, e);
        }
    } menage{attente};
    // Staging names come from the index ("e3"), so two entries never collide there and no entry
    // name is used on disk before it is placed.
    auto provisoire = [&](std::size_t k) { return attente / ("e" + std::to_string(k)); };
    for (std::size_t k = 0; k < plan.size(); ++k) {
        if (plan[k].dossier) continue;
        // A failure here returns before the destination has been touched.
        if (int code = deplier_entree(z, plan[k].index, tailles[k], provisoire(k),
                                      plan[k].cible.filename().string()))
            return code;
    }
    // The swap: each file replaces its target by a rename; on a failure the files already
    // swapped go back, so the destination is as it was.
    struct Echange {
        std::size_t k;
        bool ancien;
    };
    std::vector<Echange> faits;
    auto sauvegarde = [&](std::size_t k) { return attente / ("b" + std::to_string(k)); };
    // Walks the placed files in reverse. Each one goes back into staging, and its backup is
    // renamed back when there was one; errors are ignored.
    auto defaire = [&] {
        std::error_code e;
        for (auto it = faits.rbegin(); it != faits.rend(); ++it) {
            fs::rename(plan[it->k].cible, provisoire(it->k), e);
            if (it->ancien) fs::rename(sauvegarde(it->k), plan[it->k].cible, e);
        }
    };
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const fs::path& cible = plan[k].cible;
        if (plan[k].dossier) {
            fs::create_directories(cible, ec);
            continue;
        }
        fs::create_directories(cible.parent_path(), ec);
        std::error_code absent;
        // An existing target, even a link, is moved aside to "bK" before the new file takes its
        // name.
        const bool ancien = fs::exists(fs::symlink_status(cible, absent));
        ec.clear();
        if (ancien) fs::rename(cible, sauvegarde(k), ec);
        if (!ec) fs::rename(provisoire(k), cible, ec);
        if (ec) {
            erreur_ = cible.string() + " : " + ec.message();
            std::error_code e;
            // When the second rename failed, this entry's backup is put back first, and then the
            // earlier entries are undone.
            if (ancien && fs::exists(fs::symlink_status(sauvegarde(k), e)))
                fs::rename(sauvegarde(k), cible, e);
            defaire();
            return 8;
        }
        faits.push_back({k, ancien});
    }
    return 0;
}

// Returns 6 when the entry cannot be opened, 8 when writing fails, 9 when the entry is longer than
// declared, and 7 on a read error or a short entry.
int ArchiveReader::deplier_entree(zip_t* z, zip_uint64_t index, zip_uint64_t taille,
                                  const fs::path& vers, const std::string& nom) {
    // Streamed to disk: an entry never sits whole in memory, and one that gives more bytes
    // than it declared is stopped there.
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) {
        erreur_ = nom + " : " + zip_strerror(z);
        return 6;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> garde(f, zip_fclose);
    std::FILE* sortie = std::fopen(vers.c_str(), "wb");
    if (!sortie) {
        erreur_ = nom + " : écriture impossible";
        return 8;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> garde_sortie(sortie, std::fclose);
    std::vector<char> tampon(1 << 16);
    zip_uint64_t ecrits = 0;
    zip_int64_t lu;
    while ((lu = zip_fread(f, tampon.data(), tampon.size())) > 0) {
        ecrits += zip_uint64_t(lu);
        // Checked before the write, so a piece that goes past the declared size never reaches the
        // disk.
        if (ecrits > taille) {
            erreur_ = nom + " : plus long que l'archive ne le déclare";
            return 9;
        }
        if (std::fwrite(tampon.data(), 1, std::size_t(lu), sortie) != std::size_t(lu)) {
            erreur_ = nom + " : écriture impossible";
            return 8;
        }
    }
    if (lu < 0) {
        erreur_ = nom + " : " + zip_file_strerror(f);
        return 7;
    }
    if (ecrits != taille) {
        erreur_ = nom + " : plus court que l'archive ne le déclare";
        return 7;
    }
    // Flushed and synced, so that a file renamed into place has its bytes on disk.
    if (std::fflush(sortie) != 0 || ::fsync(::fileno(sortie)) != 0) {
        erreur_ = nom + " : écriture impossible";
        return 8;
    }
    return 0;
}

}  // namespace ruvo
