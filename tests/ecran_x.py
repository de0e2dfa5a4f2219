"""An X server of a test's own, and what a user and a window manager do to windows on it.

    with EcranX() as x:
        x.nom                  ":N", for the DISPLAY of the programs started on it
        x.fenetres(pid)        [(window, name)] of the visible, named windows of process pid
        x.touche(w, "Return")  a key to window w, focused first
        x.fermer(w)            WM_DELETE_WINDOW, what a window manager sends when the user
                               closes a window
        x.texte(w)             the text of a message box, selected with the mouse

    attendre(condition, delai)  polls until condition() is true or delai seconds have passed
                                (or, given tant_que, until tant_que() turns false: a window
                                waited on that has gone)
    arreter(processus)          stops a process and waits for it

On the display a test was started on ($DISPLAY, under sous_x.py):
    ecran_joignable()           whether $DISPLAY can be reached
    xdo(*args)                  xdotool's answer
    pixels(w, x, y, l, h)       a rectangle of window w as rows of (r, g, b)
    fermer_fenetre(w)           WM_DELETE_WINDOW, as EcranX.fermer
    montree(w)                  whether window w still exists and is shown
    nature(w)                   what kind of window w is: "boite" (a dialog or a message
                                box), "popup" (a menu, a completer's list, a tooltip),
                                "fenetre" (any other), None once it is gone
    est_boite(w)                nature(w) == "boite": what a test may answer or close
    etats(w)                    what the window's _NET_WM_STATE asks a window manager to show
                                ("MAXIMIZED_VERT", ...)
    agrandir(w)                 what a window manager does when the user maximises window w
    retablir(w, (x, y, l, h))   ... and when the user restores it to that place and size

What a test script saw go wrong:
    exiger("xdotool", ...)      ends the script when a tool it drives is missing
    faute(texte)                prints and keeps one; fautes holds them, for the exit code

Xvfb picks its display number itself (-displayfd), so tests that run at once never share
one, and says when it is ready to take clients; sous_x.py runs a test script on one. Keys
and clicks go through xdotool, the selection through xclip.
"""
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import time

fautes = []


def faute(texte):
    print("FAUTE:", texte)
    fautes.append(texte)


def exiger(*outils):
    for outil in outils:
        if not shutil.which(outil):
            print(f"{outil} is missing: ./do deps installs it")
            sys.exit(1)


def xdo(*args, env=None):
    r = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=60)
    return r.stdout.strip()


def attendre(condition, delai, pas=0.3, tant_que=None):
    """condition()'s first true value, polled every `pas` seconds for at most `delai`;
    None when it never came. Given tant_que, the wait also ends (None) as soon as
    tant_que() is false: what it waits on has gone, and will not come back."""
    fin = time.monotonic() + delai
    while True:
        v = condition()
        if v or time.monotonic() >= fin:
            return v or None
        if tant_que is not None and not tant_que():
            return condition() or None
        time.sleep(pas)


def principale_calme(p, regarder, delai, pas=0.3):
    """The main window once it shows with no box over it, the same over three looks in a row
    (a window can be made again while the program starts); None when it never did, or the
    program p ended. regarder() takes one look: (main window or None, whether a box is up)."""
    vues = []

    def calme():
        if p.poll() is not None:
            return "fini"
        w, boite = regarder()
        vues.append(None if boite else w)
        return w if w and vues[-3:] == [w] * 3 else None

    w = attendre(calme, delai, pas)
    return None if w == "fini" else w


def arreter(p):
    """Stops a process started by a test and waits for it: asked first, killed if it lingers."""
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(20)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


_x11 = None
# Errors (a window gone meanwhile) are the tests' business, not a reason to end the process.
_SANS_ERREUR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def _xlib():
    global _x11
    if _x11 is None:
        x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(ctypes.cast(_SANS_ERREUR, ctypes.c_void_p))
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        x.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetAtomName.restype = ctypes.c_void_p
        x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_void_p, ctypes.c_int]
        x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        _x11 = x
    return _x11


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_ecran_courant = None


def _ecran():
    """$DISPLAY, opened once; None when it cannot be reached."""
    global _ecran_courant
    if _ecran_courant is None:
        _ecran_courant = _xlib().XOpenDisplay(None) or None
    return _ecran_courant


def ecran_joignable():
    return _ecran() is not None


def pixels(w, x, y, larg, haut):
    """The pixels of a rectangle of window w on $DISPLAY (a 24-bit screen, 32 bits a pixel) as
    rows of (r, g, b); [] when the window cannot be read."""
    x11 = _xlib()
    if not _ecran():
        return []
    p = x11.XGetImage(_ecran(), w, x, y, larg, haut, 0xFFFFFFFF, 2)  # ZPixmap
    if not p:
        return []
    im = ctypes.cast(p, ctypes.POINTER(_XImage)).contents
    brut = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    hauteur, largeur, ligne_octets = im.height, im.width, im.bytes_per_line
    x11.XDestroyImage(p)
    return [[(brut[b + 4 * c + 2], brut[b + 4 * c + 1], brut[b + 4 * c])
             for c in range(largeur)]
            for b in (l * ligne_octets for l in range(hauteur))]


class _Attributs(ctypes.Structure):
    """XWindowAttributes."""
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_VISIBLE = 2  # IsViewable: mapped, and its parents too


def _attributs(ecran, w):
    """The window's attributes, None once it is gone (the error is swallowed)."""
    a = _Attributs()
    if not ecran or not _xlib().XGetWindowAttributes(ecran, w, ctypes.byref(a)):
        return None
    return a


def _atomes(ecran, w, nom):
    """The names in the window's atom list property `nom` ([] when it has none)."""
    x = _xlib()
    type_reel, format_reel = ctypes.c_ulong(), ctypes.c_int()
    n, reste, donnees = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    propriete = x.XInternAtom(ecran, nom, 0)
    atome = x.XInternAtom(ecran, b"ATOM", 0)
    if x.XGetWindowProperty(ecran, w, propriete, 0, 32, 0, atome, ctypes.byref(type_reel),
                            ctypes.byref(format_reel), ctypes.byref(n), ctypes.byref(reste),
                            ctypes.byref(donnees)) != 0:
        return []
    try:
        if not donnees.value or format_reel.value != 32:
            return []
        atomes = ctypes.cast(donnees, ctypes.POINTER(ctypes.c_ulong))[:n.value]
    finally:
        if donnees.value:
            x.XFree(donnees)
    noms = []
    for a in atomes:
        p = x.XGetAtomName(ecran, a)
        if p:
            noms.append(ctypes.string_at(p).decode())
            x.XFree(p)
    return noms


def _types(ecran, w):
    """The names in the window's _NET_WM_WINDOW_TYPE, the first the one meant."""
    return [t.removeprefix("_NET_WM_WINDOW_TYPE_")
            for t in _atomes(ecran, w, b"_NET_WM_WINDOW_TYPE")]


# The window types of a toolkit's short-lived windows: menus, a completer's or a combo's
# list, tooltips. A test answers none of them.
_TYPES_POPUP = {"MENU", "DROPDOWN_MENU", "POPUP_MENU", "COMBO", "TOOLTIP", "NOTIFICATION", "DND",
                "SPLASH", "UTILITY", "TOOLBAR", "DOCK", "DESKTOP"}


def _nature(ecran, w):
    a = _attributs(ecran, w)
    if a is None or a.map_state != _VISIBLE:
        return None
    types = _types(ecran, w)
    # Override-redirect windows (Qt's popups and tooltips) are placed by their program, past
    # any window manager: never a dialog.
    if a.override_redirect or (types and types[0] in _TYPES_POPUP):
        return "popup"
    parent = ctypes.c_ulong()
    transitoire = _xlib().XGetTransientForHint(ecran, w, ctypes.byref(parent)) and parent.value
    if (types and types[0] == "DIALOG") or transitoire:
        return "boite"
    return "fenetre"


def montree(w):
    """Whether window w on $DISPLAY still exists and is shown (a popup is hidden or destroyed
    the moment it is done with; a grab of it then reads nothing)."""
    a = _attributs(_ecran(), w)
    return a is not None and a.map_state == _VISIBLE


def nature(w):
    """What window w on $DISPLAY is: "boite" for a dialog or a message box (a window of the
    dialog type, or one its program made transient for another, as toolkits make them; a
    program's main window too when it is a dialog), "popup" for a menu, a completer's list or
    a tooltip (override-redirect, or of a popup's type, whatever else it says: Qt makes a
    completer's list transient for its dialog, of the normal type), "fenetre" for any other
    window, None once it is gone or hidden."""
    return _nature(_ecran(), w)


def est_boite(w):
    """Whether window w on $DISPLAY is a dialog or a message box, shown now."""
    return nature(w) == "boite"


def etats(w):
    """What _NET_WM_STATE says of window w on $DISPLAY, its names less their prefix
    ("MAXIMIZED_VERT", "MAXIMIZED_HORZ", "HIDDEN"...): what a window manager is asked to show,
    before it shows it (a program writes it there itself while its window is not up)."""
    if not _ecran():
        return []
    return [e.removeprefix("_NET_WM_STATE_") for e in _atomes(_ecran(), w, b"_NET_WM_STATE")]


def _comme_le_gestionnaire(w, etats, geometrie):
    """What a window manager does to window w on $DISPLAY: writes the states `etats` in its
    _NET_WM_STATE, then gives it `geometrie` (x, y, width, height)."""
    x = _xlib()
    ecran = _ecran()
    if not ecran:
        return
    liste = (ctypes.c_ulong * max(1, len(etats)))(*[x.XInternAtom(ecran, e, 0) for e in etats])
    x.XChangeProperty(ecran, w, x.XInternAtom(ecran, b"_NET_WM_STATE", 0),
                      x.XInternAtom(ecran, b"ATOM", 0), 32, 0, ctypes.cast(liste, ctypes.c_void_p),
                      len(etats))  # PropModeReplace
    if geometrie:
        x.XMoveResizeWindow(ecran, w, *geometrie)
    x.XSync(ecran, 0)


def agrandir(w):
    """What a window manager does when the user maximises window w on $DISPLAY: says so in
    the window's _NET_WM_STATE, then spreads the window over the whole screen."""
    racine = _attributs(_ecran(), _xlib().XDefaultRootWindow(_ecran())) if _ecran() else None
    _comme_le_gestionnaire(w, [b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ"],
                           racine and (0, 0, racine.width, racine.height))


def retablir(w, geometrie):
    """What a window manager does when the user restores window w on $DISPLAY: empties the
    window's _NET_WM_STATE and puts it back where and as large as it was (x, y, width,
    height)."""
    _comme_le_gestionnaire(w, [], geometrie)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


def _fermer(ecran, w):
    x = _xlib()
    e = _ClientMessage()
    e.type = 33  # ClientMessage
    e.window = w
    e.message_type = x.XInternAtom(ecran, b"WM_PROTOCOLS", 0)
    e.format = 32
    e.l[0] = x.XInternAtom(ecran, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(ecran, w, 0, 0, ctypes.byref(e))
    x.XSync(ecran, 0)


def fermer_fenetre(w):
    """What a window manager sends when the user closes window w on $DISPLAY."""
    if _ecran():
        _fermer(_ecran(), w)


def _avec_parent():
    """In the X server about to start: ended when the process that started it ends, however
    that ends (a test killed at its timeout leaves no server behind)."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM, 0, 0, 0)  # PR_SET_PDEATHSIG


class EcranX:
    def __init__(self, taille="1280x1024x24"):
        self.taille = taille
        self.nom = None
        self.serveur = None
        self.ecran = None

    def __enter__(self):
        lire, ecrire = os.pipe()
        try:
            self.serveur = subprocess.Popen(
                ["Xvfb", "-displayfd", str(ecrire), "-screen", "0", self.taille, "-nolisten", "tcp",
                 "-noreset"], pass_fds=(ecrire,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_avec_parent)
            os.close(ecrire)
            ecrire = None
            lu = b""
            fin = time.monotonic() + 60
            while not lu.endswith(b"\n") and time.monotonic() < fin:
                if select.select([lire], [], [], 1)[0]:
                    morceau = os.read(lire, 32)
                    if not morceau:
                        break
                    lu += morceau
        finally:
            if ecrire is not None:
                os.close(ecrire)
            os.close(lire)
        if not lu.strip().isdigit():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start (is xvfb installed? ./do deps installs it)")
        self.nom = ":" + lu.decode().strip()
        self.ecran = _xlib().XOpenDisplay(self.nom.encode())
        return self

    def __exit__(self, *_):
        if self.ecran:
            _xlib().XCloseDisplay(self.ecran)
            self.ecran = None
        if self.serveur:
            arreter(self.serveur)
        return False

    def env(self):
        env = {k: v for k, v in os.environ.items() if k != "XAUTHORITY"}
        env["DISPLAY"] = self.nom
        # Whether the server is at work is part of whether a program at rest has drawn
        # (a display picked by -displayfd may have no lock file to find its server by).
        if self.serveur:
            env["SUITE_XVFB_PID"] = str(self.serveur.pid)
        return env

    def xdo(self, *args):
        return xdo(*args, env=self.env())

    def fenetres(self, pid):
        vues = []
        for w in self.xdo("search", "--onlyvisible", "--pid", str(pid), "--name", "").split():
            nom = self.xdo("getwindowname", w)
            if nom:
                vues.append((int(w), nom))
        return vues

    def touche(self, w, k):
        self.xdo("windowfocus", "--sync", str(w))
        self.xdo("key", "--clearmodifiers", k)

    def fermer(self, w):
        _fermer(self._connexion(), w)

    def _connexion(self):
        # A display named but not started here (one a test was given) is opened when first
        # asked about.
        if not self.ecran and self.nom:
            self.ecran = _xlib().XOpenDisplay(self.nom.encode()) or None
        return self.ecran

    def montree(self, w):
        """Whether window w still exists and is shown (ecran_x.montree on this display)."""
        a = _attributs(self._connexion(), w)
        return a is not None and a.map_state == _VISIBLE

    def nature(self, w):
        """ecran_x.nature on this display."""
        return _nature(self._connexion(), w) if self._connexion() else None

    def texte(self, w):
        """A message box's text as the user selects it: a triple click on its first line
        selects the paragraph, which X holds as the PRIMARY selection. On a machine so loaded
        that the clicks come apart only a word is selected: the clicks are tried again, for
        two minutes at most."""
        geo = self.xdo("getwindowgeometry", str(w))
        taille = geo.split("Geometry:")[-1].strip() if "Geometry:" in geo else "0x0"
        largeur = int(taille.split("x")[0])

        def primaire():
            r = subprocess.run(["xclip", "-o", "-selection", "primary"], env=self.env(),
                               capture_output=True, timeout=30)
            return r.stdout.decode(errors="replace") if r.returncode == 0 else ""

        meilleur = ""
        fin = time.monotonic() + 120
        # A box gone meanwhile (answered by its program, or never a box) has nothing to read.
        while time.monotonic() < fin and self.montree(w):
            # The text begins beside the icon, a line's height below the top.
            self.xdo("mousemove", "--window", str(w), str(largeur // 2), "20")
            self.xdo("click", "--repeat", "3", "--delay", "80", "1")
            lu = attendre(primaire, 10, tant_que=lambda: self.montree(w)) or ""
            if len(lu) > len(meilleur):
                meilleur = lu
            if " " in meilleur.strip():
                break
        return meilleur
