// A listing's lines put in the window's lists, each item keeping the file it stands for.
#include "listage.hpp"

#include <algorithm>
#include <string>

#include "controle.hpp"
#include "suite/forms/form.hpp"
#include "suite/guard.hpp"

using namespace suite::forms;

namespace ruvo {

// Keeps the vectors fichiers_ and banque_ parallel to the list boxes, so item k stands for entry
// k. montrer clears and refills both from a parsed listing, and fichier reads an entry back by
// index. retirer_de_la_banque removes an item from the list and from banque_ together, and taille
// returns the sizes recorded here. Each edit of the window is wrapped in suite::step.
void Listage::montrer(Form& f, const std::string& octets, bool lu, bool expert) {
    suite::step([&] { f.list("LST_DW").clear(); });
    suite::step([&] { f.list("LST_DW2").clear(); });
    fichiers_.clear();
    // Outside Banque mode the bank list and banque_ are kept, so new bank entries are appended
    // after the old ones.
    if (MODE_LISTE == ModeListe::Banque) {
        suite::step([&] { f.list("LST_BANK_FTP").clear(); });
        banque_.clear();
    }
    if (lu) {
        Listing l = analyser_liste(octets, MODE_LISTE, expert);
        // The exact sizes of the shown folder's files, which their downloads must match
        // (an archive of the bank is measured by SIZE).
        if (MODE_LISTE == ModeListe::Utilisateur) tailles_.clear();
        // In other modes, sizes from earlier listings stay, and the same raw name overwrites its
        // own entry.
        for (const Entree& e : l.fichiers) tailles_[e.brut] = e.octets;
        // Only names with a byte of 0x80 or above are checked. Pure ASCII reads the same in UTF-8
        // and in single-byte encodings, so it proves nothing.
        for (const auto* liste : {&l.fichiers, &l.banque})
            for (const Entree& e : *liste)
                if (std::any_of(e.brut.begin(), e.brut.end(),
                                [](char c) { return (unsigned char)c >= 0x80; }) &&
                    est_utf8(e.brut))
                    controle_.noms_utf8_vus();
        suite::step([&] {
            for (const std::string& c : l.clients) f.list("LST_USERS").add_item(c);
        });
        suite::step([&] {
            ListBox& b = f.list("LST_BANK_FTP");
            for (const Entree& e : l.banque) {
                b.add_item(e.nom);
                // The code is attached to the item just added, at index count minus one.
                b.set_item_data(b.list_count() - 1, e.code);
            }
        });
        banque_.insert(banque_.end(), l.banque.begin(), l.banque.end());
        suite::step([&] {
            for (const char* n : {"LST_DW", "LST_DW2"}) {
                ListBox& d = f.list(n);
                for (const Entree& e : l.fichiers) {
                    d.add_item(e.nom);
                    d.set_item_data(d.list_count() - 1, e.code);
                }
            }
        });
        // The move comes after the lists are filled, because the step above still reads
        // l.fichiers.
        fichiers_ = std::move(l.fichiers);
    }
    // Counted even when nothing was read.
    ++listings_finis;
}

const std::vector<Entree>& Listage::liste_de(const ListBox& l) const {
    // Every list other than LST_BANK_FTP reads fichiers_.
    return l.name() == "LST_BANK_FTP" ? banque_ : fichiers_;
}

Entree Listage::fichier(const ListBox& l, int index) const {
    const std::vector<Entree>& entrees = liste_de(l);
    // The stored entry is used only if the index fits both the vector and the list and the item's
    // text still equals its nom.
    if (index >= 0 && std::size_t(index) < entrees.size() && index < l.list_count() &&
        entrees[std::size_t(index)].nom == l.list(index))
        return entrees[std::size_t(index)];
    Entree e;
    // The fallback is rebuilt from the item text: an index out of range gives an empty name, and
    // octets -1 marks the size as unknown.
    e.nom = index >= 0 && index < l.list_count() ? l.list(index) : std::string();
    e.brut = controle_.vers_serveur(e.nom);
    e.octets = -1;
    return e;
}

void Listage::retirer_de_la_banque(ListBox& banque, const Entree& fichier) {
    suite::step([&] {
        for (int k = 0; k < banque.list_count(); ++k) {
            // Matches on the raw server name, and only the first match is removed.
            if (this->fichier(banque, k).brut != fichier.brut) continue;
            // banque_ is erased only when it is still aligned with item k, so the two stay
            // parallel.
            if (std::size_t(k) < banque_.size() && banque_[std::size_t(k)].nom == banque.list(k))
                banque_.erase(banque_.begin() + k);
            banque.remove_item(k);
            break;
        }
    });
}

int64_t Listage::taille(const std::string& brut) const {
    const auto t = tailles_.find(brut);
    // -1 means no size has been recorded for this name.
    return t == tailles_.end() ? -1 : t->second;
}

}  // namespace ruvo
