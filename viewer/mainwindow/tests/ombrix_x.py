"""The real ombrix driven with X events: its launch in a fresh program folder, its windows,
and what its pictures show. Shared by the scripts that test it as a user meets it.

    config.ombrix, config.langue   the program and the locale, set by the script first
"""
import colorsys
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The suite's X helpers live at the top of the tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests"))
import ecran_x  # noqa: E402
from ecran_x import faute, fermer_fenetre, xdo  # noqa: E402


class config:
    ombrix = None
    langue = "C.UTF-8"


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
        env = dict(os.environ, SUITE_PROGRAM_DIR=prog, SUITE_WINDOWS_DIR=prog, LC_ALL=config.langue,
                   LANG=config.langue)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(env_plus or {})
        self.sortie = tempfile.TemporaryFile()
        self.p = subprocess.Popen([config.ombrix, *args], env=env, stdout=self.sortie, stderr=subprocess.STDOUT,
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
    shutil.copytree(os.path.join(os.path.dirname(config.ombrix), "SYSTEM"), os.path.join(prog, "SYSTEM"))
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


def vue_stable(w, larg, haut, zone, essais=20, fond_au_coin=False, mesure=None):
    """Grabs until two grabs in a row agree (a frame drawn after an event can come late);
    what agreed is mesure(image, zone), by default the drawn part (zone_dessinee)."""
    if mesure is None:
        mesure = lambda image, z: zone_dessinee(image, *z, fond_au_coin)  # noqa: E731
    avant = None
    image = []
    for _ in range(essais):
        time.sleep(0.4)
        image = pixels(w, larg, haut)
        if not image:
            continue
        z = mesure(image, zone)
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


def menu_contextuel(lanc, x, y, montees):
    """Right click on the view, `montees` times Up from the bottom of the menu, Return; the
    pointer stays where it is afterwards."""
    xdo("mousemove", str(x), str(y))
    time.sleep(0.3)
    xdo("click", "3")
    time.sleep(1)
    for _ in range(montees):
        xdo("key", "Up")
        time.sleep(0.1)
    xdo("key", "Return")
    time.sleep(0.5)


def cliquer_dans(fenetre, x, y):
    w = fenetre[0]
    xdo("mousemove", "--window", str(w), str(x), str(y))
    time.sleep(0.3)
    xdo("click", "1")


def signature(image, zone):
    """What a view shows, from its colours: the share of the 3D view's cyan stock, the
    pixels of the red and orange paths, of the green stock outline, and the share of the
    plan view's dark green stock."""
    x0, y0, x1, y1 = zone
    comptes = {}
    for y in range(y0, y1):
        for px in image[y][x0:x1]:
            comptes[px] = comptes.get(px, 0) + 1
    total = max(1, (x1 - x0) * (y1 - y0))
    cyan = chemin = brut = fond = 0
    for (r, g, b), n in comptes.items():
        h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
        h *= 360
        if s > 0.4 and v > 0.4:
            if 160 <= h <= 200:
                cyan += n
            elif h < 45 or h > 330:
                chemin += n
            elif 90 <= h <= 150:
                brut += n
        elif s > 0.6 and 0.05 < v <= 0.4 and 90 <= h <= 150:
            fond += n
    return {"cyan": round(cyan / total, 2), "chemin": chemin // 50 * 50, "brut": brut // 50 * 50,
            "fond_brut": round(fond / total, 2)}
