#!/usr/bin/env python3
"""The real ombrix as a user meets it, under its own X server (run it through xvfb-run).

    bout_en_bout.py OMBRIX SAMPLE OTHER_UPA LOCALE

Each run starts the program in a fresh program folder (the SYSTEM folder of the build) in
LOCALE, answers the message boxes of a first start with Return, and acts on it with real
X events (xdotool for keys, buttons and the wheel; an XDND source of our own for a drop):

1. SAMPLE is drawn in 3D; the wheel zooms the 3D view and a 2D view in the expected
   direction; a middle-button drag leaves the view panned; OTHER_UPA dropped on the 3D
   view is opened (caption and drawing change); F7 opens the settings dialog, Escape
   closes it; closing the window writes PILOTES/SET/PARLO.SET (581 lines).
2. The context menu opens the stock and the port dialogs; "Annuler" in both, on a first
   start, leaves the settings file as a first start without them writes it, byte for
   byte; "Poursuivre" in the stock dialog saves it at once.
3. A PARLO.SET of mode 0444, a read-only settings folder and a disk that cannot take the
   file: the file stays byte for byte and the user is told (a box titled "VAKOR").
4. A read-only program folder (an installed suite): the settings land in the user's
   $XDG_DATA_HOME/cnc-suite and the program folder is left as it was.
Runs that need a user who cannot write (root writes anything) run the program as uid
65534. Prints what it saw; exit 0 when all holds.
"""
import colorsys
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdnd  # noqa: E402

# The suite's X helpers live at the top of the tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests"))
import ecran_x  # noqa: E402
from ecran_x import faute, fautes, fermer_fenetre, xdo  # noqa: E402

ombrix, echantillon, autre_upa, langue = sys.argv[1:5]
REGLAGES = os.path.join("PILOTES", "SET", "PARLO.SET")

ecran_x.exiger("xdotool")
if not ecran_x.ecran_joignable():
    print("no X display: run under xvfb-run")
    sys.exit(1)


def pixels(w, larg, haut):
    """The window's pixels as (r, g, b) rows."""
    return ecran_x.pixels(w, 0, 0, larg, haut)


def fenetres(pid):
    ids = xdo("search", "--onlyvisible", "--pid", str(pid), "--name", "")
    out = []
    for w in ids.split():
        nom = xdo("getwindowname", w)
        geo = xdo("getwindowgeometry", w)
        pos = geo.split("Position:")[-1].split("(")[0].strip() if "Position:" in geo else "0,0"
        taille = geo.split("Geometry:")[-1].strip() if "Geometry:" in geo else "0x0"
        larg, haut = (int(v) for v in taille.split("x"))
        x, y = (int(v) for v in pos.split(","))
        out.append((int(w), nom, larg, haut, x, y))
    return out


def touche(w, k):
    xdo("windowfocus", "--sync", str(w))
    xdo("key", "--clearmodifiers", k)


def octets(chemin):
    with open(chemin, "rb") as f:
        return f.read()


# --- one run of the program ----------------------------------------------------------------------
class Lancement:
    """One ombrix in program folder `prog`, its windows and the boxes it showed."""

    def __init__(self, prog, args, utilisateur=None, env_plus=None):
        self.prog = prog
        env = dict(os.environ, SUITE_PROGRAM_DIR=prog, SUITE_WINDOWS_DIR=prog, LC_ALL=langue, LANG=langue)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(env_plus or {})
        self.sortie = tempfile.TemporaryFile()
        self.p = subprocess.Popen([ombrix, *args], env=env, stdout=self.sortie, stderr=subprocess.STDOUT,
                                  user=utilisateur, group=utilisateur)
        self.boites = []
        self.principale = None

    def repondre(self, attente=0.5):
        """Answers the boxes up now with Return; returns their titles."""
        vues = []
        for w, nom, *_ in fenetres(self.p.pid):
            if nom == "VAKOR":
                vues.append(nom)
                touche(w, "Return")
        self.boites += vues
        time.sleep(attente)
        return vues

    def attendre_principale(self):
        fin = time.time() + 40
        calme = 0
        while time.time() < fin and self.p.poll() is None:
            time.sleep(0.5)
            boites = self.repondre(0)
            for w, nom, larg, haut, x, y in fenetres(self.p.pid):
                if nom.startswith("Parlo"):
                    self.principale = (w, nom, larg, haut, x, y)
            calme = calme + 1 if self.principale and not boites else 0
            if calme >= 6:
                break
        if not self.principale:
            faute("the main window never showed")
        return self.principale

    def nom(self):
        return xdo("getwindowname", str(self.principale[0]))

    def dialogue(self, attente=10):
        """The first visible window other than the main one and the boxes."""
        fin = time.time() + attente
        while time.time() < fin:
            autres = [f for f in fenetres(self.p.pid)
                      if f[0] != self.principale[0] and f[1] and f[1] != "VAKOR"]
            if autres:
                time.sleep(1)  # laid out and painted before the pointer acts on it
                return autres[0]
            time.sleep(0.3)
        return None

    def attendre_fermeture(self, w, attente=10):
        fin = time.time() + attente
        while time.time() < fin:
            if not [f for f in fenetres(self.p.pid) if f[0] == w]:
                return True
            time.sleep(0.3)
        return False

    def fermer(self):
        """Closes the main window as a window manager would, answers the boxes that come,
        and waits for the end; False when it did not end well."""
        fermer_fenetre(self.principale[0])
        fin = time.time() + 30
        while time.time() < fin and self.p.poll() is None:
            self.repondre(0.3)
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
            faute("still running after its window was closed")
            return False
        if self.p.returncode != 0:
            faute(f"ended with status {self.p.returncode}")
            return False
        return True

    def journal(self):
        self.sortie.seek(0)
        return self.sortie.read().decode(errors="replace")[-3000:]


def dossier_programme(racine, nom):
    prog = os.path.join(racine, nom)
    os.makedirs(os.path.join(prog, "PILOTES", "SET"))
    shutil.copytree(os.path.join(os.path.dirname(ombrix), "SYSTEM"), os.path.join(prog, "SYSTEM"))
    return prog


# --- what the pictures show -----------------------------------------------------------------------
def zone_dessinee(image, x0, y0, x1, y1, fond_au_coin=False):
    """(count, left, top, right, bottom, mean x) of the pixels in the box that differ from the
    background: its most common colour, or the colour of its top-left corner (a plan view,
    whose stock can cover more than its background)."""
    comptes = {}
    for y in range(y0, y1):
        for px in image[y][x0:x1]:
            comptes[px] = comptes.get(px, 0) + 1
    if not comptes:
        return (0, 0, 0, 0, 0, 0)
    fond = image[y0][x0] if fond_au_coin else max(comptes.items(), key=lambda kv: kv[1])[0]
    n, g, h, d, b, sx = 0, x1, y1, x0, y0, 0
    for y in range(y0, y1):
        ligne = image[y]
        for x in range(x0, x1):
            if ligne[x] != fond:
                n += 1
                sx += x
                g, h, d, b = min(g, x), min(h, y), max(d, x), max(b, y)
    return (n, g, h, d, b, sx / n if n else 0)


def vue_stable(w, larg, haut, zone, essais=20, fond_au_coin=False):
    """Grabs until two grabs in a row agree (a frame drawn after an event can come late)."""
    avant = None
    image = []
    for _ in range(essais):
        time.sleep(0.4)
        image = pixels(w, larg, haut)
        if not image:
            continue
        z = zone_dessinee(image, *zone, fond_au_coin)
        if z == avant:
            return z, image
        avant = z
    return avant, image


def teintes(image, zone):
    x0, y0, x1, y1 = zone
    comptes = {}
    for y in range(y0, y1):
        for px in image[y][x0:x1]:
            comptes[px] = comptes.get(px, 0) + 1
    fond = max(comptes.items(), key=lambda kv: kv[1])[0]
    t = {}
    for (r, g, b), n in comptes.items():
        if (r, g, b) == fond or max(r, g, b) - min(r, g, b) <= 60:
            continue
        h, _, _ = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
        t[int(h * 12) % 12] = t.get(int(h * 12) % 12, 0) + n
    return {k * 30: n for k, n in t.items() if n >= 50}


def molette(x, y, bouton, fois, pause):
    xdo("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdo("mousemove", str(x + 2), str(y + 2))
    time.sleep(0.2)
    for _ in range(fois):
        xdo("click", str(bouton))
        time.sleep(pause)


def reveiller(x, y):
    """A move over the view: the main timer, switched off by the context menu, runs again."""
    xdo("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdo("mousemove", str(x + 3), str(y + 3))


def menu_contextuel(lanc, x, y, montees):
    """Right click on the view, `montees` times Up from the bottom of the menu, Return."""
    xdo("mousemove", str(x), str(y))
    time.sleep(0.3)
    xdo("click", "3")
    time.sleep(1)
    for _ in range(montees):
        xdo("key", "Up")
        time.sleep(0.1)
    xdo("key", "Return")
    time.sleep(0.5)
    reveiller(x, y)


def cliquer_dans(fenetre, x, y):
    w = fenetre[0]
    xdo("mousemove", "--window", str(w), str(x), str(y))
    time.sleep(0.3)
    xdo("click", "1")


racine = tempfile.mkdtemp(prefix="ombrix-bout-")
try:
    # ---- 1. the view under the pointer ------------------------------------------------------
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
        (n, *_), image = vue_stable(w, larg, haut, zone, 30)
        total = (zone[2] - zone[0]) * (zone[3] - zone[1])
        nettes = teintes(image, zone) if image else {}
        print(f"view: {n} of {total} pixels drawn, hues (degrees: pixels) {nettes}")
        if n < total // 20:
            faute("the 3D view shows no job (background only)")
        elif len(nettes) < 2:
            faute("the 3D view shows one colour only (the stock and the paths have their own)")

        # The wheel over the 3D view: away from the user the eye comes closer.
        cx, cy = ox + larg // 2, oy + haut // 2
        avant, _ = vue_stable(w, larg, haut, zone)
        molette(cx, cy, 4, 3, 0.4)
        proche, _ = vue_stable(w, larg, haut, zone)
        molette(cx, cy, 5, 6, 0.4)
        loin, _ = vue_stable(w, larg, haut, zone)
        print(f"3D wheel: drawn {avant[0]} -> up {proche[0]} -> down {loin[0]}")
        if not (proche[0] > avant[0] > loin[0]):
            faute("the wheel over the 3D view does not zoom in (up) and out (down)")

        # A middle drag pans, and the view stays where the drag left it.
        avant, _ = vue_stable(w, larg, haut, zone)
        xdo("mousemove", str(cx - 100), str(cy))
        time.sleep(0.2)
        xdo("mousedown", "2")
        for k in range(1, 11):
            xdo("mousemove", str(cx - 100 + 12 * k), str(cy))
            time.sleep(0.05)
        xdo("mouseup", "2")
        time.sleep(1.5)
        apres, _ = vue_stable(w, larg, haut, zone)
        print(f"middle drag of 120 px: drawn part's mean x {avant[5]:.0f} -> {apres[5]:.0f}")
        if abs(apres[5] - avant[5]) < 20:
            faute("a middle-button drag does not leave the view panned")

        # A UPA file dropped on the 3D view is opened.
        avant_nom = lanc.nom()
        avant, _ = vue_stable(w, larg, haut, zone)
        accepte, termine = xdnd.deposer(w, cx, cy, [autre_upa])
        print(f"drop of {os.path.basename(autre_upa)}: accepted {accepte}, finished {termine}")
        if not accepte or not termine:
            faute("the 3D view refuses a dropped UPA file")
        for _ in range(20):
            reveiller(cx, cy)
            time.sleep(0.5)
            if lanc.nom() != avant_nom:
                break
        apres, _ = vue_stable(w, larg, haut, zone)
        print(f"caption '{avant_nom}' -> '{lanc.nom()}', drawn {avant[0]} -> {apres[0]}")
        if lanc.nom() == avant_nom:
            faute("the dropped file's name never reached the caption")
        if apres == avant:
            faute("the view still shows the job from before the drop")

        # Alt+2: the plan views (the lower one, simi(0), is the view from above); the wheel
        # over it, on the middle of the part: away from the user zooms out.
        touche(w, "alt+2")
        reveiller(cx, cy)
        bas = (10, 50 + (haut - 50) // 4, larg - 10, haut - 20)
        avant, _ = vue_stable(w, larg, haut, bas, 30, fond_au_coin=True)
        largeur = lambda z: z[3] - z[1]
        mx, my = ox + (avant[1] + avant[3]) // 2, oy + (avant[2] + avant[4]) // 2
        molette(mx, my, 4, 1, 1.0)
        reduit, _ = vue_stable(w, larg, haut, bas, fond_au_coin=True)
        molette(mx, my, 5, 1, 1.0)
        agrandi, _ = vue_stable(w, larg, haut, bas, fond_au_coin=True)
        print(f"2D wheel: part {largeur(avant)} px wide -> up {largeur(reduit)} -> down "
              f"{largeur(agrandi)}")
        if not (largeur(reduit) < 0.75 * largeur(avant) and largeur(agrandi) > 1.3 * largeur(reduit)):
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

    # ---- 2. the stock and port dialogs from the context menu ---------------------------------
    def premier_demarrage(nom, avec_dialogues):
        prog = dossier_programme(racine, nom)
        lanc = Lancement(prog, [echantillon])
        if not lanc.attendre_principale():
            return prog, None
        w, _, larg, haut, ox, oy = lanc.principale
        if avec_dialogues:
            for montees, titre in ((2, "stock"), (1, "port")):
                menu_contextuel(lanc, ox + larg // 2, oy + haut // 2, montees)
                d = lanc.dialogue()
                if not d:
                    faute(f"the context menu opened no {titre} dialog")
                    continue
                print(f"context menu: {titre} dialog '{d[1]}' {d[2]}x{d[3]}")
                cliquer_dans(d, 371 if titre == "stock" else 622, 452 if titre == "stock" else 495)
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
        print(f"first start, both dialogs cancelled vs none: {len(diff)} lines differ {diff[:10]}")
        if diff:
            faute("cancelled dialogs on a first start changed the settings file")

    # "Poursuivre" in the stock dialog saves at once.
    lanc = Lancement(prog_b, [echantillon])
    if lanc.attendre_principale():
        w, _, larg, haut, ox, oy = lanc.principale
        avant = octets(b)
        menu_contextuel(lanc, ox + larg // 2, oy + haut // 2, 2)
        d = lanc.dialogue()
        if not d:
            faute("the context menu opened no stock dialog")
        else:
            # The vice width ("Largeur de l'étau", a setting of the file), then OK.
            cliquer_dans(d, 300, 119)
            xdo("key", "ctrl+a")
            xdo("type", "37")
            time.sleep(0.3)
            cliquer_dans(d, 263, 452)
            lanc.attendre_fermeture(d[0])
            time.sleep(0.5)
            apres = octets(b)
            print(f"stock dialog confirmed: PARLO.SET {'changed' if apres != avant else 'unchanged'}")
            if apres == avant:
                faute("'Poursuivre' in the stock dialog did not save the settings")
            elif not [l for l in set(apres.split(b"\r\n")) - set(avant.split(b"\r\n")) if b"37" in l]:
                faute("the vice width typed is not in the saved settings")
        lanc.fermer()

    # ---- 3. settings the user protected or cannot write ---------------------------------------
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

    cas = []
    p = dossier_programme(racine, "lecture_seule")
    with open(os.path.join(p, REGLAGES), "wb") as f:
        f.write(modele)
    os.chmod(os.path.join(p, REGLAGES), 0o444)
    cas.append(("a PARLO.SET of mode 0444", p, None))
    if os.geteuid() == 0:
        p = dossier_programme(racine, "dossier_seul")
        with open(os.path.join(p, REGLAGES), "wb") as f:
            f.write(modele)
        a_la_personne(p)
        os.chmod(os.path.join(p, "PILOTES", "SET"), 0o555)
        cas.append(("a read-only settings folder", p, nobody))
    for quoi, p, qui in cas:
        lanc = Lancement(p, [echantillon], qui, env_nobody if qui else None)
        if lanc.attendre_principale():
            lanc.fermer()
            dit = len(lanc.boites)
            reste = octets(os.path.join(p, REGLAGES)) == modele
            print(f"{quoi}: file {'kept byte for byte' if reste else 'CHANGED'}, {dit} box(es) shown")
            if not reste:
                faute(f"{quoi} was replaced")
            if dit != 1:
                faute(f"{quoi}: the user was told {dit} times that the settings were not saved")
        else:
            print(lanc.journal())

    # ---- 4. an installed, read-only program folder -------------------------------------------
    if os.geteuid() == 0:
        p = dossier_programme(racine, "installe")
        with open(os.path.join(p, REGLAGES), "wb") as f:
            f.write(modele)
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
    for dossier, sous, fichiers in os.walk(racine):
        os.chmod(dossier, 0o755)
    shutil.rmtree(racine, ignore_errors=True)

if fautes:
    print(f"{len(fautes)} failed")
    sys.exit(1)
print("all passed")
