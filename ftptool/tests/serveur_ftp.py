#!/usr/bin/env python3
"""Loopback FTP server for the tests: serves ROOT to one account and prints its port.

Usage: serveur_ftp.py ROOT USER PASSWORD [FAULT]
The listing names a numeric owner and a short group, as the vendor's server does; the
greeting is a multi-line reply; NOOP answers 421 and closes, as a server that hangs up.
FAULT injects what real connections do:
  coupure   a download stops after 64 KiB with a 426 reply
  mort_retr the server dies after sending 64 KiB of a download
  mort_stor the server dies when the first bytes of an upload reach it
  disque_plein an upload fails after 64 KiB as on a full disk, the server still running
  lent      downloads trickle at 64 KiB/s
  bloque    a download stops after 64 KiB, the server still connected and answering
  muet      the server accepts connections and never says a word
"""
import logging
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

FAULT = sys.argv[4] if len(sys.argv) > 4 else ""
COUPURE = 64 * 1024


class Fichier:
    """A file read or written through the fault; no fileno, so no sendfile."""

    def __init__(self, f):
        self.f = f
        self.name = f.name
        self.lus = 0

    @property
    def closed(self):
        return self.f.closed

    def close(self):
        self.f.close()

    def seek(self, *a):
        return self.f.seek(*a)

    def tell(self):
        return self.f.tell()

    def read(self, n=-1):
        if self.lus >= COUPURE:
            if FAULT == "mort_retr":
                os._exit(1)
            raise OSError(5, "Input/output error")
        n = COUPURE - self.lus if n < 0 else min(n, COUPURE - self.lus)
        d = self.f.read(n)
        self.lus += len(d)
        return d

    def write(self, d):
        if FAULT == "mort_stor":
            os._exit(1)
        if self.lus + len(d) > COUPURE:
            raise OSError(28, "No space left on device")
        self.lus += len(d)
        return self.f.write(d)


class Fs(AbstractedFS):
    def get_user_by_uid(self, uid):
        return "1004"

    def get_group_by_gid(self, gid):
        return "ftp"

    def open(self, filename, mode):
        f = super().open(filename, mode)
        if (FAULT in ("coupure", "mort_retr") and "r" in mode) or (
            FAULT in ("mort_stor", "disque_plein") and "w" in mode
        ):
            return Fichier(f)
        return f


class DtpBloque(DTPHandler):
    """Stops sending after 64 KiB and keeps the data connection open."""

    envoyes = 0

    def send(self, data):
        n = super().send(data[: max(0, COUPURE - self.envoyes)])
        self.envoyes += n
        if self.envoyes >= COUPURE:
            self.del_channel()
        return n


class Handler(FTPHandler):
    banner = "Bienvenue\nServeur de test"
    auth_failed_timeout = 0.1

    def ftp_NOOP(self, line):
        self.respond("421 Service not available, closing control connection.")
        self.close_when_done()


def muet():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(5)
    print(s.getsockname()[1], flush=True)
    gardes = []
    while True:
        c, _ = s.accept()
        gardes.append(c)


def main():
    root, user, password = sys.argv[1:4]
    if FAULT == "muet":
        muet()
        return
    config_logging(level=logging.CRITICAL)
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elradfmwMT")
    handler = Handler
    handler.authorizer = auth
    handler.abstracted_fs = Fs
    handler.passive_ports = None
    if FAULT == "lent":
        dtp = ThrottledDTPHandler
        dtp.read_limit = 0
        dtp.write_limit = 64 * 1024
        handler.dtp_handler = dtp
    if FAULT == "bloque":
        handler.dtp_handler = DtpBloque
        handler.use_sendfile = False
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
