#!/usr/bin/env python3
"""Loopback FTP server that misbehaves as told, for the tests: prints its port.

Usage: serveur_hostile.py SCENARIO JOURNAL
It serves one customer folder (CLIENTS/ATELIER, one file prog.exe of 1,000 bytes) and
the bank (CLIENTS/_UPDATE_BANK, update_1.zip) to any account, and appends every command it
receives to JOURNAL, one a line, as bytes. SCENARIO:
  sans_fin       SIZE says 1000, then RETR sends without end
  liste_sans_fin LIST sends lines without end
  ligne_sans_fin the reply to PWD never ends its line
  code_flottant  the reply to TYPE is "5E9 ok"
  maj_vide       the folder holds the ticket update_1.txt; its archive in the bank is empty
  utf8_muet      names in UTF-8 (one in Windows-1252), UTF8 not announced in FEAT
  gel            RETR sends 64 KiB then the whole server freezes (control included)
  accueil_sans_fin the greeting is "220-" and then bytes without a line end
  feat_sans_fin  FEAT answers "211-Features:" then 63-byte lines, never "211 End"
  feat_long      FEAT answers 1 MB: 16,000 lines of 63 bytes, then "211 End"
  feat_9000      FEAT answers 9,000 lines of 63 bytes, then "211 End"
  muet_apres_feat after its answer to FEAT the server says nothing more, connection open
  feat_inacheve  FEAT answers "211-Features:" and two features, never "211 End"; the later
                 commands are answered as usual
  goutte         RETR sends the 1,000-byte file one byte every 0.2 s
  sans_place     SIZE says 1 TB, and RETR sends without end
  maj_sans_place the ticket update_1.txt, whose archive SIZE says is 400 MB; RETR without end
  liste_goutte   LIST sends one line every half second, without end
  ferme_stor     STOR takes 64 KiB, then the server closes the connection (control and data)
  taille_moins_un SIZE says "-1"; RETR sends the 1,000 bytes listed
  taille_abc     SIZE says "abc"; RETR sends the 1,000 bytes listed
  taille_abc_sans_fin SIZE says "abc"; RETR sends without end
  liste_ferme    LIST sends two lines, then the server closes the connection (control and data)
  liste_reset    the same, the server resetting both connections
  refus_perime   FEAT offers UTF8 and OPTS UTF8 ON is refused ("501 Invalid argument.", as
                 pyftpdlib answers); half a second after the first listing the server closes
  pasv_refuse    PASV is refused: "500 Mode passif refusé."
  refus_ferme    RETR is refused ("550 Failed to open file."); a moment later (0.2 s) the
                 server closes the connection without a word
  liste_refus_ferme LIST is refused ("550 Permission denied."); a moment later (0.2 s) the
                 server closes the connection without a word
  oops_ferme     PASV is answered "500 OOPS: vsf_sysutil_bind", then the server closes
  port_ferme     PASV names a port where nothing listens
  port_ferme_retr the same for the PASV of a download (the one after a SIZE)
  noms_controle  the folder holds names with a CR and with a TAB beside prog.exe
  noms_jumeaux   the folder holds "a<CR>b.exe" (300 bytes) and "a^Mb.exe" (500 bytes), which
                 show alike, beside prog.exe
  sourd          the listener never answers: its queue is full, nothing is accepted
"""
import socket
import sys
import struct
import threading
import time

SCENARIO = sys.argv[1]
JOURNAL = sys.argv[2]
verrou = threading.Lock()
gele = threading.Event()

LIGNE = "-rw-r--r--    1 1004     ftp      {taille:>10} Mar 05 14:07 "


def ligne(nom, taille):
    return LIGNE.format(taille=taille).encode() + nom + b"\r\n"


def dossier(cwd):
    if cwd.endswith(b"_UPDATE_BANK"):
        return {b"update_1.zip": b"" if SCENARIO == "maj_vide" else b"z" * 1000}
    if SCENARIO in ("maj_vide", "maj_sans_place"):
        return {b"update_1.txt": b"update_1.zip\r\n"}
    if SCENARIO == "noms_controle":
        return {b"a\rb.exe": b"p" * 1000, b"prog.exe": b"q" * 1000, b"tab\tc.exe": b"t"}
    if SCENARIO == "noms_jumeaux":
        return {b"a\rb.exe": b"r" * 300, b"a^Mb.exe": b"c" * 500, b"prog.exe": b"p" * 1000}
    if SCENARIO == "utf8_muet":
        return {
            "outil à jour v2.exe".encode(): b"nouvel outil",
            "日本語 v3.exe".encode(): b"kanji",
            "\xe9t\xe9 v4.exe".encode("cp1252"): b"ete",
        }
    return {b"prog.exe": b"p" * (1000000 if SCENARIO == "gel" else 1000)}


def sans_fin(c, bloc):
    """Sends the block again and again until the client goes."""
    try:
        while True:
            c.sendall(bloc)
    except OSError:
        pass


def fermer(*connexions):
    """Closes the connections: with a reset in liste_reset, else as usual."""
    for x in connexions:
        try:
            if SCENARIO == "liste_reset":
                x.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            else:
                x.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        x.close()


def noter(commande):
    with verrou, open(JOURNAL, "ab") as f:
        f.write(commande + b"\n")


# Commands whose answer is always the same.
REPONSES = {
    b"USER": "331 Mot de passe\r\n",
    b"PASS": "230 Bienvenue\r\n",
    b"CDUP": "250 OK\r\n",
    b"ABOR": "226 Abandon\r\n",
    b"DELE": "250 OK\r\n",
    b"RNTO": "250 OK\r\n",
    b"RNFR": "350 Suite\r\n",
}


class Session:
    """One client's control connection, each command answered by a method of its own; a
    method that returns True ends the session."""

    def __init__(self, c):
        self.c = c
        self.cwd = b"/"
        self.passif = None
        self.apres_size = False
        self.muet = False

    def dire(self, t):
        self.c.sendall(t if isinstance(t, bytes) else t.encode())

    def donnees(self):
        d, _ = self.passif.accept()
        return d

    def servir(self):
        f = self.c.makefile("rb")
        if SCENARIO == "accueil_sans_fin":
            self.dire("220-")
            sans_fin(self.c, b"A" * 65536)
            return
        self.dire("220 Serveur de test\r\n")
        while True:
            if gele.is_set():
                time.sleep(3600)
            l = f.readline()
            if not l:
                return
            l = l.rstrip(b"\r\n")
            noter(l)
            if self.muet:
                continue
            verbe, _, arg = l.partition(b" ")
            verbe = verbe.upper()
            ferme = verbe == b"PASV" and (
                SCENARIO == "port_ferme" or (SCENARIO == "port_ferme_retr" and self.apres_size))
            self.apres_size = verbe == b"SIZE"
            if self.repondre(verbe, arg, ferme):
                return

    def repondre(self, verbe, arg, ferme):
        if verbe in REPONSES:
            self.dire(REPONSES[verbe])
        elif verbe == b"FEAT":
            return self.feat()
        elif verbe == b"TYPE":
            self.dire("5E9 ok\r\n" if SCENARIO == "code_flottant" else "200 Type\r\n")
        elif verbe == b"PWD":
            return self.pwd()
        elif verbe == b"CWD":
            self.cwd = arg if arg.startswith(b"/") else self.cwd.rstrip(b"/") + b"/" + arg
            self.dire("250 OK\r\n")
        elif verbe == b"OPTS" and SCENARIO == "refus_perime":
            self.dire("501 Invalid argument.\r\n")
        elif verbe in (b"NOOP", b"OPTS", b"MODE", b"STRU"):
            self.dire("200 OK\r\n")
        elif verbe == b"PASV":
            return self.pasv(ferme)
        elif verbe == b"SIZE":
            self.size(arg)
        elif verbe == b"LIST":
            return self.liste()
        elif verbe == b"RETR":
            return self.retr(arg)
        elif verbe == b"STOR":
            return self.stor()
        elif verbe == b"QUIT":
            self.dire("221 Au revoir\r\n")
            return True
        else:
            self.dire("502 Inconnu\r\n")
        return False

    def feat(self):
        if SCENARIO == "feat_sans_fin":
            self.dire("211-Features:\r\n")
            sans_fin(self.c, b" " + b"F" * 60 + b"\r\n")
            return True
        self.dire("211-Features:\r\n SIZE\r\n PASV\r\n")
        if SCENARIO == "refus_perime":
            self.dire(" UTF8\r\n")
        if SCENARIO == "feat_inacheve":
            return False
        if SCENARIO in ("feat_long", "feat_9000"):
            n = 16000 if SCENARIO == "feat_long" else 9000
            self.dire(b"".join(b" X%059d\r\n" % i for i in range(n)))
        self.dire("211 End\r\n")
        self.muet = SCENARIO == "muet_apres_feat"
        return False

    def pwd(self):
        if SCENARIO == "ligne_sans_fin":
            self.dire('257 "/')
            bloc = b"x" * 65536
            try:
                while True:
                    self.c.sendall(bloc)
            except OSError:
                return True
        self.dire('257 "/" est le dossier\r\n')
        return False

    def pasv(self, ferme):
        if SCENARIO == "pasv_refuse":
            self.dire("500 Mode passif refusé.\r\n")
            return False
        if SCENARIO == "oops_ferme":
            self.dire("500 OOPS: vsf_sysutil_bind\r\n")
            fermer(self.c)
            return True
        if ferme:
            # A port freed at once: the connection to it is refused.
            libre = socket.socket()
            libre.bind(("127.0.0.1", 0))
            p = libre.getsockname()[1]
            libre.close()
        else:
            self.passif = socket.socket()
            self.passif.bind(("127.0.0.1", 0))
            self.passif.listen(1)
            p = self.passif.getsockname()[1]
        self.dire("227 Entering Passive Mode (127,0,0,1,%d,%d)\r\n" % (p // 256, p % 256))
        return False

    def size(self, arg):
        fichiers = dossier(self.cwd)
        if SCENARIO == "sans_place":
            self.dire("213 1000000000000\r\n")
        elif SCENARIO == "taille_moins_un" and arg in fichiers:
            self.dire("213 -1\r\n")
        elif SCENARIO.startswith("taille_abc") and arg in fichiers:
            self.dire("213 abc\r\n")
        elif SCENARIO == "maj_sans_place" and arg == b"update_1.zip":
            self.dire("213 400000000\r\n")
        elif arg in fichiers:
            self.dire("213 %d\r\n" % len(fichiers[arg]))
        else:
            self.dire("550 Pas de tel fichier\r\n")

    def liste(self):
        if SCENARIO == "liste_refus_ferme":
            return self.refuser_puis_fermer("550 Permission denied.\r\n")
        self.dire("150 Liste\r\n")
        d = self.donnees()
        if SCENARIO == "liste_goutte":
            try:
                for i in range(1000000):
                    d.sendall(ligne(b"update_%06d.exe" % i, 1000))
                    time.sleep(0.5)
            except OSError:
                self.dire("426 Coupure\r\n")
                return False
        if SCENARIO in ("liste_ferme", "liste_reset"):
            d.sendall(ligne(b"update_1.exe", 1000) + ligne(b"update_2.exe", 1000))
            time.sleep(0.2)
            fermer(self.c, d)
            return True
        try:
            if SCENARIO == "liste_sans_fin":
                bloc = b"".join(ligne(b"update_%06d.exe" % i, 1000) for i in range(1000))
                while True:
                    d.sendall(bloc)
            for nom, contenu in dossier(self.cwd).items():
                d.sendall(ligne(nom, len(contenu)))
        except OSError:
            pass
        d.close()
        self.dire("226 Fin\r\n")
        if SCENARIO == "refus_perime":
            time.sleep(0.5)
            fermer(self.c)
            return True
        return False

    def retr(self, arg):
        fichiers = dossier(self.cwd)
        if arg not in fichiers:
            self.dire("550 Pas de tel fichier\r\n")
            return False
        if SCENARIO == "refus_ferme":
            return self.refuser_puis_fermer("550 Failed to open file.\r\n")
        self.dire("150 Envoi\r\n")
        d = self.donnees()
        try:
            if SCENARIO in ("sans_fin", "sans_place", "maj_sans_place", "taille_abc_sans_fin"):
                bloc = b"p" * 65536
                while True:
                    d.sendall(bloc)
            if SCENARIO == "goutte":
                for o in fichiers[arg]:
                    d.sendall(bytes([o]))
                    time.sleep(0.2)
            if SCENARIO == "gel":
                d.sendall(b"p" * 65536)
                gele.set()
                time.sleep(3600)
            d.sendall(fichiers[arg])
        except OSError:
            self.dire("426 Coupure\r\n")
            return False
        d.close()
        self.dire("226 Fin\r\n")
        return False

    def refuser_puis_fermer(self, refus):
        """The refusal, then a moment later the connection closed without a word."""
        self.dire(refus)
        time.sleep(0.2)
        fermer(self.c)
        return True

    def stor(self):
        self.dire("150 Reception\r\n")
        d = self.donnees()
        if SCENARIO == "ferme_stor":
            recu = 0
            while recu < 65536:
                b = d.recv(65536)
                if not b:
                    break
                recu += len(b)
            for x in (self.c, d):
                try:
                    x.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                x.close()
            return True
        while d.recv(65536):
            pass
        d.close()
        self.dire("226 Fin\r\n")
        return False


def servir(c):
    Session(c).servir()


def main():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    if SCENARIO == "sourd":
        # One connection waits in a queue of none, made before the port is told: the
        # system drops every later attempt.
        s.listen(0)
        attente = socket.create_connection(s.getsockname())
        print(s.getsockname()[1], flush=True)
        time.sleep(3600)
        return
    s.listen(5)
    print(s.getsockname()[1], flush=True)
    while True:
        c, _ = s.accept()
        threading.Thread(target=servir, args=(c,), daemon=True).start()


if __name__ == "__main__":
    main()
