#!/usr/bin/env python3
"""Ombrix's first start as a user meets it, under its own X server (run it through
tests/sous_x.py).

    premier_demarrage.py OMBRIX SAMPLE LOCALE

1. A program folder with no PILOTES/SET/PARLO.SET, SAMPLE on the command line: one box, and
   one only, says that the settings file is missing (its text read off the screen); after
   Return the main window shows the sample job (its caption names it, its 3D view is
   drawn). Closing the window writes the first start's settings file.
2. Started again on that file: no box. F7, then "Poursuivre" touching nothing: the file is
   saved at once, and line by line it holds the first start's values: the same text, or
   for a number box that the dialog fills in its own format the same number (60 for 60,0).
   Line 47, the fast manual feed, is within the maximum speed of line 31. The one value
   that changes is line 294, the Z "+" travel, which "Poursuivre" sets to 0 in floating
   origin without "inv. Z".
Everything waits on what the program shows: its windows, their captions, the file written.
Prints what it saw; exit 0 when all holds.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# Importing ombrix_x brings the suite's X helpers (ecran_x) within reach.
from ombrix_x import (DELAI, REGLAGES, Lancement, conclure, demarrer,  # noqa: E402
                      dossier_programme, fenetres, octets, touche, vue_stable)
from ecran_x import EcranX, attendre, est_boite, faute, fermer_fenetre, montree  # noqa: E402

ombrix, echantillon, langue = sys.argv[1:4]
demarrer(ombrix, langue, "xdotool", "xclip")
JOB = os.path.splitext(os.path.basename(echantillon))[0].upper()
LIGNES_CHANGEES = {294}  # the Z "+" travel: 0 in floating origin without "inv. Z"


class EcranCourant(EcranX):
    """The display the test was started on ($DISPLAY, from sous_x.py), for EcranX's reading
    of a box's text."""

    def __init__(self):
        super().__init__()
        self.nom = os.environ["DISPLAY"]

    def env(self):
        return dict(os.environ)


ecran = EcranCourant()


class Seance(Lancement):
    """One ombrix whose boxes titled "VAKOR" are read, then answered with Return: `textes`
    keeps what each box said, in order, one entry a box however long it stays up."""

    def __init__(self, prog, args):
        super().__init__(prog, args)
        self.textes = []
        self.repondues = {}

    def regarder(self):
        """One look: answers the boxes up now. Returns (main window or None, whether a box
        was up, the other dialogs). Menus, a completer's list and tooltips are none of them."""
        principale, boite, autres = None, False, []
        for f in fenetres(self.p.pid):
            w, nom = f[0], f[1]
            if nom.startswith("Parlo"):
                principale = f
            elif not est_boite(w):
                continue
            elif nom == "VAKOR":
                boite = True
                # A box answered a moment ago may still be going away.
                if time.monotonic() - self.repondues.get(w, -60) < 5:
                    continue
                if w not in self.repondues:
                    self.textes.append(ecran.texte(w).strip())
                self.repondues[w] = time.monotonic()
                touche(w, "Return")
            elif nom:
                autres.append(f)
        return principale, boite, autres

    def attendre_job(self, delai=DELAI):
        """The main window once its caption names the job, with no box over it for three
        looks in a row; None when it never did or the program ended."""
        vues = []

        def pret():
            if self.p.poll() is not None:
                return "fini"
            f, boite, _ = self.regarder()
            vues.append(f[0] if f and JOB in f[1] and not boite else None)
            return f if vues[-1] and vues[-3:] == [vues[-1]] * 3 else None

        f = attendre(pret, delai, 0.5)
        self.principale = None if f in (None, "fini") else f
        return self.principale

    def dialogue(self, delai=DELAI):
        def vu():
            _, _, autres = self.regarder()
            return autres[0] if autres else None

        return attendre(vu, delai)

    def fermer(self, delai=DELAI):
        """Closes the main window as a window manager would, answering the boxes that come;
        the exit status, or None when it had to be killed."""
        fermer_fenetre(self.principale[0])

        def fini():
            if self.p.poll() is None:
                self.regarder()
            return self.p.poll() is not None

        if attendre(fini, delai, 0.3):
            return self.p.returncode
        self.p.kill()
        self.p.wait()
        return None


def lignes(chemin):
    return octets(chemin).split(b"\r\n")[:-1]


def nombre(ligne):
    """The number a line holds (either decimal separator), or None for any other text."""
    t = ligne.strip()
    if not t or t.strip(b"-0123456789.,"):
        return None
    try:
        return float(t.replace(b",", b"."))
    except ValueError:
        return None


racine = tempfile.mkdtemp(prefix="ombrix-premier-")
try:
    prog = dossier_programme(racine, "neuf")
    chemin = os.path.join(prog, REGLAGES)
    print(f"{langue}: ombrix {echantillon} in {prog} (no {REGLAGES})")

    # ---- 1. the first start ----------------------------------------------------------------
    s = Seance(prog, [echantillon])
    f = s.attendre_job()
    print(f"boxes: {s.textes}")
    if not f:
        faute(f"the main window never showed the job {JOB}")
        print(s.journal())
    else:
        w, nom, larg, haut, *_ = f
        print(f"main window '{nom}' {larg}x{haut}")
        zone = (10, 50, larg - 10, haut - 10)  # the 3D view, below the tool strip
        assez = (zone[2] - zone[0]) * (zone[3] - zone[1]) // 20
        _, vu, _ = vue_stable(s, zone, lambda z, _: z[0] >= assez)
        n = vu[0] if vu else 0
        print(f"3D view: {n} pixels drawn")
        if n < assez:
            faute("the 3D view shows no job (background only)")
    attendu = "Fichier de réglages introuvable"
    if len(s.textes) != 1:
        faute(f"a first start showed {len(s.textes)} boxes, not one")
    # The selection holds the box's first line: the message and the file's path.
    if not s.textes or not s.textes[0].startswith(attendu) or chemin not in s.textes[0]:
        faute(f"the first box does not say that {chemin} is missing: {s.textes[:1]}")
    if f:
        statut = s.fermer()
        print(f"closed: status {statut}, boxes {len(s.textes)}")
        if statut != 0:
            faute(f"closing ended it with status {statut}")
    if not os.path.exists(chemin):
        faute("the first start wrote no settings file")
        raise SystemExit(1)
    premier = lignes(chemin)
    print(f"first start's PARLO.SET: {len(premier)} lines, line 31 {premier[30]!r}, "
          f"line 47 {premier[46]!r}, line 294 {premier[293]!r}")
    if len(premier) != 581:
        faute(f"the first start's PARLO.SET has {len(premier)} lines")
    elif not (nombre(premier[46]) or 0) <= (nombre(premier[30]) or 0):
        faute("the first start's fast manual feed (line 47) passes the maximum speed (line 31)")

    # ---- 2. F7, then "Poursuivre" touching nothing ------------------------------------------
    os.utime(chemin, (946684800, 946684800))  # 2000-01-01: a save shows in the date
    s = Seance(prog, [echantillon])
    f = s.attendre_job()
    if not f:
        faute("the second start's main window never showed the job")
        print(s.journal())
        raise SystemExit(1)
    if s.textes:
        faute(f"a start on the first start's settings showed boxes: {s.textes}")
    touche(f[0], "F7")
    d = s.dialogue()
    if not d:
        faute("F7 opened no settings dialog")
    else:
        print(f"F7: '{d[1]}' {d[2]}x{d[3]}")
        # "&Poursuivre": its access key, as a user's Alt+P.
        touche(d[0], "alt+p")
        ferme = attendre(lambda: not montree(d[0]), DELAI)
        sauve = attendre(lambda: os.stat(chemin).st_mtime > 946684800, DELAI)
        print(f"'Poursuivre': dialog {'closed' if ferme else 'STILL OPEN'}, PARLO.SET "
              f"{'saved' if sauve else 'NOT SAVED'}, boxes {s.textes}")
        if not ferme:
            faute("'Poursuivre' left the settings dialog open")
        if not sauve:
            faute("'Poursuivre' did not save the settings file")
        else:
            apres = lignes(chemin)
            diff = [k + 1 for k in range(max(len(premier), len(apres)))
                    if k >= len(premier) or k >= len(apres) or premier[k] != apres[k]]
            valeurs = []
            for k in diff:
                a = premier[k - 1] if k <= len(premier) else None
                b = apres[k - 1] if k <= len(apres) else None
                meme = a is not None and b is not None and nombre(a) is not None \
                    and nombre(a) == nombre(b)
                print(f"  line {k}: {a!r} -> {b!r}{' (same number)' if meme else ''}")
                if not meme:
                    valeurs.append(k)
            if len(apres) != 581:
                faute(f"the saved PARLO.SET has {len(apres)} lines")
            if set(valeurs) - LIGNES_CHANGEES:
                faute(f"'Poursuivre' touching nothing changed the values of lines "
                      f"{sorted(set(valeurs) - LIGNES_CHANGEES)}")
            elif len(apres) >= 294 and apres[293].strip() != b"0":
                faute(f"line 294 after 'Poursuivre' is {apres[293]!r}, not 0")
        if s.textes:
            faute(f"'Poursuivre' brought boxes: {s.textes}")
    statut = s.fermer()
    if statut != 0:
        faute(f"closing the second start ended it with status {statut}")
finally:
    shutil.rmtree(racine, ignore_errors=True)

conclure()
