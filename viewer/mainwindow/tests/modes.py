#!/usr/bin/env python3
"""Ombrix's ways between its views and into its dialogs, taken as a user takes them (run it
through tests/sous_x.py).

    modes.py OMBRIX SAMPLE LOCALE [vues|vues_2d|gestes|longue|longue_echap|longue_alt2]

"vues" runs the first part's table of transitions, "vues_2d" its ways in and out of the
settings dialog from each 2D view, "gestes" the second and third parts, "longue" the
fourth ("longue_echap" its Escape then Alt+2, "longue_alt2" its Alt+2 alone), each in a
program of its own (all by default). The program starts in a fresh program folder in LOCALE
on SAMPLE; everything is done with real X events (xdotool) and the pointer is left where the
gesture left it:

1. Every way into each view mode and back (Alt+2 plan views, Alt+3 isometric view, Alt+4
   3D view, the settings dialog's "Vue 2D" and "Vue 3D" with "Poursuivre"), and every way
   into the settings dialog and out of it from the 2D views (F7 or "Préfér." then
   "Annuler", F7 then Escape, F7 then "Poursuivre" with nothing changed) and the command
   link's "centrage", as a table of transitions: after each, the view shows the job in the
   mode it should (the 3D view's solid stock, the 2D views' stock and paths), never an empty
   or black canvas; "Annuler" after a view button gives back the mode the window was in.
   One job in one window is framed one way: after a way through the isometric and 3D views
   and the settings dialog (cancelled, left with Escape, left with "Poursuivre"), Alt+2 and
   each "Poursuivre" after it give the plan views the very pixels of the first Alt+2, also
   the "Poursuivre" that puts them back in their places after "Vue 2D cote à cote".
2. "Brut et bridage..." and "Interface..." clicked with the mouse in the context menu open
   their dialogs; the pointer does not move afterwards.
3. A generated G-code program opened through the toolbar's "Ouvrir" and through the
   context menu's "Ouvrir" (path typed in the file dialog, the stock-height box answered
   with Return) is drawn with the pointer held still.
4. Keys pressed while a long program that cuts is being opened (its stock height answered,
   the material removal under way, its progress bar up): Escape, then Alt+2, shows the plan
   view of the stock; so does Alt+2 alone, once the removal is over.
The screen is read once the program rests (no thread of it or of the X server running or
waiting for a processor, next to no CPU time spent) and shows what is expected, or at a
deadline of two minutes: a busy program leaves its last picture up, which two grabs agree on.
Prints what it saw; exit 0 when all holds.
"""
import os
import random
import shutil
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# Importing ombrix_x brings the suite's X helpers (ecran_x) within reach.
from ombrix_x import (DELAI, Lancement, attendre_vue, boites, cliquer_dans,  # noqa: E402
                      conclure, demarrer, dossier_programme, ecarts, grille, menu, sorte,
                      touche, vue)
from ecran_x import faute, fautes, xdo  # noqa: E402

ombrix, echantillon, langue = sys.argv[1:4]
parties = sys.argv[4:5] or ["vues", "vues_2d", "gestes", "longue"]
demarrer(ombrix, langue, "xdotool")

# The titles of the boxes the settings dialog showed on its way out, in order.
boites_vues = []

# Places in the settings dialog (pixels from its top-left corner, the design's layout), and
# the toolbar's "Préfér." button in the main window.
VUE_3D, VUE_2D, POURSUIVRE, ANNULER = (562, 61), (562, 140), (260, 349), (375, 349)
PREFERENCES = (372, 21)
# The settings dialog's check box "Vue 2D cote à cote".
COTE_A_COTE = (24, 63)
# The toolbar's height in the main window; the views lie under it.
BARRE = 42


def vues_2d(lanc):
    """The pixels under the toolbar (the plan and side views in the plan mode), read once the
    view has been found showing the plan views with the program at rest."""
    w, _, larg, haut, _, _ = lanc.principale
    g = grille(w, 0, 0, larg, haut)
    return g.zone((0, BARRE, larg, haut)) if g else None


def touches(k):
    return lambda lanc: touche(lanc.principale[0], k)


def dialogue_ferme(lanc, ouvrir, bouton_vue, sortie):
    """Opens the settings dialog (F7 or "Préfér."), clicks a view button or a check box if
    one is given and waits for the program to rest, and leaves the dialog by its "Annuler"
    or "Poursuivre" button or the Escape key."""
    if ouvrir == "F7":
        touche(lanc.principale[0], "F7")
    else:
        cliquer_dans(lanc.principale, *PREFERENCES)
    d = lanc.dialogue()
    if not d:
        faute(f"{ouvrir} opened no settings dialog")
        return
    if bouton_vue:
        cliquer_dans(d, *bouton_vue)
        if not lanc.attendre_repos():
            faute(f"the program was still busy {DELAI} s after a click in the settings dialog")
    if sortie == "Escape":
        touche(d[0], "Escape")
    else:
        cliquer_dans(d, *(ANNULER if sortie == "Annuler" else POURSUIVRE))
    # A fresh folder's travels bring the dialog's own warning on "Poursuivre" ("Course Z+ et
    # Z dégagement").
    fin = time.monotonic() + DELAI
    while time.monotonic() < fin:
        autres = [f for f in boites(lanc.p.pid) if f[1] and f[0] not in (d[0], lanc.principale[0])]
        if not autres and lanc.attendre_fermeture(d[0], 0.5):
            return
        for f in autres:
            # A box gone before it was painted was answered already.
            if lanc.attendre_boite(f):
                boites_vues.append(f[1])
                touche(f[0], "Return")
    faute(f"'{sortie}' left the settings dialog open")


def dialogue(ouvrir, sortie, bouton_vue=None):
    return lambda lanc: dialogue_ferme(lanc, ouvrir, bouton_vue, sortie)


def reglages(bouton):
    """F7, a view button of the settings dialog, then "Poursuivre"."""
    return dialogue("F7", "Poursuivre", bouton)


def lien(mot):
    """A word poked into the command link, as the suite's programs send it."""
    def poker(lanc):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(LIEN)
            s.sendall(mot.encode() + b"\n")
        except OSError as e:
            faute(f"the command link took no word: {e}")
        finally:
            s.close()
    return poker


# Entries of the context menu, as pixels above its bottom edge: its last entries are
# "Ouvrir", a rule, "Récent", a rule, "Brut et bridage...", "Interface...".
INTERFACE, BRUT, OUVRIR = 12, 34, 82


def choisir(lanc, x, y, entree):
    """Clicks a context-menu entry with the mouse; the pointer then stays there."""
    m = menu(lanc, x, y)
    if not m:
        faute("a right click on the view showed no menu")
        return False
    _, _, larg, haut, mx, my = m
    # The entry under the pointer lights up; the click goes once the menu shows it.
    xdo("mousemove", str(mx + larg // 3), str(my + haut - entree))
    lanc.attendre_peinte(m)
    xdo("click", "1")
    return True


def programme_genere(chemin, lignes):
    """A pocket cleared in passes: as many moves as a real program of that size."""
    with open(chemin, "w") as f:
        f.write("%\nN1 G21 G17 G90\nN2 T1 M6\nN3 S12000 M3\nN4 G0 X0 Y0 Z5\n")
        n = 5
        while n < lignes:
            k = n % 200
            f.write(f"N{n} G1 X{k * 0.5:.3f} Y{(n // 200) % 80 * 0.5:.3f} Z-{1 + (n // 16000):d} F800\n")
            n += 1
        f.write(f"N{n} G0 Z5\nN{n + 1} M30\n")


def coupes_au_hasard(chemin, lignes):
    """Random cuts at one depth over 100 x 100 mm: every move cuts the stock."""
    hasard = random.Random(1)
    with open(chemin, "w") as f:
        f.write("G21 G17 G90\nG0 X0 Y0 Z5\nG1 Z-1 F300\n")
        for _ in range(lignes):
            f.write(f"G1 X{hasard.uniform(0, 100):.3f} Y{hasard.uniform(0, 100):.3f}\n")
        f.write("M2\n")


racine = tempfile.mkdtemp(prefix="ombrix-modes-")
lanc = None
try:
    prog = dossier_programme(racine, "modes")
    print(f"{langue}: ombrix {echantillon} in {prog}")
    LIEN = os.path.join(racine, "OMBRIX-DDE")
    lanc = Lancement(prog, [echantillon], env_plus={"SUITE_DDE_PREFIX": racine + "/"})
    if lanc.attendre_principale():
        w, nom, larg, haut, ox, oy = lanc.principale
        cx, cy = ox + larg // 2, oy + haut // 2
        mode, s = vue(lanc, "3D")
        print(f"start: {mode} {s}")
        if mode != "3D":
            faute(f"the job is not drawn in 3D at the start ({mode})")

        if "vues" in parties or "vues_2d" in parties:
            # ---- 1. the table of transitions -------------------------------------------------
            # A fourth field keeps the plan views' pixels ("garder") or compares them with the
            # kept ones ("pareil").
            table = [
                ("Alt+2", touches("alt+2"), "plan", "garder"),
                # Out of the plan views and back by a long way: the framing stays the same.
                ("F7, Annuler", dialogue("F7", "Annuler"), "plan"),
                ("Escape", touches("Escape"), "plan"),
                ("Alt+3", touches("alt+3"), "iso"),
                ("F7, Annuler", dialogue("F7", "Annuler"), "iso"),
                ("F7, Poursuivre", dialogue("F7", "Poursuivre"), "iso"),
                ("Préfér., Annuler", dialogue("Préfér.", "Annuler"), "iso"),
                ("Alt+4", touches("alt+4"), "3D"),
                ("F7, 'Vue 2D', Annuler", dialogue("F7", "Annuler", VUE_2D), "3D"),
                ("Alt+2", touches("alt+2"), "plan", "pareil"),
                ("F7, Poursuivre", dialogue("F7", "Poursuivre"), "plan", "pareil"),
                ("F7, Poursuivre", dialogue("F7", "Poursuivre"), "plan", "pareil"),
                # "Poursuivre" after an option that places the views anew frames them in their
                # new places: side by side, then stacked again as at first.
                ("F7, 'Vue 2D cote à cote', Poursuivre", dialogue("F7", "Poursuivre", COTE_A_COTE),
                 "plan"),
                ("F7, 'Vue 2D cote à cote', Poursuivre", dialogue("F7", "Poursuivre", COTE_A_COTE),
                 "plan", "pareil"),
                ("Alt+4", touches("alt+4"), "3D"),
                ("Alt+3", touches("alt+3"), "iso"),
                ("Alt+2", touches("alt+2"), "plan"),
                ("Alt+3", touches("alt+3"), "iso"),
                ("Alt+4", touches("alt+4"), "3D"),
                ("'Vue 2D'", reglages(VUE_2D), "plan"),
                ("'Vue 3D'", reglages(VUE_3D), "3D"),
                ("Alt+3", touches("alt+3"), "iso"),
                ("'Vue 3D'", reglages(VUE_3D), "3D"),
                ("Alt+2", touches("alt+2"), "plan"),
                ("'Vue 3D'", reglages(VUE_3D), "3D"),
            ]
            # Into the settings dialog and out of it from each 2D view, and the link's re-centring:
            # each way leaves the view showing the job in the same mode (a program of its own).
            table_2d = []
            for touche_vue, vue_2d in (("alt+2", "plan"), ("alt+3", "iso")):
                table_2d.append((touche_vue.capitalize(), touches(touche_vue), vue_2d))
                table_2d += [
                    ("F7, Annuler", dialogue("F7", "Annuler"), vue_2d),
                    ("F7, Escape", dialogue("F7", "Escape"), vue_2d),
                    ("Préfér., Annuler", dialogue("Préfér.", "Annuler"), vue_2d),
                    ("F7, Poursuivre", dialogue("F7", "Poursuivre"), vue_2d),
                    ("'centrage'", lien("centrage"), vue_2d),
                ]
            # "Annuler" after a view button gives back the mode the window was in.
            table_2d += [
                ("Alt+4", touches("alt+4"), "3D"),
                ("F7, 'Vue 2D', Annuler", dialogue("F7", "Annuler", VUE_2D), "3D"),
                ("Alt+2", touches("alt+2"), "plan"),
                ("F7, 'Vue 3D', Annuler", dialogue("F7", "Annuler", VUE_3D), "plan"),
                ("Alt+4", touches("alt+4"), "3D"),
            ]
            transitions = ((table if "vues" in parties else []) +
                           (table_2d if "vues_2d" in parties else []))
            plan_premier = None
            for geste, faire, attendu, *pixels_plan in transitions:
                avant = mode
                debut = time.monotonic()
                faire(lanc)
                mode, s = vue(lanc, attendu)
                print(f"{avant:>4} --{geste}--> {mode:<4} {s} {time.monotonic() - debut:.1f} s")
                if mode != attendu:
                    faute(f"{avant} then {geste}: the view shows {mode}, not the job in {attendu}")
                if pixels_plan == ["garder"]:
                    plan_premier = vues_2d(lanc)
                elif pixels_plan == ["pareil"] and plan_premier is not None:
                    n = ecarts(plan_premier, vues_2d(lanc))
                    print(f"     pixels of the plan views that differ from the first Alt+2: {n}")
                    if n:
                        faute(f"{avant} then {geste}: the plan views are framed another way than "
                              f"after the first Alt+2 ({n} pixels differ)")

            # The dialog raises a Z "+" travel too small for the clearance, and says so, once: the
            # raised travel is kept, so later "Poursuivre" find nothing to raise.
            courses = boites_vues.count("Course Z+ et Z dégagement")
            print(f"clearance boxes over all the 'Poursuivre': {courses} ({boites_vues})")
            if courses > 1:
                faute(f"the Z+ travel box came back {courses} times: the raised travel was not "
                      "kept")

        def repondre():
            """Answers the boxes an open shows; whether the stock height was asked (None when
            there was no box). The file dialog's completer shows its list in a window named
            after the program too: a popup, never answered (boites)."""
            hauteur = None
            for f in boites(lanc.p.pid):
                if f[1] in ("Pièce brute", "VAKOR", "ombrix") and lanc.attendre_boite(f):
                    touche(f[0], "Return")
                    hauteur = hauteur or f[1] == "Pièce brute"
            return hauteur

        if "gestes" in parties:
            # ---- 2. context-menu choices with the pointer held still -------------------------
            for entree, quoi in ((BRUT, "stock"), (INTERFACE, "port")):
                if not choisir(lanc, cx, cy, entree):
                    continue
                d = lanc.dialogue()
                print(f"context menu, {quoi} entry clicked, pointer still: "
                      f"{repr(d[1]) if d else 'no dialog'}")
                if not d:
                    faute(f"the context menu's {quoi} entry opened nothing while the pointer "
                          "was still")
                    continue
                # Escape closes one of the two; once the program has taken the key, "Annuler"
                # closes the one still up.
                touche(d[0], "Escape")
                lanc.attendre_repos()
                if not lanc.attendre_fermeture(d[0], 1):
                    cliquer_dans(d, *((371, 452) if quoi == "stock" else (622, 495)))
                    lanc.attendre_fermeture(d[0])

            # ---- 3. a program opened, the pointer held still ---------------------------------
            for k, (par, ouvrir) in enumerate((
                    ("the toolbar's 'Ouvrir'", lambda: cliquer_dans(lanc.principale, 48, 20)),
                    ("the context menu's 'Ouvrir'", lambda: choisir(lanc, cx, cy, OUVRIR)))):
                iso = os.path.join(racine, f"poche{k}.iso")
                programme_genere(iso, 20000 + 5000 * k)
                avant_nom = lanc.nom()
                image_avant = grille(w, 0, 0, larg, haut)
                ouvrir()
                d = lanc.dialogue()
                if not d:
                    faute(f"{par} opened no file dialog")
                    continue
                xdo("windowfocus", "--sync", str(d[0]))
                xdo("key", "ctrl+a")
                xdo("type", "--delay", "10", iso)
                xdo("key", "Return")
                debut = time.monotonic()
                vu, s, _ = attendre_vue(
                    lanc, lambda s, g: (sorte(s) == "3D" and os.path.basename(iso) in lanc.nom()
                                        and ecarts(g, image_avant) > 0),
                    pendant=repondre)
                dessine = time.monotonic() - debut if vu else None
                vu = f"drawn after {dessine:.1f} s" if dessine is not None else f"NOT drawn {s}"
                print(f"{par}, pointer still: caption '{lanc.nom()}', {vu}")
                if dessine is None:
                    faute(f"a program opened through {par} was not drawn while the pointer "
                          "was still")
                if lanc.nom() == avant_nom:
                    faute(f"the caption did not change after {par}")

        def progression(lanc):
            """How many pixels of the removal's progress bar (dark blue, in the tool strip)
            the main window shows."""
            g = grille(lanc.principale[0], 0, 0, lanc.principale[2], BARRE)
            return g.couleurs((0, 0, g.larg, g.haut)).get(0x000080, 0) if g else 0

        longues = [(cas, touches_pendant) for cas, touches_pendant in (
            ("longue_echap", ["Escape", "alt+2"]), ("longue_alt2", ["alt+2"]))
            if "longue" in parties or cas in parties]
        if longues:
            # ---- 4. Keys while a long open works ---------------------------------------------
            longue = os.path.join(racine, "longue.iso")
            # Long enough that its removal lasts seconds at rest, which the keys fall into.
            coupes_au_hasard(longue, 200000)
            # Its reading and its removal take minutes on a loaded machine.
            LONGUE = 300

            def pendant_l_enlevement(quoi, touches_pendant):
                """Opens the long program and presses keys while its material is removed."""
                cliquer_dans(lanc.principale, 48, 20)
                d = lanc.dialogue()
                if not d:
                    faute("'Ouvrir' opened no file dialog for the long program")
                    return
                xdo("windowfocus", "--sync", str(d[0]))
                xdo("key", "ctrl+a")
                xdo("type", "--delay", "10", longue)
                xdo("key", "Return")
                # The stock height is asked once the program is read; the material removal
                # follows, and the keys fall into it however fast the machine reads.
                debut = time.monotonic()
                while time.monotonic() - debut < LONGUE and not repondre():
                    time.sleep(0.1)
                # The box gone, the program still reads with its window disabled (keys then
                # go nowhere, as a user's would), then removes the material in the window
                # given back, its progress bar up: the keys go once the bar shows.
                debut = time.monotonic()
                barre = 0
                while time.monotonic() - debut < LONGUE and lanc.p.poll() is None:
                    barre = progression(lanc)
                    if barre:
                        break
                    time.sleep(0.02)
                print(f"{quoi}: the removal's bar up after {time.monotonic() - debut:.1f} s "
                      f"({barre} pixels)")
                if not barre:
                    faute(f"the removal showed no progress bar: {quoi}")
                for k in touches_pendant:
                    touche(lanc.principale[0], k)
                # The plan view of the stock (its cuts at one depth are drawn grey, which the
                # path count leaves out), once the program rests.
                debut = time.monotonic()
                plan, s, _ = attendre_vue(
                    lanc, lambda s, g: s.get("brut", 0) >= 100 and s.get("fond_brut", 0) >= 0.1,
                    LONGUE, repondre)
                print(f"{quoi}: {'plan' if plan else 'vide'} after "
                      f"{time.monotonic() - debut:.1f} s {s}")
                if lanc.p.poll() is not None:
                    faute(f"the program ended: {quoi}")
                elif not plan:
                    faute(f"the plan view is not shown: {quoi}")
                # Back to 3D for the next open, once drawn.
                touches("alt+4")(lanc)
                lanc.attendre_repos()

            quoi = {"longue_echap": "Escape during the removal of a long open, then Alt+2",
                    "longue_alt2": "Alt+2 during the removal of a long open"}
            for cas, touches_pendant in longues:
                pendant_l_enlevement(quoi[cas], touches_pendant)
        lanc.fermer()
    if fautes and lanc:
        print(lanc.journal())
finally:
    if lanc and lanc.p.poll() is None:
        lanc.p.kill()
    shutil.rmtree(racine, ignore_errors=True)

conclure()
