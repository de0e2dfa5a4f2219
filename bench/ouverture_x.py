#!/usr/bin/env python3
"""Opening a program in the real ombrix as a user does, timed (run it through
tests/sous_x.py).

    ouverture_x.py OMBRIX SAMPLE PROGRAM [LOCALE] [SHOT.png]

The program starts in a fresh program folder on SAMPLE; its toolbar's "Ouvrir" is clicked,
PROGRAM's path typed in the file dialog and Return pressed, the stock-height box answered
with Return, all with real X events and the pointer left still. Prints the wall time from
that Return to the new job drawn in 3D: the first grab (a fraction of a second apart) of
the picture that then stays for 2 s, with the status and the gauge gone from the toolbar.
With SHOT.png, the drawn window is saved there.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ici = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ici, "..", "viewer", "mainwindow", "tests"))
sys.path.insert(0, os.path.join(ici, "..", "tests"))
import ecran_x  # noqa: E402
from ecran_x import xdo  # noqa: E402
from ombrix_x import (Lancement, cliquer_dans, config, dossier_programme, fenetres,  # noqa: E402
                      pixels, signature, touche, vue_stable)


def cyan(image):
    """The share of the 3D view's cyan stock, on every fourth pixel of every fourth row."""
    n = vus = 0
    for ligne in image[::4]:
        for r, g, b in ligne[10:-10:4]:
            vus += 1
            n += b > 150 and g > 150 and r < 100
    return n / max(vus, 1)


if len(sys.argv) < 4:
    sys.exit(__doc__)
config.ombrix, echantillon, programme = sys.argv[1:4]
config.langue = sys.argv[4] if len(sys.argv) > 4 else "C.UTF-8"
cliche = sys.argv[5] if len(sys.argv) > 5 else None
programme = os.path.abspath(programme)
ecran_x.exiger("xdotool")
if not ecran_x.ecran_joignable():
    sys.exit("no X display: run it through tests/sous_x.py")

racine = tempfile.mkdtemp(prefix="ombrix-ouverture-")
lanc = None
try:
    lanc = Lancement(dossier_programme(racine, "ouverture"), [echantillon])
    if not lanc.attendre_principale():
        sys.exit("the main window did not come up")
    w, _, larg, haut, _, _ = lanc.principale
    vue_stable(lanc, (10, 50, larg - 10, haut - 10), mesure=signature)
    avant = pixels(w, larg, haut)
    cliquer_dans(lanc.principale, 48, 20)  # "Ouvrir"
    d = lanc.dialogue(10)
    if not d:
        sys.exit("'Ouvrir' opened no file dialog")
    xdo("windowfocus", "--sync", str(d[0]))
    xdo("key", "ctrl+a")
    xdo("type", "--delay", "10", programme)
    xdo("key", "Return")
    debut = time.monotonic()
    # The job is drawn when the view takes its last look: the first grab of a picture that
    # differs from the sample's and then stays the same for 2 s with the status and the
    # progress gauge gone from the toolbar (the old job can show again meanwhile, reframed).
    def barre(image):
        return [ligne[500:] for ligne in image[:45]]

    dessine, grabs, derniere, depuis = None, 0, None, None
    while time.monotonic() - debut < 120 and dessine is None:
        time.sleep(0.05)
        boites = [f for f in fenetres(lanc.p.pid) if f[1] in ("Pièce brute", "VAKOR", "ombrix")]
        for f in boites:
            touche(f[0], "Return")
        if boites or os.path.basename(programme) not in lanc.nom():
            derniere = None
            continue
        quand = time.monotonic() - debut
        image = pixels(w, larg, haut)
        grabs += 1
        vue = image[50:-10]
        if vue != derniere:
            derniere, depuis = vue, quand
        elif (quand - depuis >= 2 and vue != avant[50:-10] and barre(image) == barre(avant)
              and cyan(vue) >= 0.02):
            dessine = depuis
    if dessine is None:
        print(f"{os.path.basename(programme)}: NOT drawn within 120 s")
        sys.exit(1)
    if cliche:
        subprocess.run(["import", "-window", str(w), cliche], check=False)
    print(f"{os.path.basename(programme)} ({config.langue}): drawn {dessine:.1f} s after the "
          f"choice; {grabs} grabs meanwhile")
    lanc.fermer()
finally:
    if lanc and lanc.p.poll() is None:
        lanc.p.kill()
    shutil.rmtree(racine, ignore_errors=True)
