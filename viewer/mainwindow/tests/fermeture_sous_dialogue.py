#!/usr/bin/env python3
"""Ombrix's main window closed while one of its dialogs is up, as a user closes it (run it
through tests/sous_x.py).

    fermeture_sous_dialogue.py OMBRIX SAMPLE LOCALE

For each dialog a user can have up (the settings dialog through F7 with a box ticked in it,
the stock dialog "Jauges" through the context menu, the stock-height box "Pièce brute" of a
G-code program opened through "Ouvrir", the file dialog of "Ouvrir"), two programs start in
a fresh program folder on SAMPLE with the settings file a first start wrote, made old: one is
ended by SIGTERM, as a session's end ends it, the other by its main window's close box, as a
window manager sends it, with the dialog still up. Both must end with status 0 and write the
settings file, and the two files must be the same bytes: what the dialog left unconfirmed is
not kept (the tick of the settings dialog is not in the file). How long each end took is
printed. Everything waits on what the program shows: its windows, its end. Prints what it
saw; exit 0 when all holds.
"""
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# Importing ombrix_x brings the suite's X helpers (ecran_x) within reach.
from ombrix_x import (DELAI, REGLAGES, Lancement, cliquer_dans, conclure, demarrer,  # noqa: E402
                      dossier_programme, fenetres, menu_contextuel, octets, poser_reglages,
                      touche)
import ecran_x  # noqa: E402
from ecran_x import attendre, faute, xdo  # noqa: E402

ombrix, echantillon, langue = sys.argv[1:4]
demarrer(ombrix, langue, "xdotool")

VIEUX = 946684800  # 2000-01-01: a write shows in the file's date
# The settings dialog's "Inverser le zoom roulette" (settings line 334), a tick that changes
# nothing on the screen; the toolbar's "Ouvrir" in the main window.
CASE, LIGNE_CASE = (24, 89), 334
OUVRIR = (48, 20)


def boite(lanc, titre):
    """The window titled `titre`, once it shows painted; None when it never came."""
    fin = time.monotonic() + DELAI
    while time.monotonic() < fin and lanc.p.poll() is None:
        for f in fenetres(lanc.p.pid):
            if f[1] == titre:
                lanc.attendre_peinte(f)
                return f
        time.sleep(0.1)
    return None


def reglages_f7(lanc, _):
    touche(lanc.principale[0], "F7")
    d = lanc.dialogue()
    if d:
        cliquer_dans(d, *CASE)
        lanc.attendre_repos()
    return d


def brut(lanc, _):
    _, _, larg, haut, ox, oy = lanc.principale
    return menu_contextuel(lanc, ox + larg // 2, oy + haut // 2, 2) and lanc.dialogue()


def fichiers(lanc, _):
    cliquer_dans(lanc.principale, *OUVRIR)
    return lanc.dialogue()


def hauteur_du_brut(lanc, iso):
    """The G-code program's path typed in the file dialog; the box that asks its stock's
    height."""
    d = fichiers(lanc, iso)
    if not d:
        return None
    xdo("windowfocus", "--sync", str(d[0]))
    xdo("key", "ctrl+a")
    xdo("type", "--delay", "10", iso)
    xdo("key", "Return")
    return boite(lanc, "Pièce brute")


DIALOGUES = (
    ("F7, a box ticked", reglages_f7),
    ("the stock dialog", brut),
    ("'Pièce brute'", hauteur_du_brut),
    ("the file dialog", fichiers),
)


def finir(lanc, comment):
    """Ends the program one way; (exit status or None when it did not end, seconds taken)."""
    debut = time.monotonic()
    if comment == "SIGTERM":
        lanc.p.send_signal(signal.SIGTERM)
    else:
        ecran_x.fermer_fenetre(lanc.principale[0])
    fini = attendre(lambda: lanc.p.poll() is not None, DELAI, 0.01)
    duree = time.monotonic() - debut
    if fini:
        return lanc.p.returncode, duree
    lanc.p.kill()
    lanc.p.wait()
    return None, duree


racine = tempfile.mkdtemp(prefix="ombrix-fermeture-")
try:
    iso = os.path.join(racine, "poche.iso")
    with open(iso, "w") as f:
        f.write("%\nG21 G17 G90\nT1 M6\nS12000 M3\nG0 X0 Y0 Z5\nG1 Z-1 F300\n"
                "G1 X40\nG1 Y30\nG1 X0\nG1 Y0\nG0 Z5\nM30\n")
    # The settings file a first start writes as it closes: each later start begins with it.
    prog = dossier_programme(racine, "premier")
    lanc = Lancement(prog, [echantillon])
    if not lanc.attendre_principale() or not lanc.fermer():
        print(lanc.journal())
        raise SystemExit(1)
    premier = octets(os.path.join(prog, REGLAGES))
    for quoi, ouvrir in DIALOGUES:
        ecrits = {}
        for comment in ("SIGTERM", "close box"):
            shutil.rmtree(os.path.join(racine, "prog"), ignore_errors=True)
            prog = dossier_programme(racine, "prog")
            chemin = poser_reglages(prog, premier)
            os.utime(chemin, (VIEUX, VIEUX))
            lanc = Lancement(prog, [echantillon])
            if not lanc.attendre_principale():
                print(lanc.journal())
                lanc.p.kill()
                continue
            d = ouvrir(lanc, iso)
            if not d:
                faute(f"{quoi}: the dialog did not come")
                print(lanc.journal())
                lanc.p.kill()
                lanc.p.wait()
                continue
            statut, duree = finir(lanc, comment)
            ecrit = os.stat(chemin).st_mtime != VIEUX
            apres = octets(chemin)
            print(f"{langue}, {quoi} up ({d[1]!r}), {comment}: status {statut} after "
                  f"{duree:.2f} s, PARLO.SET {'written' if ecrit else 'NOT WRITTEN'}")
            if statut is None:
                faute(f"{quoi} up: still running {DELAI} s after {comment}")
                print(lanc.journal())
                continue
            if statut != 0:
                faute(f"{quoi} up: {comment} ended the program with status {statut}")
            if not ecrit:
                faute(f"{quoi} up: {comment} did not write the settings file")
                continue
            ecrits[comment] = apres
            if ouvrir is reglages_f7 and apres.split(b"\r\n")[LIGNE_CASE - 1] == b"-1":
                faute(f"{quoi} up: {comment} kept the tick the dialog left unconfirmed")
        if len(ecrits) == 2:
            a, b = (e.split(b"\r\n") for e in ecrits.values())
            diff = [k + 1 for k in range(max(len(a), len(b)))
                    if k >= len(a) or k >= len(b) or a[k] != b[k]]
            print(f"  SIGTERM against the close box: lines that differ: {diff}")
            if diff:
                faute(f"{quoi} up: the close box wrote other settings than SIGTERM (lines {diff})")
finally:
    shutil.rmtree(racine, ignore_errors=True)

conclure()
