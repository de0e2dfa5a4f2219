#!/usr/bin/env python3
"""Mosaik's batch leaves its picture in the X clipboard (run it through tests/sous_x.py).

    presse_papier.py MOSAIK

The real program runs its batch mode in a fresh program folder, as a calling program runs
it, its output captured (a keeper that held the caller's pipes would block this very call).
Once it has ended, another X client (xclip) reads the picture from the clipboard and the
decoder reads the text back from it; then another program takes the clipboard, and the
process that kept serving the picture ends. Several batches in a row leave one keeper, the
last one's, and none once another program takes the clipboard. With a display that cannot be reached, the
batch still hands over its files and says the clipboard has not got the picture. Prints
what it saw; exit 0 when all holds.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The suite's test helpers live at the top of the tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
from ecran_x import exiger, faute, fautes  # noqa: E402

mosaik = sys.argv[1]
bin_dir = os.path.dirname(mosaik)
exiger("xclip")
# How long a process may take to do what is waited for, on a loaded machine.
DELAI = 120


def gardiens(texte):
    """Processes still running with the batch's own command line."""
    trouves = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                ligne = f.read().split(b"\0")[:-1]
            with open(f"/proc/{pid}/stat") as f:
                etat = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if ligne[1:] == [texte.encode()] and etat != "Z":
            trouves.append(int(pid))
    return trouves


def xclip(*args, **kw):
    return subprocess.run(["xclip", "-selection", "clipboard", *args], capture_output=True,
                          timeout=20, **kw)


dossier = tempfile.mkdtemp(prefix="mosaik-presse-")
autre = None
try:
    prog = os.path.join(dossier, "prog")
    os.makedirs(os.path.join(prog, "ZBAR"))
    shutil.copy(os.path.join(bin_dir, "libmosaikqr.so"), prog)
    zbar = os.path.realpath(os.path.join(bin_dir, "ZBAR", "zbarimg"))
    os.symlink(zbar, os.path.join(prog, "ZBAR", "zbarimg"))
    texte = f"Presse-papier {os.getpid()} : pièce, café"
    env = dict(os.environ, SUITE_PROGRAM_DIR=prog)
    env.pop("QT_QPA_PLATFORM", None)
    r = subprocess.run([mosaik, texte], env=env, capture_output=True, timeout=DELAI)
    print(f"batch: status {r.returncode} {r.stderr.decode(errors='replace').strip()}")
    if r.returncode != 0:
        faute("the batch failed")
    if not os.path.exists(os.path.join(prog, "QR-CODE.OK")):
        faute("no marker")

    gardes = gardiens(texte)
    print(f"processes keeping the clipboard: {gardes}")
    if len(gardes) != 1:
        faute(f"{len(gardes)} processes keep the clipboard, not one")

    cibles = xclip("-o", "-t", "TARGETS").stdout.decode(errors="replace").split()
    print(f"clipboard targets: {' '.join(cibles)}")
    image = xclip("-o", "-t", "image/png").stdout
    png = os.path.join(dossier, "presse.png")
    with open(png, "wb") as f:
        f.write(image)
    lu = subprocess.run([zbar, "-D", "--nodbus", "-q", "--raw", "-Sbinary", png],
                        capture_output=True, timeout=30).stdout
    print(f"the clipboard's picture ({len(image)} bytes) reads: {lu.decode(errors='replace')!r}")
    if lu != texte.encode():
        faute("the clipboard does not hold the batch's code")

    # Another program takes the clipboard: the keeper has nothing left to serve.
    autre = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    autre.stdin.write(b"autre chose")
    autre.stdin.close()
    fin = time.time() + DELAI
    while gardes and time.time() < fin:
        time.sleep(0.2)
        gardes = [g for g in gardes if g in gardiens(texte)]
    if gardes:
        faute("the keeper is still running after another program took the clipboard")
        for g in gardes:
            os.kill(g, 9)
    else:
        print("the keeper ended once another program took the clipboard")
    if xclip("-o").stdout != b"autre chose":
        faute("the other program's text is not in the clipboard")

    # Batches in a row: one keeper at a time, the last one's; none once another program
    # has taken the clipboard.
    if autre:
        autre.kill()
        autre.wait()
        autre = None
    textes = [f"Lot {k} {os.getpid()} : été" for k in range(8)]
    for t in textes:
        r = subprocess.run([mosaik, t], env=env, capture_output=True, timeout=DELAI)
        if r.returncode != 0:
            faute(f"batch {t!r} failed")

    def tous():
        return {t: gardiens(t) for t in textes if gardiens(t)}

    fin = time.time() + DELAI
    while len(tous()) > 1 and time.time() < fin:
        time.sleep(0.2)
    restants = tous()
    print(f"keepers after {len(textes)} batches: {restants}")
    if list(restants) != [textes[-1]] or len(restants[textes[-1]]) != 1:
        faute("after the batches, not the last batch's keeper alone")
    autre = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    autre.stdin.write(b"encore autre chose")
    autre.stdin.close()
    fin = time.time() + DELAI
    while tous() and time.time() < fin:
        time.sleep(0.2)
    restants = tous()
    if restants:
        faute(f"keepers left after another program took the clipboard: {restants}")
        for pids in restants.values():
            for g in pids:
                os.kill(g, 9)
    else:
        print("no keeper left once another program took the clipboard")

    # A display that is not there (a stale DISPLAY).
    texte = f"Sans écran {os.getpid()}"
    r = subprocess.run([mosaik, texte], env=dict(env, DISPLAY=":739"), capture_output=True,
                       timeout=DELAI)
    dit = r.stderr.decode(errors="replace").strip()
    print(f"batch with no X server: status {r.returncode} {dit}")
    if r.returncode != 0 or not os.path.exists(os.path.join(prog, "QR-CODE.OK")):
        faute("the batch failed for want of a clipboard")
    if "presse-papier" not in dit:
        faute("the batch did not say the clipboard has not got the picture")
    if gardiens(texte):
        faute("a keeper is left with no display")
finally:
    if autre:
        autre.kill()
        autre.wait()
    shutil.rmtree(dossier, ignore_errors=True)

print("FAUTES:" if fautes else "all held", *fautes, sep="\n  " if fautes else "")
sys.exit(1 if fautes else 0)
