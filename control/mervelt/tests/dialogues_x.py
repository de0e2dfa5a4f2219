#!/usr/bin/env python3
"""Mervelt's gear and vectorisation dialogs as a user meets them, under an X server of their
own (run through tests/sous_x.py), shown by the small host that loads the server library.

    dialogues_x.py HOTE LOCALE

Gear dialog: the fields that the ratchet choice disables show greyed text, the others
dark text; a click on "A cliquet" swaps them; a click on "Ok" hands the ratchet outline to
the host. Vectorisation dialog: the "Ouvrir" button shows its caption; a click on
"Vectoriser" closes it. Each look waits, two minutes at most, until the dialog shows what
is expected: a loaded machine draws late. Prints what it saw; exit 0 when all holds.
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The suite's X helpers live at the top of the tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests"))
import ecran_x  # noqa: E402
from ecran_x import attendre, est_boite, faute, fautes, montree, xdo  # noqa: E402

hote, langue = sys.argv[1], sys.argv[2]
ecran_x.exiger("xdotool")
DELAI = 120


def le_plus_sombre(w, x, y, larg, haut):
    """The darkest grey level inside a rectangle of the window."""
    image = ecran_x.pixels(w, x, y, larg, haut)
    if not image:
        return None
    return min((r + g + b) // 3 for ligne in image for (r, g, b) in ligne)


def texte(w, rect):
    """'sombre' for dark text, 'grise' for greyed text, 'vide' for no text at all. The rectangle
    is a field's or a button's; its frame is left out."""
    x, y, larg, haut = rect
    n = le_plus_sombre(w, x + 4, y + 4, larg - 8, haut - 8)
    if n is None:
        return "?"
    return "sombre" if n < 90 else "grise" if n < 225 else "vide"


def clic(w, x, y):
    xdo("mousemove", "--window", str(w), str(x), str(y))
    xdo("click", "1")


def lancer(*args):
    dossier = tempfile.mkdtemp(prefix="mervelt-x-")
    env = dict(os.environ, SUITE_PROGRAM_DIR=dossier, LC_ALL=langue, LANG=langue)
    env.pop("QT_QPA_PLATFORM", None)
    p = subprocess.Popen([hote, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True)
    return p, dossier


def fenetre(p, nom):
    """The process's dialog named `nom`, once it shows; None if it never did. A popup (a
    tooltip, a completer's list) is no dialog, whatever its name."""
    def vue():
        for w in xdo("search", "--onlyvisible", "--pid", str(p.pid), "--name", "").split():
            if xdo("getwindowname", w) == nom and est_boite(int(w)):
                return int(w)
        return None
    return attendre(vue, DELAI)


def montre(voir, attendu, w=None):
    """What voir() reads of a window once it reads `attendu`, at the deadline, or once the
    window w (given) has gone."""
    vu = []
    attendre(lambda: vu.append(voir()) or vu[-1] == attendu, DELAI,
             tant_que=w and (lambda: montree(w)))
    return vu[-1]


def fin(p, dossier, methode):
    try:
        sortie, _ = p.communicate(timeout=DELAI)
    except subprocess.TimeoutExpired:
        p.kill()
        sortie, _ = p.communicate()
        faute(f"{methode}: the dialog did not close")
    shutil.rmtree(dossier, ignore_errors=True)
    print(sortie.strip())
    for ligne in sortie.splitlines():
        if ligne.startswith(methode + " = "):
            return int(float(ligne.split("=")[1]))
    faute(f"{methode}: no result")
    return None


# --- the gear dialog: places of its controls in the window, in pixels --------------------------
CLIQUET = (466, 34)                # the "A cliquet" box, in the group at (450, 6)
MODULE = (615, 118, 90, 22)        # a field of the involute gear
CLIQUETS = (615, 70, 90, 22)       # "Nombre de cliquets", a field of the ratchet
OK = (275, 474)

p, dossier = lancer("Engrenage")
w = fenetre(p, "Engrenage")
if not w:
    faute("the gear dialog never showed")
    p.kill()
else:
    champs = lambda: (texte(w, MODULE), texte(w, CLIQUETS))  # noqa: E731
    vu = montre(champs, ("sombre", "grise"), w)
    print(f"{langue}: gear dialog: Module {vu[0]}, Nombre de cliquets {vu[1]}")
    if vu != ("sombre", "grise"):
        faute(f"before the ratchet: Module and Nombre de cliquets show {vu}")
    clic(w, *CLIQUET)
    vu = montre(champs, ("grise", "sombre"), w)
    print(f"{langue}: after 'A cliquet': Module {vu[0]}, Nombre de cliquets {vu[1]}")
    if vu != ("grise", "sombre"):
        faute(f"after 'A cliquet': Module and Nombre de cliquets show {vu}")
    clic(w, *OK)
n = fin(p, dossier, "Engrenage")
if n is not None and n <= 0:
    faute(f"Ok handed no outline to the host ({n} points)")

# --- the vectorisation dialog -------------------------------------------------------------------
OUVRIR = (8, 8, 64, 32)
VECTORISER = (695, 470)

p, dossier = lancer("VectoriserPressePapiers", "0.1", "0.1", "100")
w = fenetre(p, "Vectorisation")
if not w:
    faute("the vectorisation dialog never showed")
    p.kill()
else:
    vu = montre(lambda: texte(w, OUVRIR), "sombre", w)
    print(f"{langue}: vectorisation dialog: the 'Ouvrir' button shows {vu} text")
    if vu != "sombre":
        faute(f"the 'Ouvrir' button shows {vu} text")
    clic(w, *VECTORISER)
n = fin(p, dossier, "VectoriserPressePapiers")
if n is not None and n != 0:
    faute(f"an empty clipboard traced {n} points")

if fautes:
    print(f"{len(fautes)} failed")
    sys.exit(1)
print("passed")
