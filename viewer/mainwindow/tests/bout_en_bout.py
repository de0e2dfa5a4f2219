#!/usr/bin/env python3
"""The real ombrix as a user meets it, under its own X server (run it through xvfb-run).

    bout_en_bout.py OMBRIX SAMPLE LOCALE

A fresh program folder (the SYSTEM folder of the build, nothing else); the program opens
SAMPLE in LOCALE. Message boxes of the first start are answered with Return. Then: a grab
of the main window shows the job in 3D (colours other than the view's background), F7
opens the settings dialog, Escape closes it, closing the main window as a window manager
would ends the program and writes PILOTES/SET/PARLO.SET. Prints what it saw; exit 0 when
all holds.
"""
import colorsys
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

ombrix, echantillon, langue = sys.argv[1], sys.argv[2], sys.argv[3]
fautes = []


def faute(texte):
    print("FAUTE:", texte)
    fautes.append(texte)


for outil in ("xdotool",):
    if not shutil.which(outil):
        print(f"{outil} is missing: ./do deps installs it")
        sys.exit(1)

# --- X through Xlib ---------------------------------------------------------------------------
x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
GESTIONNAIRE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(ctypes.cast(GESTIONNAIRE, ctypes.c_void_p))
ecran = x11.XOpenDisplay(None)
if not ecran:
    print("no X display: run under xvfb-run")
    sys.exit(1)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


def fermer_fenetre(w):
    """What a window manager sends when the user closes a window."""
    e = ClientMessage()
    e.type = 33  # ClientMessage
    e.window = w
    e.message_type = x11.XInternAtom(ecran, b"WM_PROTOCOLS", 0)
    e.format = 32
    e.l[0] = x11.XInternAtom(ecran, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(ecran, w, 0, 0, ctypes.byref(e))
    x11.XFlush(ecran)


def pixels(w, larg, haut):
    """The window's pixels as (r, g, b) rows (a 24-bit screen, 32 bits a pixel)."""
    p = x11.XGetImage(ecran, w, 0, 0, larg, haut, 0xFFFFFFFF, 2)  # ZPixmap
    if not p:
        return []
    im = ctypes.cast(p, ctypes.POINTER(XImage)).contents
    brut = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    lignes = []
    for y in range(im.height):
        base = y * im.bytes_per_line
        lignes.append([(brut[base + 4 * x + 2], brut[base + 4 * x + 1], brut[base + 4 * x])
                       for x in range(im.width)])
    return lignes


# --- the program --------------------------------------------------------------------------------
def xdo(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return r.stdout.strip()


def fenetres(pid):
    ids = xdo("search", "--onlyvisible", "--pid", str(pid), "--name", "")
    out = []
    for w in ids.split():
        nom = xdo("getwindowname", w)
        geo = xdo("getwindowgeometry", w)
        taille = geo.split("Geometry:")[-1].strip() if "Geometry:" in geo else "0x0"
        larg, haut = (int(v) for v in taille.split("x"))
        out.append((int(w), nom, larg, haut))
    return out


def touche(w, k):
    xdo("windowfocus", "--sync", str(w))
    xdo("key", "--clearmodifiers", k)


dossier = tempfile.mkdtemp(prefix="ombrix-bout-")
prog = os.path.join(dossier, "prog")
os.makedirs(os.path.join(prog, "PILOTES", "SET"))
shutil.copytree(os.path.join(os.path.dirname(ombrix), "SYSTEM"), os.path.join(prog, "SYSTEM"))
env = dict(os.environ, SUITE_PROGRAM_DIR=prog, SUITE_WINDOWS_DIR=prog, LC_ALL=langue, LANG=langue)
env.pop("QT_QPA_PLATFORM", None)
sortie = open(os.path.join(dossier, "sortie.txt"), "w")
p = subprocess.Popen([ombrix, echantillon], env=env, stdout=sortie, stderr=subprocess.STDOUT)
print(f"{langue}: ombrix {echantillon} in {prog}")

principale = None
fin = time.time() + 40
calme = 0
while time.time() < fin and p.poll() is None:
    time.sleep(0.5)
    boites = []
    for w, nom, larg, haut in fenetres(p.pid):
        if nom.startswith("Parlo"):
            principale = (w, nom, larg, haut)
        elif nom:
            boites.append((w, nom))
    for w, nom in boites:
        print(f"box '{nom}' answered with Return")
        touche(w, "Return")
    calme = calme + 1 if principale and not boites else 0
    if calme >= 6:
        break

if not principale:
    faute("the main window never showed")
else:
    w, nom, larg, haut = principale
    print(f"main window '{nom}' {larg}x{haut}")
    if "PIECE" not in nom:
        faute(f"the caption names no job: '{nom}'")
    # The 3D view fills the window below its tool strip. On a loaded machine the first
    # frame can come late: grab again for a while before calling the view empty.
    for _ in range(30):
        image = pixels(w, larg, haut)
        vue = [px for ligne in image[haut // 6: haut - 10] for px in ligne[10: larg - 10]]
        if vue and len(set(vue)) > 8:
            break
        time.sleep(0.5)
    if not vue:
        faute("no grab of the main window")
    else:
        comptes = {}
        for px in vue:
            comptes[px] = comptes.get(px, 0) + 1
        fond, n_fond = max(comptes.items(), key=lambda kv: kv[1])
        autres = len(vue) - n_fond
        # The stock and the paths are drawn in colours of their own: count the saturated
        # pixels by hue (twelve sectors of 30 degrees).
        teintes = {}
        for (r, g, b), n in comptes.items():
            if (r, g, b) == fond or max(r, g, b) - min(r, g, b) <= 60:
                continue
            h, _, _ = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
            teintes[int(h * 12) % 12] = teintes.get(int(h * 12) % 12, 0) + n
        nettes = {k * 30: n for k, n in teintes.items() if n >= 50}
        print(f"view: background {fond}, {autres} of {len(vue)} pixels drawn, {len(comptes)} colours, "
              f"hues (degrees: pixels) {nettes}")
        if autres < len(vue) // 20:
            faute("the 3D view shows no job (background only)")
        elif len(nettes) < 2:
            faute("the 3D view shows one colour only (the stock and the paths have their own)")

    # F7: the settings dialog.
    touche(w, "F7")
    dialogue = None
    for _ in range(20):
        time.sleep(0.5)
        autres_f = [f for f in fenetres(p.pid) if f[0] != w and f[1]]
        if autres_f:
            dialogue = autres_f[0]
            break
    if not dialogue:
        faute("F7 opened no settings dialog")
    else:
        print(f"F7: '{dialogue[1]}' {dialogue[2]}x{dialogue[3]}")
        if dialogue[2] < 100 or dialogue[3] < 100:
            faute("the settings dialog has no size")
        touche(dialogue[0], "Escape")
        for _ in range(20):
            time.sleep(0.5)
            if not [f for f in fenetres(p.pid) if f[0] == dialogue[0]]:
                break
        else:
            faute("Escape left the settings dialog open")
        # A key in the main window after the dialog closed does not open it again.
        time.sleep(1)
        if [f for f in fenetres(p.pid) if f[0] != w and f[1]]:
            faute("the settings dialog opened again")

    fermer_fenetre(w)

try:
    code = p.wait(timeout=20)
    print(f"exit status {code}")
    if code != 0:
        faute(f"ended with status {code}")
except subprocess.TimeoutExpired:
    p.kill()
    p.wait()
    faute("still running after its window was closed")

reglages = os.path.join(prog, "PILOTES", "SET", "PARLO.SET")
if not os.path.exists(reglages):
    faute("closing wrote no PILOTES/SET/PARLO.SET")
else:
    with open(reglages, "rb") as f:
        n = len(f.read().split(b"\r\n")) - 1
    print(f"PARLO.SET: {n} lines")
    if n != 581:
        faute(f"PARLO.SET has {n} lines")

sortie.close()
if fautes:
    print(open(os.path.join(dossier, "sortie.txt"), errors="replace").read()[-3000:])
    print(f"{len(fautes)} failed, 0 passed")
    sys.exit(1)
shutil.rmtree(dossier, ignore_errors=True)
print("1 passed, 0 failed")
