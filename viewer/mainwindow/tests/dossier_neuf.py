#!/usr/bin/env python3
"""Ombrix in a program folder as a fresh clone's build leaves it: its SYSTEM folder and no
PILOTES folder at all (run it through tests/sous_x.py).

    dossier_neuf.py OMBRIX SAMPLE LOCALE

1. First start on SAMPLE: one box (the settings file is missing), answered; F7, the box
   "Inverser le zoom roulette" ticked, "Poursuivre" (the dialog's own warnings answered);
   the main window moved elsewhere on the screen and resized (as a window manager does it
   for the user). The main window's close box ends the program with status 0 and no box:
   PILOTES/SET/PARLO.SET is written, the tick on its line 334, the window's new width, top,
   left and height (twips, 15 a pixel) on its lines 132, 133, 134 and 138.
   "Mémoriser la position de la fenêtre" is then ticked in the file (line 529).
2. Second start: no box; the window where and as large as it was left; F7 shows the box
   ticked (its picture the one the click left, not the first start's). Escape; the window
   maximised (as a window manager does it for the user): once the view covers the screen,
   closed again; line 30 of the file holds the state, 2, and lines 132 to 138 the maximised
   window's geometry.
3. Third start: the window opens maximised (what it asks the window manager: there is none).
   Maximised, then restored to its place (as a window manager does it for the user): once
   the view is back in the window, closed; line 30 holds 0 and lines 132 to 138 the
   restored window's geometry.
4. The settings folder then made read-only and emptied, the program started by a user who
   cannot write it (the first start's box answered), then sent SIGTERM as a session's end
   sends it: it ends by itself, no box comes up, status 0, and its standard error says why
   the settings were not saved.
Everything waits on what the program shows: its windows, its pictures, the file written,
its end. Prints what it saw; exit 0 when all holds.
"""
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# Importing ombrix_x brings the suite's X helpers (ecran_x) within reach.
from ombrix_x import (DELAI, REGLAGES, Lancement, boites, cliquer_dans,  # noqa: E402
                      conclure, demarrer, dossier_programme, ecarts, effacer, grille, octets,
                      signature, touche)
from ecran_x import agrandir, attendre, etats, faute, montree, retablir, xdo  # noqa: E402

ombrix, echantillon, langue = sys.argv[1:4]
demarrer(ombrix, langue, "xdotool")
LARGEUR_ECRAN, HAUTEUR_ECRAN = map(int, xdo("getdisplaygeometry").split())

# The settings dialog's "Inverser le zoom roulette" (pixels from its top-left corner, the
# design's layout; settings line 334), and a box around its tick.
CASE, LIGNE_CASE = (24, 89), 334
AUTOUR_CASE = (14, 80, 36, 99)
NOBODY = 65534
# Where the main window is moved and how large it is made (pixels of the screen), and the
# settings lines of its width, top, left and height, of its state and of "Mémoriser la
# position de la fenêtre".
AILLEURS, TAILLE = (120, 70), (900, 640)
LIGNES_FENETRE, LIGNE_ETAT, LIGNE_MEMORISER = (132, 133, 134, 138), 30, 529
MAXIMISEE = {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"}
PAS_ENREGISTRES = "n'ont pas été enregistrés"


def case(lanc, d, autre_que=None):
    """The tick's picture (a Grille) in dialog d once steady (Lancement.stable), and not
    `autre_que` when given; None when it never was."""
    x0, y0, x1, y1 = AUTOUR_CASE

    def lire():
        g = grille(d[0], x0, y0, x1 - x0, y1 - y0)
        return (tuple(g.mots) if g else None), g

    ok, _, g = lanc.stable(lire, lambda _, g: autre_que is None or ecarts(g, autre_que) > 0,
                           fenetre=d[0])
    return g if ok else None


def sortir(lanc, d, touche_sortie):
    """Leaves the settings dialog with a key ("alt+p" for "Poursuivre", "Escape"), answering
    the boxes it brings on its way out; False when it stayed up."""
    touche(d[0], touche_sortie)
    fin = time.monotonic() + DELAI
    while time.monotonic() < fin:
        autres = [f for f in boites(lanc.p.pid) if f[1] and f[0] not in (d[0], lanc.principale[0])]
        if not autres and lanc.attendre_fermeture(d[0], 0.5):
            return True
        for f in autres:
            if lanc.attendre_boite(f):
                print(f"  leaving the settings dialog: box '{f[1]}' answered")
                touche(f[0], "Return")
    faute(f"{touche_sortie} left the settings dialog open")
    return False


def f7(lanc):
    touche(lanc.principale[0], "F7")
    d = lanc.dialogue()
    if not d:
        faute("F7 opened no settings dialog")
    return d


def place(w):
    """The window's place and size on the screen, (x, y, width, height); None once it is
    gone."""
    v = dict(l.split("=", 1) for l in xdo("getwindowgeometry", "--shell", str(w)).splitlines()
             if "=" in l)
    try:
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])
    except (KeyError, ValueError):
        return None


def lignes_reglages(chemin):
    return octets(chemin).split(b"\r\n")


def ligne(lignes, n):
    return lignes[n - 1].strip() if n <= len(lignes) else None


def etat_et_fenetre(chemin):
    """The window's state and geometry lines as the settings file holds them, shown."""
    lignes = lignes_reglages(chemin)
    etat, fenetre = ligne(lignes, LIGNE_ETAT), [ligne(lignes, n) for n in LIGNES_FENETRE]
    print(f"  line {LIGNE_ETAT}: {etat}, lines {LIGNES_FENETRE} {fenetre}")
    return etat, fenetre


def vue_sur_l_ecran(lanc, w):
    """Whether the 3D view, once the program has laid it out again, shows the part up to the
    right of a window maximised over the screen: its stock's cyan there, where the view did
    not reach before."""
    def lire():
        g = grille(w)
        if not g or g.larg < LARGEUR_ECRAN:
            return None, g
        return signature(g, (TAILLE[0] + 40, 60, g.larg - 10, g.haut - 60))["cyan"], g

    return lanc.stable(lire, lambda cyan, _: cyan >= 0.08, fenetre=w)[0]


def vue_dans_la_fenetre(lanc, w, larg, haut):
    """Whether the 3D view, laid out again in a window of larg x haut, shows the part whole:
    its stock's cyan within, none along the right edge, where the larger view had it."""
    def lire():
        g = grille(w)
        if not g or (g.larg, g.haut) != (larg, haut):
            return None, g
        return (signature(g, (40, 60, larg - 40, haut - 60))["cyan"],
                signature(g, (larg - 30, 60, larg - 5, haut - 60))["cyan"]), g

    return lanc.stable(lire, lambda z, _: z[0] >= 0.08 and z[1] == 0, fenetre=w)[0]


def fermer_sans_boite(lanc, quand):
    dites = len(lanc.boites)
    ok = lanc.fermer()
    print(f"{quand}: closed ({'status 0' if ok else 'NOT WELL'}), "
          f"boxes at the close: {len(lanc.boites) - dites}")
    if len(lanc.boites) > dites:
        faute(f"{quand}: closing showed {len(lanc.boites) - dites} box(es)")
        print(lanc.journal())


racine = tempfile.mkdtemp(prefix="ombrix-neuf-")
try:
    prog = dossier_programme(racine, "neuf")
    chemin = os.path.join(prog, REGLAGES)
    print(f"{langue}: ombrix {os.path.basename(echantillon)} in {prog}, "
          f"holding {sorted(os.listdir(prog))}")

    # ---- 1. the first start, a change, the close box ----------------------------------------
    lanc = Lancement(prog, [echantillon])
    if not lanc.attendre_principale():
        print(lanc.journal())
        raise SystemExit(1)
    print(f"first start: boxes {lanc.boites}")
    if len(lanc.boites) != 1:
        faute(f"a first start showed {len(lanc.boites)} boxes, not one")
    vide = coche = None
    d = f7(lanc)
    if d:
        vide = case(lanc, d)
        cliquer_dans(d, *CASE)
        coche = vide and case(lanc, d, vide)
        print(f"F7, the click on 'Inverser le zoom roulette': "
              f"{'ticked' if coche else 'NOTHING CHANGED'}")
        if not coche:
            faute("the click on the box changed nothing on the screen")
        sortir(lanc, d, "alt+p")  # "&Poursuivre"
    w = lanc.principale[0]
    avant = place(w)
    xdo("windowmove", str(w), *map(str, AILLEURS), "windowsize", str(w), *map(str, TAILLE))
    voulue = AILLEURS + TAILLE
    deplacee = attendre(lambda: place(w) == voulue, DELAI, 0.2, tant_que=lambda: montree(w))
    print(f"the main window moved from {avant} to {voulue if deplacee else 'NOWHERE'}")
    if not deplacee or not avant or avant[:2] == AILLEURS or avant[2:] == TAILLE:
        faute(f"the main window could not be moved and resized from {avant} to {voulue}")
    fermer_sans_boite(lanc, "first start")
    if not os.path.isfile(chemin):
        faute(f"the first start wrote no {REGLAGES}; the folder holds {sorted(os.listdir(prog))}")
        raise SystemExit(1)
    lignes = lignes_reglages(chemin)
    fenetre = [ligne(lignes, n) for n in LIGNES_FENETRE]
    print(f"{REGLAGES}: {len(lignes) - 1} lines, line {LIGNE_CASE} {lignes[LIGNE_CASE - 1]!r}, "
          f"lines {LIGNES_FENETRE} {fenetre}")
    if len(lignes) - 1 != 581:
        faute(f"{REGLAGES} has {len(lignes) - 1} lines")
    elif lignes[LIGNE_CASE - 1] != b"-1":
        faute(f"the tick is not on line {LIGNE_CASE} of {REGLAGES}")
    (x, y), (larg, haut) = AILLEURS, TAILLE
    if fenetre != [str(v * 15).encode() for v in (larg, y, x, haut)]:
        faute(f"lines {LIGNES_FENETRE} of {REGLAGES} do not hold the window's new width, top, "
              f"left and height ({larg * 15}, {y * 15}, {x * 15}, {haut * 15})")
    # "Mémoriser la position de la fenêtre", ticked as the settings dialog writes it.
    lignes[LIGNE_MEMORISER - 1] = b"-1"
    with open(chemin, "wb") as f:
        f.write(b"\r\n".join(lignes))

    # ---- 2. the second start keeps it, where the window was left; maximised then ---------------
    lanc = Lancement(prog, [echantillon])
    if lanc.attendre_principale():
        w = lanc.principale[0]
        ici = place(w)
        print(f"second start: boxes {lanc.boites}; the window at {ici}")
        if lanc.boites:
            faute(f"the second start showed boxes: {lanc.boites}")
        if ici != voulue:
            faute(f"the second start does not open where the window was left, {voulue}: {ici}")
        d = f7(lanc)
        if d and coche:
            vu = case(lanc, d)
            a_coche, a_vide = ecarts(vu, coche), ecarts(vu, vide)
            print(f"  F7: pixels of the box that differ from the ticked one {a_coche}, "
                  f"from the unticked one {a_vide}")
            if not a_coche < a_vide:
                faute("the second start's settings dialog does not show the box ticked")
        if d:
            sortir(lanc, d, "Escape")
        agrandir(w)
        etendue = vue_sur_l_ecran(lanc, w)
        print(f"  maximised: the view {'covers the screen' if etendue else 'DID NOT FOLLOW'}")
        if not etendue:
            faute("the view was not laid out again over the maximised window")
        fermer_sans_boite(lanc, "second start")
        etat, fenetre = etat_et_fenetre(chemin)
        if etat != b"2":
            faute(f"line {LIGNE_ETAT} of {REGLAGES} does not hold the maximised state 2: {etat}")
        ecran = [str(v * 15).encode() for v in (LARGEUR_ECRAN, 0, 0, HAUTEUR_ECRAN)]
        if fenetre != ecran:
            faute(f"lines {LIGNES_FENETRE} of {REGLAGES} do not hold the maximised window's "
                  f"geometry {ecran}")
    else:
        print(lanc.journal())

    # ---- 3. the third start opens maximised; maximised and restored ----------------------------
    lanc = Lancement(prog, [echantillon])
    if lanc.attendre_principale():
        w = lanc.principale[0]
        vus, normale = etats(w), place(w)
        print(f"third start: boxes {lanc.boites}; the window's state {vus}, at {normale}")
        if not MAXIMISEE <= set(vus):
            faute(f"the third start does not open maximised: {vus}")
        agrandir(w)
        etendue = vue_sur_l_ecran(lanc, w)
        retablir(w, normale)
        revenue = etendue and vue_dans_la_fenetre(lanc, w, *normale[2:])
        print(f"  maximised then restored: the view {'back' if revenue else 'DID NOT FOLLOW'}")
        if not revenue:
            faute("the view was not laid out again as the window was maximised then restored")
        fermer_sans_boite(lanc, "third start")
        etat, fenetre = etat_et_fenetre(chemin)
        x, y, larg, haut = normale
        if etat != b"0" or fenetre != [str(v * 15).encode() for v in (larg, y, x, haut)]:
            faute(f"lines {LIGNE_ETAT} and {LIGNES_FENETRE} of {REGLAGES} do not hold the restored "
                  f"window's state 0 and geometry {normale}")
    else:
        print(lanc.journal())

    # ---- 4. SIGTERM with the settings folder read-only ------------------------------------------
    # The program folder the user's own, its settings folder not: as root the program runs as
    # nobody, whom the mode stops as it stops any user.
    qui, env = None, None
    if os.geteuid() == 0:
        qui = NOBODY
        maison = os.path.join(racine, "maison")
        os.makedirs(maison)
        env = dict(HOME=maison, XDG_DATA_HOME=os.path.join(maison, "donnees"),
                   XDG_CONFIG_HOME=os.path.join(maison, "config"), XDG_RUNTIME_DIR=maison,
                   XDG_CACHE_HOME=os.path.join(maison, "cache"))
        os.chmod(racine, 0o755)
        for dossier, _, fichiers in os.walk(racine):
            os.chown(dossier, NOBODY, NOBODY)
            for f in fichiers:
                os.chown(os.path.join(dossier, f), NOBODY, NOBODY)
    os.remove(chemin)
    os.chmod(os.path.dirname(chemin), 0o555)
    lanc = Lancement(prog, [echantillon], qui, env)
    if lanc.attendre_principale():
        dites = len(lanc.boites)
        debut = time.monotonic()
        lanc.p.send_signal(signal.SIGTERM)
        vues = []

        def fini():
            if lanc.p.poll() is not None:
                return True
            # Nobody answers now: a box up means the program waits on a person.
            vues.extend(f[1] for f in boites(lanc.p.pid)
                        if not f[1].startswith("Parlo") and f[1] not in vues)
            return bool(vues)

        attendre(fini, DELAI, 0.02)
        duree = time.monotonic() - debut
        statut = lanc.p.poll()
        sortie = lanc.journal()
        dit = [l for l in sortie.splitlines() if PAS_ENREGISTRES in l]
        print(f"SIGTERM, settings folder read-only: start boxes {dites}, "
              f"{'ended in %.2f s, status %s' % (duree, statut) if statut is not None else 'STILL RUNNING'}, "
              f"boxes after the signal {vues}")
        print(f"  standard error: {dit}")
        if vues:
            faute(f"SIGTERM brought boxes up: {vues}")
        if statut is None:
            faute("SIGTERM did not end the program")
            lanc.p.kill()
            lanc.p.wait()
        elif statut != 0:
            faute(f"SIGTERM ended it with status {statut}")
        if not dit or "n'accepte pas d'écriture" not in dit[0] or chemin not in dit[0]:
            faute(f"standard error does not say why {chemin} was not saved:\n{sortie}")
    else:
        print(lanc.journal())
finally:
    effacer(racine)

conclure()
