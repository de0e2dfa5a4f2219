// The zip archives of reports and updates: a writer that adds files by path or by
// pattern, and a reader that unpacks under one folder and never outside it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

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
    // entry that would land outside the destination (absolute, "..", a drive) is refused
    // whole, before anything is written.
    int extract();
    const std::string& error() const { return erreur_; }

private:
    std::filesystem::path archive_, destination_;
    int option_ = 0;
    std::string erreur_;
};

// The relative path an entry name stands for, or empty when it may not be unpacked.
std::filesystem::path entree_sure(const std::string& nom);

}  // namespace ruvo
