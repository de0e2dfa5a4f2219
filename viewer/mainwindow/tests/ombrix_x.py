"""The real ombrix driven with X events: its launch in a fresh program folder, its windows,
and what its pictures show. Shared by the scripts that test it as a user meets it; importing
it puts the suite's X helpers (ecran_x) within the scripts' reach.

    config.ombrix, config.langue   the program and the locale, set by the script first
                                   (demarrer, which also checks the display)

The scripts run under an X server of their own (tests/sous_x.py). They wait on what the
program shows, each wait bounded by DELAI: a loaded machine makes them slower, not wrong.
"""
import array
import collections
import colorsys
import ctypes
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
from ecran_x import est_boite, faute, fermer_fenetre, montree, xdo  # noqa: E402


class config:
    ombrix = None
    langue = "C.UTF-8"


# The settings file, in a program folder.
REGLAGES = os.path.join("PILOTES", "SET", "PARLO.SET")

# How long the program may take to show what it was asked, on a loaded machine.
DELAI = 120
# A picture that stayed the same this long, over three grabs, is what the program shows
# even when it was never seen at rest (au_repos): long, for a program at work may leave
# its picture unchanged for seconds (a dialog's changes applied, the view redrawn the same),
# and drops a key that comes meanwhile.
TENUE = 20


def demarrer(ombrix, langue, *outils):
    """Takes the program and the locale the script was given into config; exits when a tool
    of `outils` is missing or no X display can be reached (run the script through
    tests/sous_x.py)."""
    config.ombrix, config.langue = ombrix, langue
    ecran_x.exiger(*outils)
    if not ecran_x.ecran_joignable():
        print("no X display: run the script through tests/sous_x.py")
        sys.exit(1)


def conclure():
    """The script's verdict, once every check has run: exit 1 when one failed."""
    if ecran_x.fautes:
        print(f"{len(ecran_x.fautes)} failed")
        sys.exit(1)
    print("all passed")


def pixels(w, larg, haut):
    """The window's pixels as (r, g, b) rows."""
    return ecran_x.pixels(w, 0, 0, larg, haut)


class Grille:
    """A rectangle of a window as one 32-bit word a pixel (0xRRGGBB), row after row."""

    def __init__(self, mots, larg, haut):
        self.mots, self.larg, self.haut = mots, larg, haut

    def ligne(self, y, x0, x1):
        return self.mots[y * self.larg + x0:y * self.larg + x1]

    def couleurs(self, zone):
        """How many pixels of each colour the box (x0, y0, x1, y1) holds."""
        x0, y0, x1, y1 = zone
        comptes = collections.Counter()
        for y in range(y0, min(y1, self.haut)):
            comptes.update(self.ligne(y, x0, x1))
        return comptes

    def zone(self, zone):
        """The box's pixels, as a Grille of its own."""
        x0, y0, x1, y1 = zone
        mots = array.array("I")
        for y in range(y0, min(y1, self.haut)):
            mots.extend(self.ligne(y, x0, x1))
        return Grille(mots, x1 - x0, min(y1, self.haut) - y0)


def grille(w, x=0, y=0, larg=None, haut=None):
    """A rectangle of window w on $DISPLAY as a Grille, the whole window by default; None when
    the window cannot be read. Read as words, a grab costs milliseconds where rows of
    tuples cost a second: the scripts look at the screen as often as they like."""
    x11 = ecran_x._xlib()
    ecran = ecran_x._ecran()
    if not ecran:
        return None
    if larg is None or haut is None:
        geo = xdo("getwindowgeometry", str(w))
        taille = geo.split("Geometry:")[-1].strip() if "Geometry:" in geo else "0x0"
        larg, haut = (int(v) for v in taille.split("x"))
    p = x11.XGetImage(ecran, w, x, y, larg, haut, 0xFFFFFFFF, 2)  # ZPixmap
    if not p:
        return None
    im = ctypes.cast(p, ctypes.POINTER(ecran_x._XImage)).contents
    try:
        if im.bits_per_pixel != 32:
            return None
        brut = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        larg, haut, pas = im.width, im.height, im.bytes_per_line
    finally:
        x11.XDestroyImage(p)
    mots = array.array("I")
    if pas == 4 * larg:
        mots.frombytes(brut)
    else:
        for ligne in range(haut):
            mots.frombytes(brut[ligne * pas:ligne * pas + 4 * larg])
    # A 24-bit screen leaves the fourth byte to the server.
    if mots and max(mots) >> 24:
        mots = array.array("I", (m & 0xFFFFFF for m in mots))
    return Grille(mots, larg, haut)


def ecarts(a, b):
    """How many pixels differ between two Grilles of one size (all of them otherwise)."""
    if a is None or b is None or (a.larg, a.haut) != (b.larg, b.haut):
        return max(len(a.mots) if a else 0, len(b.mots) if b else 0)
    if a.mots == b.mots:
        return 0
    return sum(p != q for p, q in zip(a.mots, b.mots))


def fenetres(pid):
    """(window, name, width, height, x, y) of the process's visible windows, asked of one
    xdotool (a process started costs much on a loaded machine)."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "",
                        "getwindowname", "%@", "getwindowgeometry", "--shell", "%@"],
                       capture_output=True, text=True, timeout=60)
    lignes = r.stdout.split("\n")
    geos = [i for i, l in enumerate(lignes) if l.startswith("WINDOW=")]
    if r.returncode == 0 and geos and geos[0] == len(geos):
        out = []
        for nom, i in zip(lignes, geos):
            v = dict(l.split("=", 1) for l in lignes[i:i + 6] if "=" in l)
            try:
                out.append((int(v["WINDOW"]), nom, int(v["WIDTH"]), int(v["HEIGHT"]),
                            int(v["X"]), int(v["Y"])))
            except (KeyError, ValueError):
                break
        else:
            return out
    # A window gone between the questions: one question at a time.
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


def boites(pid):
    """fenetres(pid) less what is no dialog or message box: the main window, menus, a
    completer's list (Qt names it after the program, as it may name a box), tooltips."""
    return [f for f in fenetres(pid) if est_boite(f[0])]


def touche(w, k):
    xdo("windowfocus", "--sync", str(w), "key", "--clearmodifiers", k)


def octets(chemin):
    with open(chemin, "rb") as f:
        return f.read()


# --- one run of the program ----------------------------------------------------------------------
def serveur_x():
    """The pid of the X server of $DISPLAY when it is an Xvfb of this machine, else None:
    the one sous_x.py started says its pid; otherwise the lock file of display :N holds its
    server's pid (the display number Xvfb picked itself is on no command line)."""
    def xvfb(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                programme = f.read().split(b"\0")[0]
        except OSError:
            return None
        return pid if os.path.basename(programme) == b"Xvfb" else None

    try:
        return xvfb(int(os.environ["SUITE_XVFB_PID"]))
    except (KeyError, ValueError):
        pass
    numero = os.environ.get("DISPLAY", "").partition(":")[2].split(".")[0]
    try:
        with open(f"/tmp/.X{int(numero)}-lock") as f:
            return xvfb(int(f.read().strip()))
    except (OSError, ValueError):
        return None


def _temps_cpu(pid):
    """The user and system CPU time of a process so far, in clock ticks (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            ligne = f.read()
    except OSError:
        return 0
    champs = ligne[ligne.rindex(")") + 2:].split()
    return int(champs[11]) + int(champs[12])


def _demandes(pid):
    """{thread: nanoseconds it ran or waited for a processor so far} of a process's threads
    ({} once it is gone)."""
    vus = {}
    try:
        fils = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return vus
    for t in fils:
        try:
            with open(f"/proc/{pid}/task/{t}/schedstat") as f:
                couru, attendu = f.read().split()[:2]
            vus[t] = int(couru) + int(attendu)
        except (OSError, ValueError):
            pass
    return vus


def occupe(pid):
    """Whether the main thread of the process (a window's events, an X server's requests) is
    running or waiting for a processor (or the disk). The threads that draw for it are seen
    by the CPU time they spend."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            ligne = f.read()
    except OSError:
        return False
    return ligne[ligne.rindex(")") + 2:][:1] in "RD"


def au_travail(pid):
    """Whether a thread of the process is running or waiting for a processor (or the disk):
    its main thread, or one that draws for it while the main thread waits. On a loaded
    machine a thread may wait for a processor a good part of a second, spending nothing
    meanwhile: only its state shows it at work."""
    try:
        fils = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return False
    for t in fils:
        try:
            with open(f"/proc/{pid}/task/{t}/stat") as f:
                ligne = f.read()
        except OSError:
            continue
        if ligne[ligne.rindex(")") + 2:][:1] in "RD":
            return True
    return False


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
        self.serveur = serveur_x()
        # A file named on the command line is opened by the first activation's steps, after
        # the boxes they show: until its caption names it, the start-up is not over.
        self.fichier_nomme = bool(args)

    def au_repos(self, duree=0.15):
        """Whether the program, and the X server that draws for it, rest for `duree` seconds:
        none of their threads running or waiting for a processor at two looks in a row,
        little CPU time spent (the window's 20 ms timer costs some on a loaded machine), and
        their threads running or waiting for a processor less than half of the time. A busy
        program leaves its last picture on the screen, and two grabs of it agree: only a
        program at rest has shown what it was asked, and takes the next key (one that comes
        while another is still at work is dropped, as the window is made to)."""
        pids = [self.p.pid] + ([self.serveur] if self.serveur else [])
        avant = sum(map(_temps_cpu, pids))
        demandes = [_demandes(p) for p in pids]
        debut = time.monotonic()
        fin = debut + duree
        deja = False
        while True:
            maintenant = any(map(au_travail, pids))
            if maintenant and deja:
                time.sleep(0.05)
                return False
            deja = maintenant
            if time.monotonic() >= fin:
                break
            time.sleep(0.025)
        # Clock ticks of 10 ms: a fifth of the time at most.
        if sum(map(_temps_cpu, pids)) - avant > max(2, duree * 100 / 5):
            return False
        # A program at work is always running or waiting for a processor, however loaded
        # the machine, in one of its threads or the server's (a main thread that waits on
        # the server or on its drawing threads sleeps meanwhile); one at rest wakes for its
        # timer now and then: less than half of the time, over all of them. (A thread's
        # times grow once it runs: one kept waiting all along is seen by its state above.)
        ecoule = time.monotonic() - debut
        demande = sum(n - avant_p.get(t, n) for p, avant_p in zip(pids, demandes)
                      for t, n in _demandes(p).items())
        return demande <= ecoule * 1e9 / 2

    def attendre_repos(self, delai=DELAI):
        """Waits until the program rests (au_repos); False when it never did within delai s."""
        fin = time.monotonic() + delai
        while time.monotonic() < fin:
            if self.p.poll() is not None or self.au_repos():
                return True
        return False

    def repondre(self, attente=0.5):
        """Answers the boxes up now with Return; returns their titles."""
        vues = []
        for w, nom, *_ in boites(self.p.pid):
            if nom == "VAKOR":
                vues.append(nom)
                touche(w, "Return")
        self.boites += vues
        time.sleep(attente)
        return vues

    def attendre_principale(self, delai=DELAI):
        """The main window once it is up with no box over it and the program at rest (the
        boxes of the start-up answered with Return)."""
        fin = time.time() + delai
        while time.time() < fin and self.p.poll() is None:
            boites = self.repondre(0)
            # The window as it stands now: Qt may make it anew (the GL canvas), with its name.
            for w, nom, larg, haut, x, y in fenetres(self.p.pid):
                if nom.startswith("Parlo"):
                    self.principale = (w, nom, larg, haut, x, y)
            demarree = self.principale and (not self.fichier_nomme or
                                            self.principale[1].rstrip() != "Parlo  -")
            if demarree and not boites and self.au_repos(0.3):
                break
            time.sleep(0.1)
        if not self.principale:
            faute("the main window never showed")
        return self.principale

    def nom(self):
        return xdo("getwindowname", str(self.principale[0]))

    def dialogue(self, attente=DELAI):
        """The first dialog up other than the message boxes, once it is painted (what the
        pointer does then falls on its controls); None when none came."""
        fin = time.time() + attente
        while time.time() < fin:
            autres = [f for f in boites(self.p.pid)
                      if f[0] != self.principale[0] and f[1] and f[1] != "VAKOR"]
            # One that went meanwhile is no answer: the next look finds what came instead.
            if autres and self.attendre_boite(autres[0]):
                return autres[0]
            time.sleep(0.1)
        return None

    def stable(self, lire, voulu=None, pendant=None, delai=DELAI, fenetre=None):
        """What lire() reads of the screen (a value and the grab it came from) once two
        readings in a row agree with the program at rest between them, or have stayed the
        same for TENUE seconds over three readings, and the value holds voulu(value, grab)
        when given: (True, value, grab) then, (False, the last ones) at the deadline, once
        the program ended, or once the window read (`fenetre`, given) is gone. pendant()
        runs before each reading (answering boxes); when it did something, the readings
        start afresh."""
        fin = time.monotonic() + delai
        avant, depuis, fois, repos = None, 0, 0, False
        while True:
            fini = (time.monotonic() > fin or self.p.poll() is not None
                    or (fenetre is not None and not montree(fenetre)))
            if pendant and pendant() and not fini:
                avant, fois = None, 0
                self.au_repos()
                continue
            z, g = lire()
            if z is None or z != avant:
                avant, depuis, fois, repos = z, time.monotonic(), 0, False
            fois += 1
            tenu = repos or (fois >= 3 and time.monotonic() - depuis >= TENUE)
            if z is not None and fois >= 2 and tenu and (voulu is None or voulu(z, g)):
                return True, z, g
            if fini:
                return False, z, g
            repos = self.au_repos()

    def attendre_peinte(self, fenetre, delai=DELAI):
        """Waits until a window shows a steady picture of more than one colour (stable);
        False when it did not within delai s."""
        w, _, larg, haut, _, _ = fenetre

        def lire():
            g = grille(w, 0, 0, larg, haut)
            return (g.mots if g else None), g

        return self.stable(lire, lambda mots, _: len(set(mots)) > 1, delai=delai,
                           fenetre=w)[0]

    def attendre_boite(self, fenetre, delai=DELAI):
        """Waits until a box or dialog is painted (attendre_peinte); whether it is still up
        to be answered then, painted or at the deadline (False once it has gone)."""
        return self.attendre_peinte(fenetre, delai) or montree(fenetre[0])

    def attendre_fermeture(self, w, attente=DELAI):
        """Waits until window w is gone (destroyed or hidden); False when it is still up
        after `attente` s."""
        fin = time.time() + attente
        while time.time() < fin:
            if not montree(w):
                return True
            time.sleep(0.1)
        return not montree(w)

    def fermer(self):
        """Closes the main window as a window manager would, answers the boxes that come,
        and waits for the end; False when it did not end well."""
        fermer_fenetre(self.principale[0])
        fin = time.time() + DELAI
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
    """A program folder as a fresh build leaves it: the build's SYSTEM folder and none of the
    suite's own folders (PILOTES/SET), which the program makes when it writes there."""
    prog = os.path.join(racine, nom)
    os.makedirs(prog)
    shutil.copytree(os.path.join(os.path.dirname(config.ombrix), "SYSTEM"), os.path.join(prog, "SYSTEM"))
    return prog


def effacer(racine):
    """Removes a test's folder with the folders it made read-only."""
    for dossier, _, _ in os.walk(racine):
        os.chmod(dossier, 0o755)
    shutil.rmtree(racine, ignore_errors=True)


def poser_reglages(prog, contenu):
    """A settings file a test starts from, put in the program folder with its folder; its
    path."""
    chemin = os.path.join(prog, REGLAGES)
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "wb") as f:
        f.write(contenu)
    return chemin


# --- what the pictures show -----------------------------------------------------------------------
def zone_dessinee(image, x0, y0, x1, y1, fond_au_coin=False):
    """(count, left, top, right, bottom, mean x) of the pixels in the box of a Grille that
    differ from the background: its most common colour, or the colour of its top-left corner
    (a plan view, whose stock can cover more than its background)."""
    comptes = image.couleurs((x0, y0, x1, y1))
    if not comptes:
        return (0, 0, 0, 0, 0, 0)
    fond = image.ligne(y0, x0, x0 + 1)[0] if fond_au_coin else comptes.most_common(1)[0][0]
    n, g, h, d, b, sx = 0, x1, y1, x0, y0, 0
    for y in range(y0, min(y1, image.haut)):
        ligne = image.ligne(y, x0, x1)
        if ligne.count(fond) == len(ligne):
            continue
        xs = [x for x, px in enumerate(ligne, x0) if px != fond]
        n += len(xs)
        sx += sum(xs)
        g, h, d, b = min(g, xs[0]), min(h, y), max(d, xs[-1]), y
    return (n, g, h, d, b, sx / n if n else 0)


def vue_stable(lanc, zone, voulu=None, fond_au_coin=False, mesure=None, pendant=None,
               delai=DELAI):
    """What mesure(grab, zone) reads of the main window, by default its drawn part
    (zone_dessinee), once it is steady (Lancement.stable: a busy program leaves its last
    picture up) and holds voulu(reading, grab) when given (a gesture's effect: the picture
    can still be the one before it). (True, reading, grab) then, (False, the last ones) at
    the deadline."""
    if mesure is None:
        mesure = lambda image, z: zone_dessinee(image, *z, fond_au_coin)  # noqa: E731
    w, _, larg, haut, _, _ = lanc.principale

    def lire():
        g = grille(w, 0, 0, larg, haut)
        return (mesure(g, zone) if g else None), g

    return lanc.stable(lire, voulu, pendant, delai, fenetre=w)


def teintes(image, zone):
    """{hue in degrees, by steps of 30: pixels} of the box of a Grille, its background and its
    greys left out."""
    comptes = image.couleurs(zone)
    fond = comptes.most_common(1)[0][0]
    t = {}
    for m, n in comptes.items():
        r, g, b = m >> 16 & 255, m >> 8 & 255, m & 255
        if m == fond or max(r, g, b) - min(r, g, b) <= 60:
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


def menu(lanc, x, y):
    """Right click at (x, y); the menu's window once it shows painted (it opens at the
    pointer), or None."""
    xdo("mousemove", str(x), str(y), "click", "3")
    fin = time.monotonic() + DELAI
    while time.monotonic() < fin:
        for f in fenetres(lanc.p.pid):
            if f[0] != lanc.principale[0] and abs(f[4] - x) <= 8 and abs(f[5] - y) <= 8:
                lanc.attendre_peinte(f)
                return f
        time.sleep(0.1)
    return None


def menu_contextuel(lanc, x, y, montees):
    """Right click on the view, once the menu shows `montees` times Up from its bottom, then
    Return; the pointer stays where it is afterwards. False when no menu came."""
    if not menu(lanc, x, y):
        faute("a right click on the view showed no menu")
        return False
    xdo("key", *["Up"] * montees, "Return")
    return True


def cliquer_dans(fenetre, x, y):
    """A left click at (x, y) in the window: one xdotool, so the click follows the move."""
    xdo("mousemove", "--window", str(fenetre[0]), str(x), str(y), "click", "1")


def signature(image, zone):
    """What a view shows, from the colours of a box of its picture (a Grille): the share of the 3D view's cyan stock, the pixels of the red and orange
    paths, of the green stock outline, and the share of the plan view's dark green stock."""
    x0, y0, x1, y1 = zone
    comptes = {(m >> 16 & 255, m >> 8 & 255, m & 255): n for m, n in image.couleurs(zone).items()}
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


def sorte(s):
    """"3D", "plan", "iso" or "vide", from a view's signature."""
    if s.get("cyan", 0) >= 0.08:
        return "3D"
    if s.get("chemin", 0) >= 100 and s.get("brut", 0) >= 100:
        return "plan" if s.get("fond_brut", 0) >= 0.1 else "iso"
    return "vide"


def attendre_vue(lanc, voulu, delai=DELAI, pendant=None):
    """Looks at the view until voulu(signature, grab) holds for two grabs that agree with the
    program at rest between them: (True, signature, grab) then, or (False, the last ones) at
    the deadline (vue_stable)."""
    _, _, larg, haut, _, _ = lanc.principale
    return vue_stable(lanc, (10, 50, larg - 10, haut - 10), voulu, mesure=signature,
                      pendant=pendant, delai=delai)


def vue(lanc, attendu, delai=DELAI):
    """What the view shows ("3D", "plan", "iso" or "vide", with the figures it was told
    from) as soon as it shows `attendu` with the program at rest; what it shows at the
    deadline otherwise."""
    _, s, _ = attendre_vue(lanc, lambda s, g: sorte(s) == attendu, delai)
    return sorte(s or {}), s or {}
