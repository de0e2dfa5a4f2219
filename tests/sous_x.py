#!/usr/bin/env python3
"""Runs a command under an X server of its own, as the X tests run.

    sous_x.py [--ecran WxHxD] COMMAND ARGS...

Xvfb picks a free display number itself (ecran_x.EcranX): tests started at the same moment
never share one, so they run side by side. The command gets DISPLAY and no XAUTHORITY (the
server takes any local client); its exit status is this script's. The server goes with the
command, and with this script however it ends.
"""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ecran_x import EcranX, arreter  # noqa: E402


def main(argv):
    taille = "1280x1024x24"
    if argv[:1] == ["--ecran"]:
        taille, argv = argv[1], argv[2:]
    if not argv:
        print("usage: sous_x.py [--ecran WxHxD] COMMAND ARGS...", file=sys.stderr)
        return 2
    # Stopped by the test driver (its time is up): the command and the server are stopped
    # on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    with EcranX(taille) as x:
        p = subprocess.Popen(argv, env=x.env())
        try:
            return p.wait()
        finally:
            arreter(p)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
