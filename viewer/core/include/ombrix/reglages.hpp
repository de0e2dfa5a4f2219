// The settings record REGLAGES and its settings file: reading, writing, saving on
// permission, the start-up window placement, and the command interpreter that shows the
// settings dialogs between a backup and a restore.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ombrix/etat_reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {

// Reads the file at `chemin` into the record for `fenetre`: the settings windows' fields
// are its forms; with `ENTETE_SEULE` only line 1. Each of the reading and writing entry
// points below makes one lignes_reglages::FichierReglages for its work.
void LIRE_REGLAGES(ServicesFenetre& fenetre, const std::string& chemin, bool ENTETE_SEULE);
// Writes the record from `fenetre` (the settings windows' fields as its forms hold them, the
// camera as its renderer holds it) to `chemin` through an atomic replace: a failed write
// leaves the file that was there. A file whose mode forbids writing is the user's protection
// and is left as it is, even for a user who could replace it. Returns false when nothing was
// written; `raison` (when given) then says why, in French.
bool ECRIRE_REGLAGES(ServicesFenetre& fenetre, const std::string& chemin,
                     std::string* raison = nullptr);
// Lines written as ECRIRE_REGLAGES writes them, with the same protection.
bool ecrire_lignes_reglages(const std::string& chemin, const std::vector<std::string>& lignes,
                            std::string* raison = nullptr);
// Saves the settings file unless Config.OPT(34) asks for saving on request only.
void ENREGISTRER_SI_PERMIS(ServicesFenetre& fenetre);
// The settings into the driver's parameter file when the stock dialog asks it, then
// into the settings file when allowed.
void ECRIRE_PILOTE_PRM(ServicesFenetre& fenetre);
// Writes the settings file; when it cannot be written the user is told why, once until a
// save succeeds again (the record keeps that it was told).
void enregistrer_reglages(ServicesFenetre& fenetre);
// The same with the record's lines as image_reglages() made them.
void enregistrer_reglages(const std::vector<std::string>& lignes);
// Start-up: the main window's saved state and place, applied when Config.OPT(93) is set.
void LIRE_REGLAGES_CHOISIS(ServicesFenetre& fenetre, const std::string& chemin);
std::string BOOL_TEXTE(bool b);

// The record as the writer writes it from `fenetre`, line 1 first (581 lines, UTF-8).
std::vector<std::string> image_reglages(ServicesFenetre& fenetre);
// Reads an image made by image_reglages() (the in-memory backup), full mode.
void lire_reglages_image(ServicesFenetre& fenetre, const std::vector<std::string>& lignes);
// A first start, with no settings file: the record reads its own image once, so that what is
// in effect is what a save and a read give back, and its file's layout is none yet.
void reglages_de_premier_demarrage(ServicesFenetre& fenetre);
// Takes one line's text into its field as a full read does, without the lines around it
// (tests and tools fill a record from a table of lines this way), for `fenetre`.
void lire_ligne_reglages(ServicesFenetre& fenetre, int numero, const std::string& texte);

// The files the record writes, in the folder where the suite writes (suite::user_path:
// the program folder when the user can write it, else the user's data folder).
std::string chemin_reglages();    // PILOTES\SET\PARLO.SET
std::string chemin_sauvegarde();  // SYSTEM\PARLO.BAK

// The command interpreter: the six words "DESS3D", "RELOAD", "DUPLIC", "JAUGE", "LPT",
// "SET", acting on the window `fenetre`, whose state `etat` is; any other word does nothing.
void EXECUTER_COMMANDE(ServicesFenetre& fenetre, EtatFenetre& etat, const std::string& mot,
                       std::string& reponse, bool& garder);
void GERER_BRUT(ServicesFenetre& fenetre, EtatFenetre& etat);
void REMPLIR_CONFIG(ServicesFenetre& fenetre);
// A first start has no settings file: the machine travels and the manual, homing and
// probing speeds take the settings dialog's design values, as its apply step reads them,
// so that confirming the dialog does not store travels of 0 and speeds at the floor.
void valeurs_machine_de_conception(lignes_reglages::Champs& formes);
// The bounds of the manual, Z "+", probing, homing and contact speeds, as the settings
// dialog's apply step sets them: its "Poursuivre" and a first start's values share them.
void borner_avances();

// The command interpreter a window owns and hands the queue's drain, acting on that window
// `fenetre` and changing its state `etat`, which the window hands it. While one of the interpreter's dialogs is open, words that a second drain
// takes off the queue are put back after the dialog instead of running (a "RELOAD" would
// otherwise save the dialog's unconfirmed edits).
class InterpreteurReglages : public Interpreteur {
public:
    InterpreteurReglages(ServicesFenetre& fenetre, EtatFenetre& etat)
        : fenetre_(fenetre), etat_(etat) {}
    void executer(const std::string& mot, std::string& reponse, bool& garder) override;
    void executer_redessin() override;

private:
    ServicesFenetre& fenetre_;
    EtatFenetre& etat_;
};
// The interpreter as the drain calls it, with that guard.
void executer_commande_gardee(ServicesFenetre& fenetre, EtatFenetre& etat, const std::string& mot,
                              std::string& reponse, bool& garder);

}  // namespace ombrix
