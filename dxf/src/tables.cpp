/*
 * Reads and writes TABLE objects and their entries, and keeps a drawing's layer and block names.
 * dxfTable::Lire takes the table's own groups up to the first group 0, then reads each entry by
 * the name that follows, with LAYER entries parsed and any other name kept whole, until ENDTAB. On
 * writing, the entry count goes out as group 70 instead of the value that was read. dxfNoms owns
 * the layer definitions and the two name tables; vider_noms must run before AjouterCalque or
 * ChercherBloc, because those use the tables without checking them.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dxf/tables.hpp"

dxfLayerDef* dxfLayerDef::CalqueParDefaut() {
    // Created on first use, thread-safely, and destroyed at process end.
    static dxfLayerDef calque{"0", 0, 7, 0};
    return &calque;
}

// The group 0 carries the entry's kind, and the base class writes the stored records after it.
bool dxfTableEntry::EcrireCommun(dxfWriter& e) const {
    return e.EcrireCodeGroupe(0) && e.EcrireChaine(NomTable()) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- a drawing's names

dxfNoms::~dxfNoms() {
    for (dxfLayerDef* c : Calques) delete c;
    delete TableBlocs;
    delete TableCalques;
}

// The layer definitions are deleted before the table that maps their names is dropped or kept.
void dxfNoms::vider_noms() {
    for (dxfLayerDef* c : Calques) delete c;
    Calques.Vider();
    // Tables still empty (a new drawing) are as good as new ones.
    if (!TableBlocs || !TableBlocs->vide()) {
        delete TableBlocs;
        TableBlocs = new dxfNameTable(17989);
    }
    if (!TableCalques || !TableCalques->vide()) {
        delete TableCalques;
        TableCalques = new dxfNameTable(101);
    }
}

// A name already held returns the existing layer, and the colour passed in is then ignored.
dxfLayerDef* dxfNoms::AjouterCalque(const char* nom, int16_t couleur) {
    void* existant = nullptr;
    if (TableCalques->Chercher(nom, existant)) return static_cast<dxfLayerDef*>(existant);
    auto* calque = new dxfLayerDef;
    // Numbers start at 1 and follow the order of insertion.
    calque->Numero = Calques.Nombre() + 1;
    calque->Couleur = couleur;
    calque->Drapeaux = 0;
    // Nom takes the second member of what Inserer returns, not the caller's string.
    calque->Nom = TableCalques->Inserer(nom, calque).second;
    Calques.Ajouter(calque);
    return calque;
}

dxfBlock* dxfNoms::ChercherBloc(const char* nom) const {
    // The result of Chercher is ignored: whatever it leaves in bloc, which starts as null, is
    // returned.
    void* bloc = nullptr;
    TableBlocs->Chercher(nom, bloc);
    return static_cast<dxfBlock*>(bloc);
}

// ---------------------------------------------------------------- LAYER entries

void dxfLayerTable::FixerNom(const char* nom) {
    // A null name leaves ANom false so Ecrire skips group 2, while an empty name is still written.
    Nom = nom ? nom : "";
    ANom = (nom != nullptr);
}

void dxfLayerTable::FixerCouleur(int16_t couleur) {
    Couleur = couleur;
    // The layer keeps the signed colour, but the definition gets its magnitude capped at 32767.
    // For example, −5 gives 5, and −32768 gives 32768, which is capped to 32767.
    if (Definition)
        Definition->Couleur = static_cast<int16_t>(std::abs(static_cast<int32_t>(couleur)) > 32767
                                                       ? 32767
                                                       : std::abs(static_cast<int32_t>(couleur)));
}

bool dxfLayerTable::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    if (code == 2) {
        // A group 2 without text counts as an empty name, not a missing one.
        FixerNom(v.Chaine ? v.Chaine : "");
        return true;
    }
    if (code == 62) {
        FixerCouleur(v.Entier16);
        return true;
    }
    // Any other code returns false, so the caller handles it.
    return false;
}

bool dxfLayerTable::Ecrire(dxfWriter& e) const {
    // Extended data (1000 and above, from a 1001 application name on) closes an entry for
    // every reader: the name and the colour go before it, the stored records keep their
    // order around them.
    int32_t donnees_etendues = 0;
    // The split is at the first record coded 1000 or above. Any records after it stay after it,
    // even those below 1000.
    while (donnees_etendues < NombreEnregistrements &&
           Enregistrements[donnees_etendues]->CodeGroupe < 1000)
        ++donnees_etendues;
    if (!e.EcrireCodeGroupe(0) || !e.EcrireChaine(NomTable())) return false;
    auto ecrire = [&](int32_t de, int32_t a) {
        for (int32_t i = de; i < a; ++i) {
            if (!DoitEcrireEnregistrement(Enregistrements[i]->CodeGroupe)) continue;
            if (!Enregistrements[i]->Ecrire(e)) return false;
        }
        return true;
    };
    // For example, stored records 70, 6, 1001 and 1000 are written as 70, 6, then 2 and 62, then
    // 1001 and 1000.
    if (!ecrire(0, donnees_etendues)) return false;
    if (ANom && !(e.EcrireCodeGroupe(2) && e.EcrireChaine(Nom.c_str()))) return false;
    // The colour is written even when group 62 was never read.
    if (!e.EcrireCodeGroupe(62) || !e.EcrireEntier16(Couleur)) return false;
    return ecrire(donnees_etendues, NombreEnregistrements);
}

// ---------------------------------------------------------------- tables

dxfTable::dxfTable(const dxfTable& autre)
    : dxfBase(autre),
      Memoire(autre.Memoire),
      NombreMaxEntrees(autre.NombreMaxEntrees),
      Nom(autre.Nom),
      ANom(autre.ANom) {
    Entrees.Reallouer(autre.Entrees.Nombre());
    // Entries and records are copied one by one, and the records go into the same memory pool as
    // the source's.
    for (dxfTableEntry* t : autre.Entrees) Entrees.Ajouter(t->Copier());
    Enregistrements.Reallouer(autre.Enregistrements.Nombre());
    for (dxfRecord* r : autre.Enregistrements) Enregistrements.Ajouter(r->Copier(Memoire));
}

dxfTable::~dxfTable() {
    for (dxfTableEntry* t : Entrees) delete t;
    for (dxfRecord* r : Enregistrements) dxfRecord::Detruire(r, Memoire);
}

void dxfTable::FixerNom(const char* nom) {
    Nom = nom ? nom : "";
    ANom = (nom != nullptr);
}

bool dxfTable::Lire(dxfReader& lecteur) {
    int32_t code;
    for (;;) {
        // Header groups end at the first group 0, whose text the entry loop then reads.
        if (!lecteur.LireCodeGroupe(code)) return false;
        if (code == 0) break;
        if (code == 70) {
            if (!lecteur.LireEntier16(NombreMaxEntrees)) return false;
        } else if (code == 2) {
            const char* s = lecteur.LireChaine();
            if (!s) return false;
            FixerNom(s);
        } else {
            bool lu;
            dxfRecord* r = dxfRecord::LireValeurDe(lecteur, code, Memoire, lu);
            if (!r) return false;
            // The record is listed before its value is checked, so the destructor frees it on
            // failure.
            Enregistrements.Ajouter(r);
            if (!lu) return false;
        }
    }
    // The announced count only sizes the first allocation, and only so far.
    if (NombreMaxEntrees > 0 && Entrees.est_vide())
        Entrees.Reallouer(NombreMaxEntrees < ReserveMax ? NombreMaxEntrees : ReserveMax);
    for (;;) {
        const char* s = lecteur.LireChaine();
        if (!s) return false;
        if (!std::strcmp(s, "ENDTAB")) break;
        if (!*s) return false;  // an entry without a name, as NUL bytes read
        dxfTableEntry* entree;
        if (!std::strcmp(s, "LAYER"))
            entree = dxfdetail::faire<dxfLayerTable>(Memoire);
        else
            entree = dxfdetail::faire<dxfUnknownTable>(Memoire, s);
        // The entry is listed before it is read, so a failing read leaves it to the destructor.
        Entrees.Ajouter(entree);
        if (!entree->Lire(lecteur)) return false;
        // After each entry the next group code must be 0. Its text then names the next entry or is
        // ENDTAB.
        if (!lecteur.LireCodeGroupe(code) || code != 0) return false;
    }
    Entrees.Ajuster();
    Enregistrements.Ajuster();
    return true;
}

bool dxfTable::Ecrire(dxfWriter& e) const {
    // Without a name of its own, the table takes the kind of its first entry, or the empty string
    // if it has none.
    const char* nom = ANom ? Nom.c_str() : (Entrees.Nombre() > 0 ? Entrees[0]->NomTable() : "");
    if (!e.EcrireCodeGroupe(0) || !e.EcrireChaine("TABLE") || !e.EcrireCodeGroupe(2) ||
        !e.EcrireChaine(nom))
        return false;
    for (dxfRecord* r : Enregistrements)
        if (!r->Ecrire(e)) return false;
    int32_t n = Entrees.Nombre();
    // Group 70 counts the entries actually held, capped at 32767. For example, 40000 entries are
    // written as 32767.
    if (!e.EcrireCodeGroupe(70) || !e.EcrireEntier16(static_cast<int16_t>(n > 32767 ? 32767 : n)))
        return false;
    for (dxfTableEntry* t : Entrees)
        if (!t->Ecrire(e)) return false;
    return e.EcrireCodeGroupe(0) && e.EcrireChaine("ENDTAB");
}
