// The command queue FILE_COMMANDES: words each followed by ":", worked off by the main
// window through the command interpreter.
#pragma once
#include <string>
#include <string_view>

namespace ombrix {

class ServicesFenetre;
struct EtatFenetre;

// Appends word & ":" to the queue of the window whose state `etat` is; runs nothing and
// does not look at what the queue holds.
void ENVOYER_COMMANDE(EtatFenetre& etat, std::string_view mot);

// Drains the queue of `fenetre` (its state `etat`) through its interpreter: each word once,
// in the order of its first occurrence. Afterwards the queue is empty or holds the reply
// "SET+:". While DRAPEAU_CLAVIER is set the words are dropped unexecuted.
void VIDER_FILE_COMMANDES(ServicesFenetre& fenetre, EtatFenetre& etat);

// The queue without any whole entry equal to `mot` (an entry is the text between two
// colons, or from the start): "000" does not touch "OM000:".
std::string retirer_mot(std::string_view file, std::string_view mot);
// True when the queue holds `mot` as a whole entry.
bool contient_mot(std::string_view file, std::string_view mot);

}  // namespace ombrix
