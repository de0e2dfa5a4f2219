#!/usr/bin/env python3
"""Mervelt's gear and vectorisation dialogs and its SVG import's boxes as a user meets them,
under an X server of their own (run through tests/sous_x.py), shown by the small host that
loads the server library.

    dialogues_x.py HOTE LOCALE

Gear dialog: the fields that the ratchet choice disables show greyed text, the others
dark text; a click on "A cliquet" swaps them; a click on "Ok" hands the ratchet outline to
the host. Vectorisation dialog: the "Ouvrir" button shows its caption; a click on
"Vectoriser" closes it. Letters typed in a number box (the gear dialog's module, then
"Appliquer"; the vectorisation dialog's X, then Tab) bring up the same box, "Entrez un
nombre.", which Return closes. SVG import: a drawing left out in whole or in part (a use
bomb, an arc or a view box out of reach) brings up a box that says so; 100,000 squares
placed by uses of uses come in whole without one. Each look waits, two minutes at most,
until the dialog shows what is expected: a loaded machine draws late. Prints what it saw;
exit 0 when all holds.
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


class EcranCourant(ecran_x.EcranX):
    """The display this script runs on ($DISPLAY), for the helpers that read a box's text."""

    def __init__(self):
        super().__init__()
        self.nom = os.environ.get("DISPLAY", "")


def boite(p, sauf=None):
    """The text of the box that process p brings up (a named window other than `sauf`), once
    Return has closed it; None when no box came before p ended."""
    def vue():
        if p.poll() is not None:
            return -1
        for v in xdo("search", "--onlyvisible", "--pid", str(p.pid), "--name", "").split():
            if int(v) != sauf and xdo("getwindowname", v):
                return int(v)
        return None
    b = attendre(vue, DELAI)
    if not b or b == -1:
        return None
    texte = EcranCourant().texte(b).strip()
    xdo("windowfocus", "--sync", str(b))
    xdo("key", "Return")
    if not attendre(lambda: str(b) not in xdo("search", "--onlyvisible", "--pid", str(p.pid),
                                                "--name", "").split(), DELAI):
        faute(f"the box '{texte}' did not close on Return")
    return texte


def lettres_dans(p, w, champ, geste):
    """Types letters into the number box `champ` of dialog window w, then makes the gesture
    that reads it (`geste`: keys, or a point to click). Returns the text of the box that comes
    up, once Return has closed it; None when no box came."""
    x, y, larg, haut = champ
    clic(w, x + larg // 2, y + haut // 2)
    xdo("key", "--clearmodifiers", "ctrl+a")
    xdo("type", "--delay", "50", "abc")
    if isinstance(geste, str):
        xdo("key", "--clearmodifiers", geste)
    else:
        clic(w, *geste)
    return boite(p, w)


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
APPLIQUER = (75, 474)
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
    vu = lettres_dans(p, w, MODULE, APPLIQUER)
    print(f"{langue}: gear dialog, letters in the module: box {vu!r}")
    if vu != "Entrez un nombre.":
        faute(f"letters in the gear dialog's module: box {vu!r}")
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
X = (447, 38, 90, 22)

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
    vu = lettres_dans(p, w, X, "Tab")
    print(f"{langue}: vectorisation dialog, letters in X: box {vu!r}")
    if vu != "Entrez un nombre.":
        faute(f"letters in the vectorisation dialog's X: box {vu!r}")
    clic(w, *VECTORISER)
n = fin(p, dossier, "VectoriserPressePapiers")
if n is not None and n != 0:
    faute(f"an empty clipboard traced {n} points")

# --- the SVG import: a drawing left out, in whole or in part, says so in a box ------------------
def utilisations(niveaux, apres=""):
    """10**niveaux squares placed by `niveaux` levels of ten uses of the level below, then
    `apres`."""
    s = ('<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><defs>'
         '<rect id="n0" width="1" height="1" fill="none" stroke="black"/>')
    for l in range(1, niveaux + 1):
        pas = 2 * 10 ** ((l - 1) // 2)
        s += f'<g id="n{l}">' + "".join(
            f'<use href="#n{l - 1}" {"x" if l % 2 else "y"}="{k * pas}"/>' for k in range(10))
        s += "</g>"
    return s + f'</defs><use href="#n{niveaux}"/>{apres}</svg>'


CARRE = '<rect x="-20" y="-20" width="10" height="10" fill="none" stroke="red"/>'
HORS = "Dessin hors des coordonnées représentables : il n'est pas importé."
# What is imported, the box that says what is not (None: no box), the points the host gets.
IMPORTS = [
    ("100,000 squares", utilisations(5), None, 500_000),
    ("1e8 squares", utilisations(8), "Dessin trop lourd : il n'est pas importé.", 0),
    ("1e8 squares beside a square", utilisations(8, CARRE),
     "Dessin trop lourd : une partie n'est pas importée.", 5),
    ("an arc of radius 1e30 the long way round",
     '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">'
     '<path d="M50 50 A1e30 1e30 0 1 1 60 50" fill="none" stroke="red"/></svg>', HORS, 0),
    ("a view box of 1e-39",
     '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" '
     'viewBox="0 0 1e-39 1e-39"><rect width="1e-39" height="1e-39"/></svg>', HORS, 0),
]
for nom, document, attendu, points in IMPORTS:
    fichier = os.path.join(tempfile.mkdtemp(prefix="mervelt-svg-"), "dessin.svg")
    with open(fichier, "w") as f:
        f.write(document)
    p, dossier = lancer("LireSvg", fichier, "0.1")
    vu = boite(p) if attendu else None
    print(f"{langue}: SVG import of {nom}: box {vu!r}")
    if vu != attendu:
        faute(f"SVG import of {nom}: box {vu!r}, not {attendu!r}")
    n = fin(p, dossier, "LireSvg")
    shutil.rmtree(os.path.dirname(fichier), ignore_errors=True)
    if n is not None and n != points:
        faute(f"SVG import of {nom}: {n} points, not {points}")

if fautes:
    print(f"{len(fautes)} failed")
    sys.exit(1)
print("passed")
