#!/usr/bin/env python3
"""Ombrix at the end of a desktop session, as a user meets it (run it through
tests/sous_x.py).

    fin_de_session.py OMBRIX SAMPLE LOCALE

Twice in one program folder, after a first start that wrote its settings file: SAMPLE on
the command line, a box ticked in the settings dialog (F7) and confirmed with "Poursuivre"
(which saves the file), then the stock's length typed in the stock dialog and confirmed
with "Poursuivre": the view is fitted to the new stock, which the settings keep (the
camera's target and distance) and which only the end writes. The settings file is then
made old, so that only the end can write it. Once the program ends by SIGTERM, as a
session's end or a shutdown ends it; once its window is closed as a window manager closes
it. Both ends leave a settings file that holds the tick and the view of the new stock, and
the two files are the same bytes. Everything waits on what the program shows: its windows,
the files written, its end. Prints what it saw; exit 0 when all holds.
"""
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# Importing ombrix_x brings the suite's X helpers (ecran_x) within reach.
from ombrix_x import (DELAI, REGLAGES, Lancement, cliquer_dans, conclure, demarrer,  # noqa: E402
                      dossier_programme, menu_contextuel, octets)
import ecran_x  # noqa: E402
from ecran_x import attendre, faute, xdo  # noqa: E402

ombrix, echantillon, langue = sys.argv[1:4]
demarrer(ombrix, langue, "xdotool")

VIEUX = 946684800  # 2000-01-01: a write shows in the file's date
# The settings dialog: "Inverser le zoom roulette", a tick of its "Options" frame that
# changes nothing on the screen (settings line 334). The stock dialog: the length of the
# stock (its X), and "Poursuivre". A stock 150 long puts the camera's target at X 75
# (settings line 25) and moves it back (its distance, line 181).
CASE, LIGNE_CASE = (24, 89), 334
BOITE_X, POURSUIVRE_BRUT = (301, 143), (263, 452)
LIGNE_PAN_X, LIGNE_DISTANCE = 25, 181


def lignes(chemin):
    return octets(chemin).split(b"\r\n")


def appliquer(lanc):
    """The tick, then the stock's length, each confirmed; False when a dialog did not come."""
    w, _, larg, haut, ox, oy = lanc.principale
    xdo("key", "--window", str(w), "F7")
    d = lanc.dialogue()
    if not d:
        faute("F7 opened no settings dialog")
        return False
    cliquer_dans(d, *CASE)
    lanc.attendre_repos()
    xdo("key", "--window", str(d[0]), "alt+p")  # "&Poursuivre"
    if not lanc.attendre_fermeture(d[0]):
        faute("'Poursuivre' left the settings dialog open")
        return False
    lanc.attendre_repos()
    d = menu_contextuel(lanc, ox + larg // 2, oy + haut // 2, 2) and lanc.dialogue()
    if not d:
        faute("the context menu opened no stock dialog")
        return False
    cliquer_dans(d, *BOITE_X)
    xdo("key", "ctrl+a")
    xdo("type", "150")
    lanc.attendre_repos()
    cliquer_dans(d, *POURSUIVRE_BRUT)
    if not lanc.attendre_fermeture(d[0]):
        faute("'Poursuivre' left the stock dialog open")
        return False
    return lanc.attendre_repos()


def fin(lanc, comment):
    """Ends the program one way; its exit status, or None when it did not end."""
    if comment == "SIGTERM":
        lanc.p.send_signal(signal.SIGTERM)
    else:
        ecran_x.fermer_fenetre(lanc.principale[0])
    if attendre(lambda: lanc.p.poll() is not None, DELAI, 0.2):
        return lanc.p.returncode
    lanc.p.kill()
    lanc.p.wait()
    return None


racine = tempfile.mkdtemp(prefix="ombrix-session-")
try:
    fichiers = {}
    for comment in ("SIGTERM", "fermeture"):
        shutil.rmtree(os.path.join(racine, "prog"), ignore_errors=True)
        prog = dossier_programme(racine, "prog")
        chemin = os.path.join(prog, REGLAGES)
        # The first start writes the settings file as it closes; its file is the one the
        # applied values must replace.
        lanc = Lancement(prog, [echantillon])
        if not lanc.attendre_principale():
            print(lanc.journal())
            raise SystemExit(1)
        lanc.fermer()
        premier = lignes(chemin)
        lanc = Lancement(prog, [echantillon])
        if not lanc.attendre_principale() or not appliquer(lanc):
            print(lanc.journal())
            lanc.p.kill()
            continue
        applique = lignes(chemin)
        os.utime(chemin, (VIEUX, VIEUX))
        statut = fin(lanc, comment)
        ecrit = os.stat(chemin).st_mtime != VIEUX
        apres = lignes(chemin)
        print(f"{langue}, {comment}: status {statut}, PARLO.SET "
              f"{'written' if ecrit else 'NOT WRITTEN'}, {len(apres) - 1} lines")
        for n in (LIGNE_CASE, LIGNE_PAN_X, LIGNE_DISTANCE):
            print(f"  line {n}: first start {premier[n - 1]!r}, once applied {applique[n - 1]!r}, "
                  f"at the end {apres[n - 1]!r}")
        if statut != 0:
            faute(f"{comment} ended the program with status {statut}")
        if not ecrit:
            faute(f"{comment}: the settings file was not written at the end")
        if apres[LIGNE_CASE - 1] != b"-1" or premier[LIGNE_CASE - 1] == b"-1":
            faute(f"{comment}: the tick is not in the settings file")
        if apres[LIGNE_PAN_X - 1].strip() != b"75" or \
                apres[LIGNE_DISTANCE - 1] == premier[LIGNE_DISTANCE - 1]:
            faute(f"{comment}: the view of the new stock is not in the settings file")
        fichiers[comment] = octets(chemin)
    if len(fichiers) == 2:
        a, b = (f.split(b"\r\n") for f in fichiers.values())
        diff = [k + 1 for k in range(max(len(a), len(b)))
                if k >= len(a) or k >= len(b) or a[k] != b[k]]
        print(f"SIGTERM against closing the window: {len(fichiers['SIGTERM'])} and "
              f"{len(fichiers['fermeture'])} bytes, lines that differ: {diff}")
        if fichiers["SIGTERM"] != fichiers["fermeture"]:
            faute("SIGTERM wrote other bytes than closing the window")
finally:
    shutil.rmtree(racine, ignore_errors=True)

conclure()
