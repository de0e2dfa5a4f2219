#!/usr/bin/env python3
"""RUVO_'s own settings from one start to the next, in a program folder as a fresh build
leaves it: no PILOTES folder, so no suite settings beside which to keep them (run it
through tests/sous_x.py).

    reglages_x.py RUVO LOCALE

The account names a server where nothing listens: the connection fails at once. First
start: no RUVO_USER.SET, the window opens on the "UpDate" tab; the other tab is clicked
and the window moved elsewhere on the screen (as a window manager moves it for the user);
the close box ends the program with status 0, and RUVO_USER.SET is then in the program
folder, its lines the window's new top and left in twips (15 a pixel) and that tab. Second
start: the window opens where it was left, on that tab (the picture of the tabs is the one
the click left, not the first start's). Everything waits on what the program shows: its
windows, their place and pictures, the file written, its end. Prints what it saw; exit 0
when all holds.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import ecran_x  # noqa: E402
from ecran_x import (attendre, est_boite, faute, fermer_fenetre, montree,  # noqa: E402
                     principale_calme, xdo)

ruvo, langue = sys.argv[1:3]
ecran_x.exiger("xdotool")
if not ecran_x.ecran_joignable():
    print("no X display: run the script through tests/sous_x.py")
    sys.exit(1)

DELAI = 120
# The tab strip and the top of its pages (pixels of the window, the design's layout), and
# the first tab's caption on it.
ONGLETS = (170, 8, 990, 120)
PREMIER_ONGLET = (200, 20)
# Where the window is moved (pixels of the screen): within the screen, away from its corner.
AILLEURS = (150, 90)
TWIPS = 15


def place(w):
    """The window's place on the screen, (x, y); None once it is gone."""
    v = dict(l.split("=", 1) for l in xdo("getwindowgeometry", "--shell", str(w)).splitlines()
             if "=" in l)
    try:
        return int(v["X"]), int(v["Y"])
    except (KeyError, ValueError):
        return None


class Ruvo:
    def __init__(self, prog, env):
        self.sortie = tempfile.TemporaryFile()
        self.p = subprocess.Popen([ruvo], env=env, stdin=subprocess.DEVNULL, stdout=self.sortie,
                                  stderr=subprocess.STDOUT)
        self.boites = []

    def regarder(self):
        """One look: answers the RUVO_ boxes up now with Return; the main window or None,
        and whether a box was up."""
        principale, boite = None, False
        for w in xdo("search", "--onlyvisible", "--pid", str(self.p.pid), "--name", "").split():
            nom = xdo("getwindowname", w)
            if nom == "RUVO_" and est_boite(int(w)):
                boite = True
                self.boites.append(nom)
                xdo("windowfocus", "--sync", w, "key", "--clearmodifiers", "Return")
            elif nom.startswith("DIAG"):
                principale = int(w)
        return principale, boite

    def principale(self):
        """The main window once it shows with no box over it, the same over three looks."""
        return principale_calme(self.p, self.regarder, DELAI, 0.3)

    def image(self, w):
        """The tabs' picture once two grabs a little apart agree."""
        avant = None

        def pareille():
            nonlocal avant
            self.regarder()
            x0, y0, x1, y1 = ONGLETS
            g = ecran_x.pixels(w, x0, y0, x1 - x0, y1 - y0)
            ok = g and g == avant
            avant = g
            return g if ok else None

        return attendre(pareille, DELAI, 0.5, tant_que=lambda: montree(w))

    def fermer(self, w):
        fermer_fenetre(w)

        def fini():
            if self.p.poll() is None:
                self.regarder()
            return self.p.poll() is not None

        if attendre(fini, DELAI, 0.2):
            return self.p.returncode
        self.p.kill()
        self.p.wait()
        return None

    def journal(self):
        self.sortie.seek(0)
        return self.sortie.read().decode(errors="replace")[-3000:]


def ecarts(a, b):
    if not a or not b or len(a) != len(b):
        return 1 << 30
    return sum(p != q for la, lb in zip(a, b) for p, q in zip(la, lb))


def demarrer(prog, env, quand):
    """A start of RUVO_ and its main window; the script ends where that window never shows."""
    r = Ruvo(prog, env)
    w = r.principale()
    if not w:
        faute(f"{quand} main window never showed")
        print(r.journal())
        raise SystemExit(1)
    return r, w


racine = tempfile.mkdtemp(prefix="ruvo-reglages-")
try:
    prog, maison, win = (os.path.join(racine, n) for n in ("prog", "maison", "win"))
    for d in (prog, maison, win):
        os.makedirs(d)
    with open(os.path.join(prog, "RUVO_FTP.SET"), "wb") as f:
        f.write(b"host=127.0.0.1\r\nport=1\r\nuser=atelier\r\npassword=x\r\nowner_id=1004\r\n")
    os.chmod(os.path.join(prog, "RUVO_FTP.SET"), 0o600)
    env = dict(os.environ, SUITE_PROGRAM_DIR=prog, SUITE_WINDOWS_DIR=win, HOME=maison,
               XDG_DATA_HOME=os.path.join(maison, "donnees"),
               XDG_CONFIG_HOME=os.path.join(maison, "config"), LC_ALL=langue, LANG=langue)
    env.pop("QT_QPA_PLATFORM", None)
    reglages = os.path.join(prog, "RUVO_USER.SET")
    print(f"{langue}: ruvo in {prog}, holding {sorted(os.listdir(prog))}")

    # ---- 1. the first start, the other tab, the close box -------------------------------------
    r, w = demarrer(prog, env, "the first start's")
    depart = r.image(w)
    xdo("mousemove", "--window", str(w), *map(str, PREMIER_ONGLET), "click", "1")
    clique = attendre(lambda: (lambda g: g if g and g != depart else None)(r.image(w)), DELAI)
    avant = place(w)
    xdo("windowmove", str(w), *map(str, AILLEURS))
    deplacee = attendre(lambda: place(w) == AILLEURS, DELAI, 0.2, tant_que=lambda: montree(w))
    statut = r.fermer(w)
    print(f"first start: boxes {r.boites}; the click on the first tab "
          f"{'changed' if clique else 'DID NOT CHANGE'} the tabs' picture; the window moved "
          f"from {avant} to {AILLEURS if deplacee else 'NOWHERE'}; status {statut}")
    if not clique:
        faute("the click on the first tab changed nothing on the screen")
    if not deplacee or avant == AILLEURS:
        faute(f"the window could not be moved from {avant} to {AILLEURS}")
    if statut != 0:
        faute(f"closing the window ended it with status {statut}")
    if not os.path.isfile(reglages):
        faute(f"no RUVO_USER.SET in the program folder; it holds {sorted(os.listdir(prog))}")
        raise SystemExit(1)
    with open(reglages, "rb") as f:
        lignes = f.read().split(b"\r\n")
    print(f"RUVO_USER.SET: {lignes}")
    if len(lignes) != 4 or lignes[2] != b"1":
        faute(f"RUVO_USER.SET does not hold the first tab on its third line: {lignes}")
    x, y = AILLEURS
    if lignes[:2] != [str(y * TWIPS).encode(), str(x * TWIPS).encode()]:
        faute(f"RUVO_USER.SET does not hold the window's new top and left "
              f"({y * TWIPS}, {x * TWIPS}): {lignes[:2]}")

    # ---- 2. the second start opens on it --------------------------------------------------------
    r, w = demarrer(prog, env, "the second start's")
    vu = r.image(w)
    d_clique, d_depart = ecarts(vu, clique), ecarts(vu, depart)
    ici = place(w)
    print(f"second start: boxes {r.boites}; the window at {ici}; pixels that differ from the "
          f"tabs after the click {d_clique}, from the first start's {d_depart}")
    if not d_clique < d_depart:
        faute("the second start does not open on the tab chosen before")
    if ici != AILLEURS:
        faute(f"the second start does not open where the window was left, {AILLEURS}: {ici}")
    if r.fermer(w) != 0:
        faute("closing the second start did not end it with status 0")
finally:
    shutil.rmtree(racine, ignore_errors=True)

if ecran_x.fautes:
    print(f"{len(ecran_x.fautes)} failed")
    sys.exit(1)
print("all passed")
