// The server's folder as the window's lists show it: a listing's lines put in the lists,
// the file each item of a server list stands for (its name in the bytes the server listed),
// the folder's exact sizes, and what the next listing shows.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outils.hpp"

namespace suite::forms {
class Form;
class ListBox;
}  // namespace suite::forms

namespace ruvo {

class Controle;

class Listage {
public:
    explicit Listage(Controle& controle) : controle_(controle) {}

    // Empties the lists the listing shows and fills them from its bytes (`lu`: some came),
    // counted. UTF-8 names mean the server takes UTF-8 for the names it has not listed too.
    void montrer(suite::forms::Form& f, const std::string& octets, bool lu, bool expert);
    // The file an item of a server list stands for (LST_DW and LST_DW2 show the folder's,
    // LST_BANK_FTP the bank's); an item the tool did not list is taken as a name of this PC's.
    Entree fichier(const suite::forms::ListBox& l, int index) const;
    // The bank's item of that file goes from its list.
    void retirer_de_la_banque(suite::forms::ListBox& banque, const Entree& fichier);
    // The size the folder's listing gave the file of these bytes, -1 when none.
    int64_t taille(const std::string& brut) const;

    ModeListe MODE_LISTE = ModeListe::Utilisateur;  // what the next listing shows
    int listings_finis = 0;                         // listings shown so far

private:
    const std::vector<Entree>& liste_de(const suite::forms::ListBox& l) const;

    Controle& controle_;
    std::map<std::string, int64_t> tailles_;  // exact sizes of the folder's files, by bytes
    // The files shown in the server lists, item by item: the folder's and the bank's.
    std::vector<Entree> fichiers_, banque_;
};

}  // namespace ruvo
