#!/usr/bin/env python3
"""The suite installed as a new user meets it.

    install_test.py CMAKE BUILD_DIR

Installs the build into a fresh prefix (`cmake --install BUILD_DIR --prefix PREFIX`, the
prefix's name holding characters a desktop entry must escape), then runs each case below
as a user who cannot write the program folder: as root, the user nobody (uid 65534, through
setpriv); otherwise the current user, the installed tree made read-only. The user's HOME,
XDG_DATA_HOME, TMPDIR and XDG_RUNTIME_DIR are folders of their own. Prints what each case
saw; exit 0 when every case holds.

A case is a function taking the Installation and returning its faults; add one with @cas.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

cmake, build = sys.argv[1], sys.argv[2]
ROOT = os.geteuid() == 0
NOBODY = 65534
CAS = []


def cas(f):
    CAS.append(f)
    return f


class Installation:
    def __init__(self, base):
        # Blanks, quotes, a dollar and a percent sign: each has its own escape in a desktop
        # entry's Exec line. (CMake's install takes a backslash for a separator: the case
        # exec_echappe checks that one.)
        self.prefix = os.path.join(base, "préfixe d'essai \"$HOME\" `x` 100%")
        self.programmes = os.path.join(self.prefix, "lib", "cnc-suite")
        self.donnees = os.path.join(self.prefix, "share")
        self.home = os.path.join(base, "home")
        self.xdg_data = os.path.join(self.home, "données")
        self.tmp = os.path.join(self.home, "tmp")
        self.run = os.path.join(self.home, "run")
        self.sortie_install = ""

    def env(self, **autres):
        retires = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SUITE_PROGRAM_DIR",
                   "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")
        env = {k: v for k, v in os.environ.items() if k not in retires}
        env.update(HOME=self.home, XDG_DATA_HOME=self.xdg_data, TMPDIR=self.tmp,
                   XDG_RUNTIME_DIR=self.run)
        if ROOT:
            env.update(USER="nobody", LOGNAME="nobody")
        env.update(autres)
        return env

    def en_utilisateur(self, argv, **kw):
        """Runs argv as the user who cannot write the program folder."""
        if ROOT:
            argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *argv]
        return subprocess.run(argv, env=self.env(), cwd=self.home, capture_output=True,
                              timeout=120, **kw)

    def releve(self):
        """Every file of the installed tree with its size, time and mode."""
        vus = {}
        for dossier, sous, fichiers in os.walk(self.prefix):
            for nom in sous + fichiers:
                p = os.path.join(dossier, nom)
                s = os.lstat(p)
                vus[os.path.relpath(p, self.prefix)] = (s.st_size, s.st_mtime_ns, s.st_mode)
        return vus


def installer(inst):
    r = subprocess.run([cmake, "--install", build, "--prefix", inst.prefix], capture_output=True,
                       timeout=300)
    inst.sortie_install = (r.stdout + r.stderr).decode(errors="replace")
    if r.returncode != 0:
        print(inst.sortie_install)
        return [f"cmake --install ended with status {r.returncode}"]
    return []


def preparer_utilisateur(inst, base):
    for d in (inst.home, inst.xdg_data, inst.tmp, inst.run):
        os.makedirs(d, exist_ok=True)
    os.chmod(inst.run, 0o700)
    if ROOT:
        os.chmod(base, 0o755)
        for d in (inst.home, inst.xdg_data, inst.tmp, inst.run):
            os.chown(d, NOBODY, NOBODY)
    else:
        # The user owns the tree: taking the write bits away is what it can do.
        for dossier, sous, fichiers in os.walk(inst.prefix):
            for nom in sous + fichiers + ["."]:
                p = os.path.join(dossier, nom)
                if not os.path.islink(p):
                    os.chmod(p, os.stat(p).st_mode & ~0o222)


def rendre_inscriptible(base):
    for dossier, sous, fichiers in os.walk(base):
        for nom in sous + ["."]:
            p = os.path.join(dossier, nom)
            if not os.path.islink(p):
                os.chmod(p, os.stat(p).st_mode | stat.S_IWUSR | stat.S_IXUSR)


# --- the cases --------------------------------------------------------------------------------

@cas
def installation_silencieuse(inst):
    """The install says what it installs, and no note about search paths."""
    if "search path" in inst.sortie_install or "Note that" in inst.sortie_install:
        print(inst.sortie_install)
        return ["the install printed the MIME database's note about search paths"]
    return []


@cas
def mosaik_lot(inst):
    """Mosaik's batch: the code in the user's folder, nothing written in the program folder."""
    texte = "Pièce n°12 : café, 3×M8"
    avant = inst.releve()
    r = inst.en_utilisateur([os.path.join(inst.prefix, "bin", "mosaik"), texte])
    print(f"  mosaik batch: status {r.returncode} {r.stderr.decode(errors='replace').strip()}")
    fautes = []
    if r.returncode != 0:
        fautes.append(f"the batch ended with status {r.returncode}")
    dossier = os.path.join(inst.xdg_data, "cnc-suite")
    bmp = os.path.join(dossier, "QR-CODE.BMP")
    ok = os.path.join(dossier, "QR-CODE.OK")
    if not os.path.isfile(ok):
        fautes.append("no QR-CODE.OK in the user's folder")
    if not os.path.isfile(bmp):
        fautes.append("no QR-CODE.BMP in the user's folder")
    else:
        zbar = os.path.join(inst.programmes, "ZBAR", "zbarimg")
        lu = subprocess.run([zbar, "-D", "--nodbus", "-q", "--raw", "-Sbinary", bmp],
                            capture_output=True, timeout=60).stdout
        print(f"  QR-CODE.BMP reads {lu.decode(errors='replace')!r}")
        if lu != texte.encode():
            fautes.append("QR-CODE.BMP does not read back as the text")
    apres = inst.releve()
    changes = sorted(k for k in set(avant) | set(apres) if avant.get(k) != apres.get(k))
    if changes:
        fautes.append(f"written in the installed tree: {changes}")
    restes = os.listdir(inst.tmp)
    if restes:
        fautes.append(f"left in the temporary folder: {restes}")
    return fautes


def arguments_exec(valeur):
    """An Exec value read as the Desktop Entry Specification says: string escapes, then
    quoting; field codes stay as they are."""
    echappes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    texte, i = "", 0
    while i < len(valeur):
        if valeur[i] == "\\" and i + 1 < len(valeur) and valeur[i + 1] in echappes:
            texte += echappes[valeur[i + 1]]
            i += 2
        else:
            texte += valeur[i]
            i += 1
    args, courant, dedans, i, dans_un = [], "", False, 0, False
    while i < len(texte):
        c = texte[i]
        if dedans:
            if c == "\\" and i + 1 < len(texte) and texte[i + 1] in "\"`$\\":
                courant += texte[i + 1]
                i += 1
            elif c == '"':
                dedans = False
            else:
                courant += c
        elif c == '"':
            dedans = dans_un = True
        elif c == " ":
            if dans_un:
                args.append(courant)
            courant, dans_un = "", False
        else:
            courant += c
            dans_un = True
        i += 1
    if dans_un:
        args.append(courant)
    return [a.replace("%%", "%") for a in args]


@cas
def entrees_bureau(inst):
    """Every installed desktop entry is valid, starts an installed program and has its icon."""
    fautes = []
    dossier = os.path.join(inst.donnees, "applications")
    entrees = sorted(f for f in os.listdir(dossier) if f.endswith(".desktop")) \
        if os.path.isdir(dossier) else []
    if not entrees:
        return ["no desktop entry installed"]
    if not shutil.which("desktop-file-validate"):
        return ["desktop-file-validate is missing: ./do deps installs it"]
    for nom in entrees:
        chemin = os.path.join(dossier, nom)
        r = subprocess.run(["desktop-file-validate", chemin], capture_output=True, timeout=60)
        dit = (r.stdout + r.stderr).decode(errors="replace").strip()
        if r.returncode != 0 or dit:
            fautes.append(f"desktop-file-validate {nom}: status {r.returncode} {dit}")
        cles = {}
        with open(chemin, encoding="utf-8") as f:
            for ligne in f:
                if "=" in ligne and not ligne.startswith("#"):
                    k, v = ligne.rstrip("\n").split("=", 1)
                    cles[k] = v
        args = arguments_exec(cles.get("Exec", ""))
        print(f"  {nom}: Exec {args}, Icon {cles.get('Icon')}")
        programme = args[0] if args else ""
        if os.path.dirname(programme) != inst.programmes or not os.access(programme, os.X_OK):
            fautes.append(f"{nom}: Exec starts {programme!r}, not an installed program")
        codes = [a for a in args[1:] if a.startswith("%")]
        if ("MimeType" in cles) != bool(codes):
            fautes.append(f"{nom}: takes {codes or 'no file'} with MimeType {cles.get('MimeType')}")
        icone = os.path.join(inst.donnees, "icons", "hicolor", "scalable", "apps",
                             f"{cles.get('Icon')}.svg")
        if not os.path.isfile(icone):
            fautes.append(f"{nom}: no icon {icone}")
    return fautes


@cas
def exec_echappe(inst):
    """Any path, backslashes and line ends included, comes back whole from an Exec line."""
    chemins = ["/opt/a b/c", "/opt/a\\b \"c\" $d `e` 100% ~f", "/opt/x\\\\y\nz\tw"]
    fautes = []
    for chemin in chemins:
        script = os.path.join(inst.tmp, "exec.cmake")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f"include([==[{build}/desktop_entry.cmake]==])\n"
                    f"suite_desktop_exec_argument(v [==[{chemin}]==])\n"
                    "message(\"${v}\")\n")
        r = subprocess.run([cmake, "-P", script], capture_output=True, timeout=60)
        valeur = r.stderr.decode().rstrip("\n")
        lu = arguments_exec(valeur)
        if lu != [chemin]:
            fautes.append(f"{chemin!r} written as {valeur!r} reads as {lu!r}")
    return fautes


def main():
    base = tempfile.mkdtemp(prefix="suite-install-")
    inst = Installation(base)
    fautes = []
    try:
        fautes += installer(inst)
        if not fautes:
            preparer_utilisateur(inst, base)
            print(f"installed in {inst.prefix}; cases run as "
                  f"{'uid ' + str(NOBODY) if ROOT else 'this user, the tree read-only'}")
            for f in CAS:
                dites = f(inst)
                print(f"{f.__name__}: {'ok' if not dites else 'FAUTE'}")
                fautes += [f"{f.__name__}: {d}" for d in dites]
    finally:
        rendre_inscriptible(base)
        shutil.rmtree(base, ignore_errors=True)
    for f in fautes:
        print("FAUTE:", f)
    sys.exit(1 if fautes else 0)


main()
