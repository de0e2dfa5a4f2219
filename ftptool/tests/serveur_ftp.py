#!/usr/bin/env python3
"""Loopback FTP server for the tests: serves ROOT to one account and prints its port.

Usage: serveur_ftp.py ROOT USER PASSWORD
The listing names a numeric owner and a short group, as the vendor's server does.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Fs(AbstractedFS):
    def get_user_by_uid(self, uid):
        return "1004"

    def get_group_by_gid(self, gid):
        return "ftp"


def main():
    root, user, password = sys.argv[1:4]
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = auth
    handler.abstracted_fs = Fs
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
