#!/usr/bin/env python3
"""The real ombrix as a user meets it, under its own X server (run it through
tests/sous_x.py).

    bout_en_bout.py OMBRIX SAMPLE OTHER_UPA LOCALE [vue|reglages]

"vue" runs the first part, "reglages" the others, side by side in two runs (both by
default). Each run starts the program in a fresh program folder (the SYSTEM folder of the build) in
LOCALE, answers the message boxes of a first start with Return, and acts on it with real
X events (xdotool for keys, buttons and the wheel; an XDND source of our own for a drop):

1. SAMPLE is drawn in 3D; the wheel zooms the 3D view and a 2D view in the expected
   direction; a middle-button drag leaves the view panned; OTHER_UPA dropped on the 3D
   view is opened (caption and drawing change); F7 opens the settings dialog, Escape
   closes it; closing the window writes PILOTES/SET/PARLO.SET (581 lines).
2. The context menu opens the stock and the port dialogs; "Annuler" in both, on a first
   start, leaves the settings file as a first start without them writes it, byte for
   byte; "Poursuivre" in the stock dialog saves it at once.
3. A PARLO.SET of mode 0444: the file stays byte for byte and the user is told (a box
   titled "VAKOR"). A read-only settings folder holding a PARLO.SET the user may write:
   the file is replaced in place, whole, and nothing is said.
4. A read-only program folder (an installed suite): the settings land in the user's
   $XDG_DATA_HOME/cnc-suite and the program folder is left as it was.
Runs that need a user who cannot write (root writes anything) run the program as uid
65534. After each gesture the view is read once it shows a change, with the program at
rest. Prints what it saw; exit 0 when all holds.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdnd  # noqa: E402
# Importing ombrix_x brings the suite's X helpers (ecran_x) within reach.
from ombrix_x import (DELAI, REGLAGES, Lancement, cliquer_dans, conclure, demarrer,  # noqa: E402
                      dossier_programme, effacer, menu_contextuel, molette, octets, poser_reglages,
                      teintes, touche, vue_stable)
from ecran_x import attendre, faute, fautes, xdo  # noqa: E402

ombrix, echantillon, autre_upa, langue = sys.argv[1:5]
parties = sys.argv[5:6] or ["vue", "reglages"]
demarrer(ombrix, langue, "xdotool")


def lire(lanc, zone, voulu=None, fond_au_coin=False):
    """The drawn part of a box of the main window (zone_dessinee) once the program rests and
    it holds voulu(drawn part), and the grab; what it then shows at the deadline."""
    _, z, g = vue_stable(lanc, zone, voulu and (lambda z, _: voulu(z)), fond_au_coin)
    return z or (0, 0, 0, 0, 0, 0), g


racine = tempfile.mkdtemp(prefix="ombrix-bout-")
try:
    if "vue" in parties:
        # ---- 1. the view under the pointer --------------------------------------------------
        prog = dossier_programme(racine, "vue")
        print(f"{langue}: ombrix {echantillon} in {prog}")
        lanc = Lancement(prog, [echantillon])
        principale = lanc.attendre_principale()
        if principale:
            w, nom, larg, haut, ox, oy = principale
            print(f"main window '{nom}' {larg}x{haut} at {ox},{oy}")
            if "PIECE" not in nom:
                faute(f"the caption names no job: '{nom}'")
            zone = (10, 50, larg - 10, haut - 10)  # the 3D view, below the tool strip
            total = (zone[2] - zone[0]) * (zone[3] - zone[1])
            (n, *_), image = lire(lanc, zone, lambda z: z[0] >= total // 20)
            nettes = teintes(image, zone) if image else {}
            print(f"view: {n} of {total} pixels drawn, hues (degrees: pixels) {nettes}")
            if n < total // 20:
                faute("the 3D view shows no job (background only)")
            elif len(nettes) < 2:
                faute("the 3D view shows one colour only (the stock and the paths have their own)")

            # The wheel over the 3D view: away from the user the eye comes closer.
            cx, cy = ox + larg // 2, oy + haut // 2
            avant, _ = lire(lanc, zone)
            molette(cx, cy, 4, 3, 0.4)
            proche, _ = lire(lanc, zone, lambda z: z != avant)
            molette(cx, cy, 5, 6, 0.4)
            loin, _ = lire(lanc, zone, lambda z: z != proche)
            print(f"3D wheel: drawn {avant[0]} -> up {proche[0]} -> down {loin[0]}")
            if not (proche[0] > avant[0] > loin[0]):
                faute("the wheel over the 3D view does not zoom in (up) and out (down)")

            # A middle drag pans, and the view stays where the drag left it.
            avant = loin
            xdo("mousemove", str(cx - 100), str(cy))
            xdo("mousedown", "2")
            for k in range(1, 11):
                xdo("mousemove", str(cx - 100 + 12 * k), str(cy))
                time.sleep(0.05)
            xdo("mouseup", "2")
            apres, _ = lire(lanc, zone, lambda z: z != avant)
            print(f"middle drag of 120 px: drawn part's mean x {avant[5]:.0f} -> {apres[5]:.0f}")
            if abs(apres[5] - avant[5]) < 20:
                faute("a middle-button drag does not leave the view panned")

            # A UPA file dropped on the 3D view is opened.
            avant_nom = lanc.nom()
            avant = apres
            accepte, termine = xdnd.deposer(w, cx, cy, [autre_upa], DELAI)
            print(f"drop of {os.path.basename(autre_upa)}: accepted {accepte}, finished {termine}")
            if not accepte or not termine:
                faute("the 3D view refuses a dropped UPA file")
            # The pointer held still: the drop alone opens and draws it.
            attendre(lambda: lanc.nom() != avant_nom, DELAI)
            apres, _ = lire(lanc, zone, lambda z: z != avant)
            print(f"caption '{avant_nom}' -> '{lanc.nom()}', drawn {avant[0]} -> {apres[0]}")
            if lanc.nom() == avant_nom:
                faute("the dropped file's name never reached the caption")
            if apres == avant:
                faute("the view still shows the job from before the drop")

            # Alt+2: the plan views (the lower one, simi(0), is the view from above); the wheel
            # over it, on the middle of the part: away from the user zooms out.
            bas = (10, 50 + (haut - 50) // 4, larg - 10, haut - 20)
            en_3d, _ = lire(lanc, bas, fond_au_coin=True)
            touche(w, "alt+2")
            avant, _ = lire(lanc, bas, lambda z: z != en_3d, fond_au_coin=True)
            largeur = lambda z: z[3] - z[1]
            mx, my = ox + (avant[1] + avant[3]) // 2, oy + (avant[2] + avant[4]) // 2
            molette(mx, my, 4, 1, 1.0)
            reduit, _ = lire(lanc, bas, lambda z: z != avant, fond_au_coin=True)
            molette(mx, my, 5, 1, 1.0)
            agrandi, _ = lire(lanc, bas, lambda z: z != reduit, fond_au_coin=True)
            print(f"2D wheel: part {largeur(avant)} px wide -> up {largeur(reduit)} -> down "
                  f"{largeur(agrandi)}")
            if not (largeur(reduit) < 0.75 * largeur(avant)
                    and largeur(agrandi) > 1.3 * largeur(reduit)):
                faute("the wheel over the plan view does not zoom out (up) and in (down)")

            # F7: the settings dialog; Escape closes it.
            touche(w, "F7")
            dialogue = lanc.dialogue()
            if not dialogue:
                faute("F7 opened no settings dialog")
            else:
                print(f"F7: '{dialogue[1]}' {dialogue[2]}x{dialogue[3]}")
                touche(dialogue[0], "Escape")
                if not lanc.attendre_fermeture(dialogue[0]):
                    faute("Escape left the settings dialog open")

            lanc.fermer()
            chemin = os.path.join(prog, REGLAGES)
            if not os.path.exists(chemin):
                faute("closing wrote no PILOTES/SET/PARLO.SET")
            else:
                n = len(octets(chemin).split(b"\r\n")) - 1
                print(f"PARLO.SET: {n} lines")
                if n != 581:
                    faute(f"PARLO.SET has {n} lines")
        if fautes:
            print(lanc.journal())

    if "reglages" in parties:
        # ---- 2. the stock and port dialogs from the context menu -----------------------------
        def premier_demarrage(nom, avec_dialogues):
            prog = dossier_programme(racine, nom)
            lanc = Lancement(prog, [echantillon])
            if not lanc.attendre_principale():
                return prog, None
            w, _, larg, haut, ox, oy = lanc.principale
            if avec_dialogues:
                for montees, titre in ((2, "stock"), (1, "port")):
                    if not menu_contextuel(lanc, ox + larg // 2, oy + haut // 2, montees):
                        continue
                    d = lanc.dialogue()
                    if not d:
                        faute(f"the context menu opened no {titre} dialog")
                        continue
                    print(f"context menu: {titre} dialog '{d[1]}' {d[2]}x{d[3]}")
                    cliquer_dans(d, 371 if titre == "stock" else 622,
                                 452 if titre == "stock" else 495)
                    if not lanc.attendre_fermeture(d[0]):
                        faute(f"'Annuler' left the {titre} dialog open")
            lanc.fermer()
            return prog, lanc

        prog_a, _ = premier_demarrage("annule", True)
        prog_b, _ = premier_demarrage("simple", False)
        a, b = os.path.join(prog_a, REGLAGES), os.path.join(prog_b, REGLAGES)
        if os.path.exists(a) and os.path.exists(b):
            la, lb = octets(a).split(b"\r\n"), octets(b).split(b"\r\n")
            diff = [k + 1 for k in range(max(len(la), len(lb)))
                    if k >= len(la) or k >= len(lb) or la[k] != lb[k]]
            print(f"first start, both dialogs cancelled vs none: {len(diff)} lines differ "
                  f"{diff[:10]}")
            if diff:
                faute("cancelled dialogs on a first start changed the settings file")

        # "Poursuivre" in the stock dialog saves at once.
        lanc = Lancement(prog_b, [echantillon])
        if lanc.attendre_principale():
            w, _, larg, haut, ox, oy = lanc.principale
            avant = octets(b)
            d = menu_contextuel(lanc, ox + larg // 2, oy + haut // 2, 2) and lanc.dialogue()
            if not d:
                faute("the context menu opened no stock dialog")
            else:
                # The vice width ("Largeur de l'étau", a setting of the file), then OK.
                cliquer_dans(d, 300, 119)
                xdo("key", "ctrl+a")
                xdo("type", "37")
                lanc.attendre_repos()
                cliquer_dans(d, 263, 452)
                lanc.attendre_fermeture(d[0])
                attendre(lambda: octets(b) != avant, DELAI)
                apres = octets(b)
                print("stock dialog confirmed: PARLO.SET "
                      f"{'changed' if apres != avant else 'unchanged'}")
                if apres == avant:
                    faute("'Poursuivre' in the stock dialog did not save the settings")
                elif not [l for l in set(apres.split(b"\r\n")) - set(avant.split(b"\r\n"))
                          if b"37" in l]:
                    faute("the vice width typed is not in the saved settings")
            lanc.fermer()

        # ---- 3. settings the user protected or cannot write -----------------------------------
        modele = octets(b)
        nobody = 65534
        xauth = os.environ.get("XAUTHORITY")
        env_nobody = {}
        if xauth and os.path.exists(xauth):
            copie = os.path.join(racine, "xauth")
            shutil.copy(xauth, copie)
            os.chmod(copie, 0o644)
            env_nobody["XAUTHORITY"] = copie
        maison = os.path.join(racine, "maison")
        os.makedirs(maison)
        os.chown(maison, nobody, nobody)
        env_nobody.update(HOME=maison, XDG_DATA_HOME=os.path.join(maison, "donnees"),
                          XDG_CONFIG_HOME=os.path.join(maison, "config"), XDG_RUNTIME_DIR=maison,
                          XDG_CACHE_HOME=os.path.join(maison, "cache"))
        os.chmod(racine, 0o755)

        def a_la_personne(chemin):
            for dossier, sous, fichiers in os.walk(chemin):
                os.chown(dossier, nobody, nobody)
                for f in fichiers:
                    os.chown(os.path.join(dossier, f), nobody, nobody)

        # A file marked read-only stays as it is and the user is told once; a read-only folder
        # whose file the user may write gets the file replaced in place, with no message.
        cas = []
        p = dossier_programme(racine, "lecture_seule")
        poser_reglages(p, modele)
        os.chmod(os.path.join(p, REGLAGES), 0o444)
        cas.append(("a PARLO.SET of mode 0444", p, None, False))
        if os.geteuid() == 0:
            p = dossier_programme(racine, "dossier_seul")
            poser_reglages(p, modele)
            a_la_personne(p)
            os.chmod(os.path.join(p, "PILOTES", "SET"), 0o555)
            cas.append(("a read-only settings folder", p, nobody, True))
        for quoi, p, qui, ecrit in cas:
            chemin = os.path.join(p, REGLAGES)
            os.utime(chemin, (946684800, 946684800))  # 2000-01-01: a rewrite shows in the date
            lanc = Lancement(p, [echantillon], qui, env_nobody if qui else None)
            if lanc.attendre_principale():
                lanc.fermer()
                dit = len(lanc.boites)
                reecrit = os.stat(chemin).st_mtime > 946684800
                lignes = len(octets(chemin).split(b"\r\n")) - 1
                autres = sorted(set(os.listdir(os.path.dirname(chemin))) - {"PARLO.SET"})
                print(f"{quoi}: file {'rewritten' if reecrit else 'kept'} ({lignes} lines), "
                      f"{dit} box(es) shown, other files {autres}")
                if ecrit:
                    if not reecrit or lignes != 581 or dit != 0 or autres:
                        faute(f"{quoi}: the writable file was not replaced whole in place, "
                              "silently")
                else:
                    if octets(chemin) != modele:
                        faute(f"{quoi} was replaced")
                    if dit != 1:
                        faute(f"{quoi}: the user was told {dit} times that the settings were "
                              "not saved")
            else:
                print(lanc.journal())

        # ---- 4. an installed, read-only program folder ---------------------------------------
        if os.geteuid() == 0:
            p = dossier_programme(racine, "installe")
            poser_reglages(p, modele)
            for dossier, sous, fichiers in os.walk(p):
                os.chmod(dossier, 0o555)
            lanc = Lancement(p, [echantillon], nobody, env_nobody)
            if lanc.attendre_principale():
                lanc.fermer()
                mien = os.path.join(maison, "donnees", "cnc-suite", REGLAGES)
                intact = octets(os.path.join(p, REGLAGES)) == modele
                print(f"installed folder: program folder {'unchanged' if intact else 'CHANGED'}, "
                      f"user's settings {'written' if os.path.exists(mien) else 'MISSING'}, "
                      f"boxes {lanc.boites}")
                if not intact:
                    faute("the installed program folder was written")
                if not os.path.exists(mien) or len(octets(mien).split(b"\r\n")) - 1 != 581:
                    faute("the settings did not land in the user's data folder")
                if lanc.boites:
                    faute("an installed program folder brought a message")
            else:
                print(lanc.journal())
finally:
    effacer(racine)

conclure()
