#!/usr/bin/env python3
"""The suite installed as a new user meets it.

    install_test.py CMAKE BUILD_DIR

Installs the build into a fresh prefix (`cmake --install BUILD_DIR --prefix PREFIX`, the
prefix's name holding characters a desktop entry must escape), then runs each case below
as a user who cannot write the program folder: as root, the user nobody (uid 65534, through
setpriv); otherwise the current user, the installed tree made read-only. The user's HOME,
XDG_DATA_HOME, TMPDIR and XDG_RUNTIME_DIR are folders of their own. Programs with windows
run under an X server of their own each time. Prints what each case saw; exit 0 when every
case holds.

A case is a function taking the Installation and returning its faults; add one with @cas.
"""
import os
import pwd
import secrets
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True
SOURCES = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCES, "tests"))
from ecran_x import EcranX, arreter, attendre, principale_calme  # noqa: E402

cmake, build = sys.argv[1], sys.argv[2]
ROOT = os.geteuid() == 0
NOBODY = 65534
CAS = []


def cas(f):
    CAS.append(f)
    return f


class Installation:
    def __init__(self, base):
        self.base = base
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
        retires = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM",
                   "SUITE_PROGRAM_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                   "XDG_RUNTIME_DIR", "USERNAME")
        env = {k: v for k, v in os.environ.items() if k not in retires}
        env.update(HOME=self.home, XDG_DATA_HOME=self.xdg_data, TMPDIR=self.tmp,
                   XDG_RUNTIME_DIR=self.run)
        nom = "nobody" if ROOT else pwd.getpwuid(os.getuid()).pw_name
        env.update(USER=nom, LOGNAME=nom)
        env.update(autres)
        return env

    def commande(self, argv):
        """argv as the user who cannot write the program folder."""
        if ROOT:
            return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *argv]
        return list(argv)

    def en_utilisateur(self, argv, **kw):
        """Runs argv as the user who cannot write the program folder."""
        return subprocess.run(self.commande(argv), env=self.env(), cwd=self.home,
                              capture_output=True, timeout=120, **kw)

    def chez_l_utilisateur(self, relatif, contenu, mode):
        """Writes a file of the user's own into their suite folder, as they would."""
        chemin = os.path.join(self.xdg_data, "cnc-suite", relatif)
        os.makedirs(os.path.dirname(chemin), exist_ok=True)
        with open(chemin, "wb") as f:
            f.write(contenu)
        os.chmod(chemin, mode)
        if ROOT:
            p = chemin
            while p != self.xdg_data:
                os.chown(p, NOBODY, NOBODY)
                p = os.path.dirname(p)
        return chemin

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


class Seance:
    """One program with windows, started as the user under an X server of its own. The message
    boxes it shows (windows named `boite`) are read, then answered with Return as a user would;
    `boites` keeps their texts in order. Its main window is the one whose name begins with
    `principale`. Used with `with`: the program and its X server are gone on leaving."""

    def __init__(self, inst, argv, principale, boite):
        self.inst, self.argv, self.prefixe, self.titre_boite = inst, argv, principale, boite
        self.boites = []
        self.repondues = {}
        self.sortie = tempfile.TemporaryFile()
        self.ecran = None
        self.p = None

    def __enter__(self):
        manquent = [o for o in ("Xvfb", "xdotool", "xclip") if not shutil.which(o)]
        if manquent:
            raise RuntimeError(f"{manquent} missing: ./do deps installs them")
        self.ecran = EcranX().__enter__()
        try:
            self.p = subprocess.Popen(self.inst.commande(self.argv),
                                      env=self.inst.env(DISPLAY=self.ecran.nom),
                                      cwd=self.inst.home, stdin=subprocess.DEVNULL,
                                      stdout=self.sortie, stderr=subprocess.STDOUT)
        except BaseException:
            self.ecran.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *_):
        try:
            if self.p.poll() is None:
                self.p.kill()
                self.p.wait()
        finally:
            self.ecran.__exit__(None, None, None)
        return False

    def regarder(self):
        """One look: answers the boxes up now. Returns (the main window's id or None, whether
        a box was up)."""
        principale, boite = None, False
        for w, nom in self.ecran.fenetres(self.p.pid):
            # A popup (a menu, a completer's list) may bear the box's name: it is no box.
            if nom == self.titre_boite and self.ecran.nature(w) == "boite":
                boite = True
                # A box answered a moment ago may still be going away.
                if time.monotonic() - self.repondues.get(w, -60) < 5:
                    continue
                if w not in self.repondues:
                    self.boites.append(self.ecran.texte(w))
                self.repondues[w] = time.monotonic()
                self.ecran.touche(w, "Return")
            elif nom.startswith(self.prefixe):
                principale = w
        return principale, boite

    def attendre_principale(self, delai=120):
        """The main window's id once it shows with no box over it, the same over three looks
        in a row (a window can be made again while the program starts); None when it never
        did, or the program ended."""
        return principale_calme(self.p, self.regarder, delai, 0.5)

    def fermer(self, w, delai=60):
        """Closes the main window w as a window manager would, answers the boxes that come
        and waits for the end: the exit status, or None when the program had to be killed."""
        fermee = [w]
        self.ecran.fermer(w)

        def fini():
            if self.p.poll() is not None:
                return True
            principale, _ = self.regarder()
            if principale and principale not in fermee:
                # Made again before the message reached it: the new one is closed.
                fermee.append(principale)
                self.ecran.fermer(principale)
            return self.p.poll() is not None

        if attendre(fini, delai, 0.5):
            return self.p.returncode
        self.p.kill()
        self.p.wait()
        return None

    def journal(self):
        self.sortie.seek(0)
        return self.sortie.read().decode(errors="replace")[-3000:]


class ServeurFtp:
    """The project's loopback test server (ftptool/tests/serveur_ftp.py) serving `racine` to one
    account, told to print what it sees of a session: each connection, each login it accepts
    or refuses, each listing. Used with `with`: stopped on leaving."""

    TEMOIN = """
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
import serveur_ftp


class Temoin(serveur_ftp.Handler):
    def on_connect(self):
        print("connection", flush=True)

    def on_login(self, nom):
        print("login", nom, flush=True)

    def on_login_failed(self, nom, mot_de_passe):
        print("refused", nom, flush=True)

    def ftp_LIST(self, chemin):
        print("listing", flush=True)
        return super().ftp_LIST(chemin)


serveur_ftp.Handler = Temoin
serveur_ftp.main()
"""

    def __init__(self, racine, utilisateur, mot_de_passe):
        self.argv = [racine, utilisateur, mot_de_passe]
        self.sortie = tempfile.TemporaryFile()
        self.p = None
        self.port = None

    def __enter__(self):
        # Debian's interpreter, the one with pyftpdlib, wherever the tests' own comes from.
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        dossier = os.path.join(SOURCES, "ftptool", "tests")
        self.p = subprocess.Popen([python, "-c", self.TEMOIN, dossier, *self.argv],
                                  stdin=subprocess.DEVNULL, stdout=self.sortie,
                                  stderr=subprocess.STDOUT)
        attendre(lambda: self.p.poll() is not None or self.lignes(), 60)
        if self.lignes() and self.lignes()[0].isdigit():
            self.port = int(self.lignes()[0])
        return self

    def __exit__(self, *_):
        arreter(self.p)
        return False

    def lignes(self):
        self.sortie.seek(0)
        return self.sortie.read().decode(errors="replace").splitlines()

    def vu(self):
        """What it saw, its port's line left out."""
        return self.lignes()[1:]


def traces(inst, avant):
    """What a program left where it must not: changes to the installed tree since the survey
    `avant`, files in the temporary folder."""
    fautes = []
    apres = inst.releve()
    changes = sorted(k for k in set(avant) | set(apres) if avant.get(k) != apres.get(k))
    if changes:
        fautes.append(f"written in the installed tree: {changes}")
    restes = os.listdir(inst.tmp)
    if restes:
        fautes.append(f"left in the temporary folder: {restes}")
    return fautes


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
    return fautes + traces(inst, avant)


@cas
def ombrix_premier_demarrage(inst):
    """Ombrix's first start: its box says that the user's folder holds no settings yet; its
    main window, closed as a window manager would, ends it with status 0, and the settings
    are then in the user's folder. The installed tree stays as it was."""
    reglages = os.path.join(inst.xdg_data, "cnc-suite", "PILOTES", "SET", "PARLO.SET")
    if os.path.exists(reglages):
        return ["the user has settings before Ombrix's first start"]
    avant = inst.releve()
    fautes = []
    with Seance(inst, [os.path.join(inst.prefix, "bin", "ombrix")], "Parlo", "VAKOR") as s:
        w = s.attendre_principale()
        statut = s.fermer(w) if w else "never shown"
        print(f"  ombrix: boxes {s.boites}, main window {w}, status {statut}")
        if not w:
            fautes.append(f"the main window never showed:\n{s.journal()}")
        elif statut != 0:
            fautes.append(f"closing the main window ended it with status {statut}:\n{s.journal()}")
    premiere = s.boites[0] if s.boites else ""
    if not (premiere.startswith("Fichier de réglages introuvable") and reglages in premiere):
        fautes.append(f"the first start's box does not say that the user's settings {reglages} "
                      f"are missing: {s.boites}")
    if not os.path.isfile(reglages):
        fautes.append(f"no settings written in the user's folder ({reglages})")
    else:
        with open(reglages, "rb") as f:
            lignes = len(f.read().split(b"\r\n")) - 1
        print(f"  PARLO.SET in the user's folder: {lignes} lines")
        if lignes != 581:
            fautes.append(f"the user's PARLO.SET has {lignes} lines, not 581")
    return fautes + traces(inst, avant)


def compte_ftp(port, utilisateur, mot_de_passe):
    """A RUVO_ account file for the loopback server."""
    return (f"host=127.0.0.1\r\nport={port}\r\nuser={utilisateur}\r\n"
            f"password={mot_de_passe}\r\nowner_id=1004\r\n").encode()


def serveur_pour(inst):
    """A loopback server with an account of its own, and the folder it keeps for this user
    (RUVO_ goes to CLIENTS/ and the user's name in capitals once logged in)."""
    racine = tempfile.mkdtemp(prefix="ftp-", dir=inst.base)
    os.makedirs(os.path.join(racine, "CLIENTS", inst.env()["USER"].upper()))
    return ServeurFtp(racine, f"atelier-{secrets.token_hex(4)}", secrets.token_hex(8))


@cas
def ruvo_compte_de_l_utilisateur(inst):
    """RUVO_ connects with the user's own account file: the loopback server sees that
    account's login and the listing of the user's folder. Closed as a window manager would,
    it ends with status 0; the account file and the installed tree stay as they were."""
    avant = inst.releve()
    fautes = []
    with serveur_pour(inst) as serveur:
        if not serveur.port:
            return [f"the FTP server did not start: {serveur.lignes()}"]
        utilisateur, mot_de_passe = serveur.argv[1:]
        contenu = compte_ftp(serveur.port, utilisateur, mot_de_passe)
        compte = inst.chez_l_utilisateur("RUVO_FTP.SET", contenu, 0o600)
        with Seance(inst, [os.path.join(inst.prefix, "bin", "ruvo")], "DIAG", "RUVO_") as s:
            def au_repos():
                # Its listing asked for (or its login refused): the session's start is over.
                s.regarder()
                vu = serveur.vu()
                return "listing" in vu or any(v.startswith("refused") for v in vu) or \
                    s.p.poll() is not None

            attendre(au_repos, 120, 0.5)
            w = s.attendre_principale()
            statut = s.fermer(w) if w else "not closed"
            print(f"  ruvo: the server saw {serveur.vu()}; boxes {s.boites}; status {statut}")
            if f"login {utilisateur}" not in serveur.vu():
                fautes.append(f"the server saw no login as {utilisateur}: {serveur.vu()}; "
                              f"boxes {s.boites}\n{s.journal()}")
            elif "listing" not in serveur.vu():
                fautes.append(f"logged in, the user's folder was never listed; boxes {s.boites}")
            if statut != 0:
                fautes.append(f"closing the window ended it with status {statut}:\n{s.journal()}")
    with open(compte, "rb") as f:
        if f.read() != contenu:
            fautes.append("the user's account file was changed")
    return fautes + traces(inst, avant)


@cas
def ruvo_compte_illisible(inst):
    """An account file the user cannot read: RUVO_ says so in a box that names it, contacts
    no server, and still ends with status 0 when closed.

    The box's text is read from the screen as a user would copy it: a message box's text can
    be selected with the mouse, and X hands the selection to whoever asks. That is the text
    the program put in its own widget; window names give only the box's title, and the
    program prints nothing of its boxes."""
    modele = os.path.join(inst.programmes, "RUVO_FTP.SET")
    copie = os.path.join(inst.xdg_data, "cnc-suite", "RUVO_FTP.SET")
    # (what, the file the box must name, the user's copy's mode or None for no copy, the
    # template's mode or None to leave it). The template is made readable by its owner only:
    # root, or, when the test is not root, nobody at all (the owner is the user).
    essais = [("the installed template unreadable, no copy of the user's", modele, None,
               0o600 if ROOT else 0)]
    if ROOT:
        # Left by another user (root): RUVO_, which puts its user's copy back to mode 0600,
        # cannot make this one readable.
        essais.append(("the user's copy another user's, mode 0600", copie, 0o600, None))
    fautes = []
    for quoi, nomme, mode_copie, mode_modele in essais:
        avant = inst.releve()
        mode_avant = os.stat(modele).st_mode
        if os.path.exists(copie):
            os.remove(copie)
        with serveur_pour(inst) as serveur:
            if not serveur.port:
                fautes.append(f"{quoi}: the FTP server did not start: {serveur.lignes()}")
                continue
            if mode_copie is not None:
                inst.chez_l_utilisateur("RUVO_FTP.SET", compte_ftp(serveur.port, *serveur.argv[1:]),
                                        mode_copie)
                os.chown(copie, 0, 0)
            try:
                if mode_modele is not None:
                    os.chmod(modele, mode_modele)
                with Seance(inst, [os.path.join(inst.prefix, "bin", "ruvo")], "DIAG", "RUVO_") as s:
                    w = s.attendre_principale()
                    statut = s.fermer(w) if w else "not closed"
            finally:
                os.chmod(modele, stat.S_IMODE(mode_avant))
            print(f"  ruvo, {quoi}: boxes {s.boites}; the server saw {serveur.vu()}; "
                  f"status {statut}")
            dit = [b for b in s.boites if b.startswith("Fichier de compte illisible")]
            if not dit:
                fautes.append(f"{quoi}: no box says the account file is unreadable: {s.boites}")
            elif nomme not in dit[0]:
                fautes.append(f"{quoi}: the box does not name {nomme}: {dit[0]!r}")
            if serveur.vu():
                fautes.append(f"{quoi}: the server was contacted: {serveur.vu()}")
            if statut != 0:
                fautes.append(f"{quoi}: closing the window ended it with status {statut}:\n"
                              f"{s.journal()}")
        dossier = os.path.dirname(copie)
        restes = [n for n in os.listdir(dossier) if n.startswith("RUVO_FTP.SET")] \
            if os.path.isdir(dossier) else []
        if mode_copie is None and restes:
            fautes.append(f"{quoi}: left in the user's folder: {restes}")
        if os.path.exists(copie):
            os.remove(copie)
        fautes += [f"{quoi}: {t}" for t in traces(inst, avant)]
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
    # Stopped from outside (ctest's timeout): the programs, servers and folders go all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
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
                try:
                    dites = f(inst)
                except Exception:  # noqa: BLE001 - one case's trouble is its fault, not the end
                    dites = [traceback.format_exc()]
                print(f"{f.__name__}: {'ok' if not dites else 'FAUTE'}")
                fautes += [f"{f.__name__}: {d}" for d in dites]
    finally:
        rendre_inscriptible(base)
        shutil.rmtree(base, ignore_errors=True)
    for f in fautes:
        print("FAUTE:", f)
    sys.exit(1 if fautes else 0)


main()
