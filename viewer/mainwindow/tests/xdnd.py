"""A small XDND drag source (libX11 through ctypes): drops local files on a window as a
file manager would.

    deposer(cible, x, y, chemins) -> (accepted, finished)

`cible` is the target's top-level window, (x, y) the drop point in root coordinates.
The source offers "text/uri-list", sends enter, position and drop, answers the target's
request for the data, and waits for the target's status and finish messages, as long as
the target is shown. `accepted` is the target's status answer to the position (None when
it gave none), `finished` its report that it took the data (None when it never said).
"""
import ctypes
import ctypes.util
import os
import sys
import time
import urllib.parse

# The suite's X helpers live at the top of the tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests"))
from ecran_x import montree  # noqa: E402

VERSION = 5
ClientMessage, SelectionRequest, SelectionNotify = 33, 30, 31
XA_ATOM = 4

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
P, UL, L, I = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long, ctypes.c_int
x11.XOpenDisplay.restype = P
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [P]
x11.XInternAtom.restype = UL
x11.XInternAtom.argtypes = [P, ctypes.c_char_p, I]
x11.XDefaultRootWindow.restype = UL
x11.XDefaultRootWindow.argtypes = [P]
x11.XCreateSimpleWindow.restype = UL
x11.XCreateSimpleWindow.argtypes = [P, UL, I, I, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, UL, UL]
x11.XDestroyWindow.argtypes = [P, UL]
x11.XSetSelectionOwner.argtypes = [P, UL, UL, UL]
x11.XChangeProperty.argtypes = [P, UL, UL, UL, I, I, P, I]
x11.XGetWindowProperty.argtypes = [P, UL, UL, L, L, I, UL, ctypes.POINTER(UL), ctypes.POINTER(I),
                                   ctypes.POINTER(UL), ctypes.POINTER(UL), ctypes.POINTER(P)]
x11.XFree.argtypes = [P]
x11.XSendEvent.argtypes = [P, UL, I, L, P]
x11.XFlush.argtypes = [P]
x11.XPending.argtypes = [P]
x11.XNextEvent.argtypes = [P, P]


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", I), ("serial", UL), ("send_event", I), ("display", P), ("window", UL),
                ("message_type", UL), ("format", I), ("l", L * 5)]


class XSelectionRequest(ctypes.Structure):
    _fields_ = [("type", I), ("serial", UL), ("send_event", I), ("display", P), ("owner", UL),
                ("requestor", UL), ("selection", UL), ("target", UL), ("property", UL), ("time", UL)]


class XSelection(ctypes.Structure):
    _fields_ = [("type", I), ("serial", UL), ("send_event", I), ("display", P), ("requestor", UL),
                ("selection", UL), ("target", UL), ("property", UL), ("time", UL)]


class XEvent(ctypes.Union):
    _fields_ = [("type", I), ("client", XClientMessage), ("request", XSelectionRequest),
                ("selection", XSelection), ("pad", L * 24)]


def _uri(chemin):
    return "file://" + urllib.parse.quote(os.path.abspath(chemin))


def deposer(cible, x, y, chemins, delai=10.0):
    d = x11.XOpenDisplay(None)
    if not d:
        raise RuntimeError("no X display")
    atome = lambda nom: x11.XInternAtom(d, nom.encode(), 0)
    aware, selection = atome("XdndAware"), atome("XdndSelection")
    liste_uri, cibles = atome("text/uri-list"), atome("TARGETS")
    source = x11.XCreateSimpleWindow(d, x11.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)
    version = (L * 1)(VERSION)
    x11.XChangeProperty(d, source, aware, XA_ATOM, 32, 0, ctypes.cast(version, P), 1)
    x11.XSetSelectionOwner(d, selection, source, 0)

    # The target says it takes drops by its XdndAware property.
    type_r, format_r, n, reste, donnee = UL(), I(), UL(), UL(), P()
    x11.XGetWindowProperty(d, cible, aware, 0, 1, 0, XA_ATOM, ctypes.byref(type_r), ctypes.byref(format_r),
                           ctypes.byref(n), ctypes.byref(reste), ctypes.byref(donnee))
    if donnee:
        x11.XFree(donnee)
    if n.value == 0:
        x11.XDestroyWindow(d, source)
        x11.XCloseDisplay(d)
        raise RuntimeError(f"window {cible:#x} takes no drops (no XdndAware)")
    octets = "".join(_uri(c) + "\r\n" for c in chemins).encode()

    def envoyer(nom, valeurs):
        e = XEvent()
        e.client.type = ClientMessage
        e.client.window = cible
        e.client.message_type = atome(nom)
        e.client.format = 32
        for k, v in enumerate((valeurs + [0] * 5)[:5]):
            e.client.l[k] = v
        x11.XSendEvent(d, cible, 0, 0, ctypes.byref(e))
        x11.XFlush(d)

    envoyer("XdndEnter", [source, VERSION << 24, liste_uri])
    envoyer("XdndPosition", [source, 0, (x << 16) | y, 0, atome("XdndActionCopy")])
    accepte = termine = None
    fin = time.time() + delai
    while time.time() < fin and termine is None and montree(cible):
        while x11.XPending(d):
            e = XEvent()
            x11.XNextEvent(d, ctypes.byref(e))
            if e.type == ClientMessage and e.client.message_type == atome("XdndStatus"):
                if accepte is None:
                    accepte = bool(e.client.l[1] & 1)
                    if accepte:
                        envoyer("XdndDrop", [source, 0, 0])
                    else:
                        termine = False
            elif e.type == ClientMessage and e.client.message_type == atome("XdndFinished"):
                termine = bool(e.client.l[1] & 1)
            elif e.type == SelectionRequest:
                r = e.request
                propriete = r.property or r.target
                if r.target == liste_uri:
                    tampon = ctypes.create_string_buffer(octets, len(octets))
                    x11.XChangeProperty(d, r.requestor, propriete, liste_uri, 8, 0,
                                        ctypes.cast(tampon, P), len(octets))
                elif r.target == cibles:
                    t = (L * 1)(liste_uri)
                    x11.XChangeProperty(d, r.requestor, propriete, XA_ATOM, 32, 0, ctypes.cast(t, P), 1)
                else:
                    propriete = 0
                n = XEvent()
                n.selection.type = SelectionNotify
                n.selection.requestor = r.requestor
                n.selection.selection = r.selection
                n.selection.target = r.target
                n.selection.property = propriete
                n.selection.time = r.time
                x11.XSendEvent(d, r.requestor, 0, 0, ctypes.byref(n))
                x11.XFlush(d)
        time.sleep(0.02)
    x11.XDestroyWindow(d, source)
    x11.XCloseDisplay(d)
    return accepte, termine
