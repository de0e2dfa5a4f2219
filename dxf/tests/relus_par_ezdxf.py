#!/usr/bin/env python3
"""Drawings written back by this library are read by another DXF reader (ezdxf).

    relus_par_ezdxf.py REECRIRE FOLDER...

Each drawing (*.dxf) under the folders that ezdxf reads is read and written back as ASCII
by REECRIRE; ezdxf must read what was written, with the same count of model-space
entities by type. Exit 77 (skipped) when ezdxf is not installed (Debian python3-ezdxf).
"""
import collections
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed (python3-ezdxf): skipped")
    sys.exit(77)

reecrire, dossiers = sys.argv[1], sys.argv[2:]


def compter(chemin):
    try:
        dessin = ezdxf.readfile(chemin)
    except Exception as e:  # ezdxf refuses it: said as the reason
        return None, f"{type(e).__name__}: {str(e)[:120]}"
    return collections.Counter(e.dxftype() for e in dessin.modelspace()), None


fichiers = sorted(
    os.path.join(d, f)
    for dossier in dossiers if os.path.isdir(dossier)
    for d, _, noms in os.walk(dossier) for f in noms if f.lower().endswith(".dxf"))
fautes, essayes = [], 0
with tempfile.TemporaryDirectory() as tmp:
    for chemin in fichiers:
        avant, _ = compter(chemin)
        if avant is None:
            continue  # ezdxf does not read the original either
        sortie = os.path.join(tmp, "reecrit.dxf")
        if subprocess.run([reecrire, chemin, sortie], capture_output=True, timeout=120).returncode:
            continue  # a drawing this library refuses is not written back
        essayes += 1
        apres, raison = compter(sortie)
        if apres is None:
            fautes.append(f"{chemin}: not read back ({raison})")
        elif apres != avant:
            fautes.append(f"{chemin}: {dict(avant)} became {dict(apres)}")
print(f"{essayes} drawings written back and read by ezdxf {ezdxf.__version__}")
for f in fautes:
    print("  " + f)
sys.exit(1 if fautes or essayes == 0 else 0)
