#!/usr/bin/env python3
"""Loopback FTP server for the tests: serves ROOT to one account and prints its port.

Usage: serveur_ftp.py ROOT USER PASSWORD
The listing names a numeric owner and a short group, as the vendor's server does; the
greeting is a multi-line reply; NOOP answers 421 and closes, as a server that hangs up.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer


class Fs(AbstractedFS):
    def get_user_by_uid(self, uid):
        return "1004"

    def get_group_by_gid(self, gid):
        return "ftp"


class Handler(FTPHandler):
    banner = "Bienvenue\nServeur de test"

    def ftp_NOOP(self, line):
        self.respond("421 Service not available, closing control connection.")
        self.close_when_done()


def main():
    root, user, password = sys.argv[1:4]
    config_logging(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elradfmwMT")
    handler = Handler
    handler.authorizer = auth
    handler.abstracted_fs = Fs
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
