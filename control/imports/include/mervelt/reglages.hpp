#pragma once
// Where the dialogs keep their settings between sessions: named 32-bit integers under
// one key. The control's registry stand-in will answer this interface; until then the
// process-wide in-memory store below does.

#include <cstdint>
#include <map>
#include <string>

class MagasinReglages {
public:
    virtual ~MagasinReglages() = default;
    // Opens (or with `creer`, creates) the key; false when it cannot be.
    virtual bool OuvrirCle(const std::string& chemin, bool creer) = 0;
    // Reads a value of the open key; `defaut` when there is none.
    virtual int32_t LireEntier(const std::string& nom, int32_t defaut) = 0;
    virtual bool EcrireEntier(const std::string& nom, int32_t valeur) = 0;
};

class MagasinReglagesMemoire : public MagasinReglages {
public:
    bool OuvrirCle(const std::string& chemin, bool creer) override;
    int32_t LireEntier(const std::string& nom, int32_t defaut) override;
    bool EcrireEntier(const std::string& nom, int32_t valeur) override;

    std::map<std::string, std::map<std::string, int32_t>> Cles;

private:
    std::string chemin_;
    bool ouverte_ = false;
};

// The store the dialogs use when none is given: lives as long as the process.
MagasinReglages& reglages_par_defaut();

// The dialogs' key.
inline constexpr const char* kCleReglages = "Software\\Mervelt\\Settings";
