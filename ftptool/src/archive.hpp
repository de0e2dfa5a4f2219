// The zip archives of reports and updates: a writer that adds files by path or by
// pattern, and a reader that unpacks under one folder and never outside it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct zip;

namespace ruvo {

class ArchiveWriter {
public:
    void set_path(const std::filesystem::path& archive) { archive_ = archive; }
    void set_option(int v) { option_ = v; }
    // Adds one file, or every file matching a pattern in the last component ("*.exe",
    // "PILOTES\*.*"); a relative path is taken under `base`. Entries are stored with
    // their path relative to `base` (or their bare name when `base` is empty). A pattern
    // that matches nothing adds nothing.
    void add(const std::string& chemin_ou_motif, const std::filesystem::path& base = {});
    // Adds the programs and shared libraries of a folder (not its sub-folders): files named
    // "*.exe", files that may be executed, and "*.so" / "*.so.N" libraries. An entry added
    // again under the same name replaces the earlier one.
    void add_programmes(const std::filesystem::path& dossier);
    // Writes the archive: 0 on success, else a non-zero code and error().
    int write();
    const std::string& error() const { return erreur_; }
    std::size_t count() const { return fichiers_.size(); }

private:
    struct Fichier {
        std::filesystem::path source;
        std::string entree;
    };
    std::filesystem::path archive_;
    int option_ = 0;
    std::vector<Fichier> fichiers_;
    std::string erreur_;
};

class ArchiveReader {
public:
    void set_path(const std::filesystem::path& archive) { archive_ = archive; }
    void set_destination(const std::filesystem::path& dossier) { destination_ = dossier; }
    void set_option(int v) { option_ = v; }
    // Unpacks every entry under the destination: 0 on success. An archive holding an
    // entry that would land outside the destination (absolute, "..", a drive), or that
    // would unpack to more than kTailleMaxDepliee or than the disk's free space, is refused
    // whole, before anything is written. Entries are unpacked beside the destination
    // first: on any failure the destination is left as it was.
    int extract();
    const std::string& error() const { return erreur_; }

private:
    int deplier_entree(zip* z, uint64_t index, uint64_t taille, const std::filesystem::path& vers,
                       const std::string& nom);
    std::filesystem::path archive_, destination_;
    int option_ = 0;
    std::string erreur_;
    static inline int compteur_ = 0;
};

// Far beyond any update of the suite (all its programs, drivers and tool stores), far
// below what a compression bomb unpacks to.
constexpr uint64_t kTailleMaxDepliee = uint64_t(1) << 31;
// Left free on the disk after unpacking.
constexpr uint64_t kMargeDisque = uint64_t(16) << 20;

// The relative path an entry name stands for, or empty when it may not be unpacked.
std::filesystem::path entree_sure(const std::string& nom);

}  // namespace ruvo
