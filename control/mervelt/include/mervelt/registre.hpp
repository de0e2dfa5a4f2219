#pragma once
// Settings of the control's dialogs between sessions: named 4-byte integers and 8-byte
// doubles stored as binary values under one registry key, opened afresh for every read
// and write so that no handle is ever held between calls.

#include <cstdint>
#include <string>

#include "mervelt/reglages.hpp"

enum class RacineRegistre { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

class CRegistre {
public:
    CRegistre() = default;
    ~CRegistre();

    // Remembers `chemin` when it can be opened (with `creer`, created); "" clears it.
    bool OuvrirCle(const std::string& chemin, bool creer);
    int32_t LireEntier(const std::string& nom, int32_t defaut);
    double LireReel(const std::string& nom, double defaut);
    bool EcrireEntier(const std::string& nom, int32_t valeur);
    bool EcrireReel(const std::string& nom, double valeur);

    uint32_t m_DerniereErreur = 0;
    RacineRegistre m_Racine = RacineRegistre::HKEY_CURRENT_USER;
    int32_t m_Differe = 1;
    std::string m_Chemin;

private:
    bool Lire(const std::string& nom, void* tampon, size_t taille);
    bool Ecrire(const std::string& nom, const void* donnees, size_t taille);
};

// The dialogs' settings: the key of the local machine, as the vectorisation dialog
// asks for it through its settings interface.
class ReglagesMachine : public MagasinReglages {
public:
    bool OuvrirCle(const std::string& chemin, bool creer) override;
    int32_t LireEntier(const std::string& nom, int32_t defaut) override;
    bool EcrireEntier(const std::string& nom, int32_t valeur) override;

private:
    CRegistre& Registre();
    CRegistre m_Registre;
    bool m_Pret = false;
};
