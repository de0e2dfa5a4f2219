#!/usr/bin/env python3
"""Drawings written back by this library are read by another DXF reader (ezdxf).

    relus_par_ezdxf.py REECRIRE FOLDER...

Each drawing (*.dxf) under the folders that ezdxf reads is read and written back as ASCII
by REECRIRE; ezdxf must read what was written, with the same count of model-space
entities by type, and the same texts: those of every TEXT, MTEXT, ATTRIB and ATTDEF, in
the model, the paper spaces, the blocks and the inserts' attributes (an attribute's tag and
a definition's prompt too). A binary drawing's texts are written in the caret notation of
ASCII drawings, which ezdxf decodes. Exit 77 (skipped) when ezdxf is not installed (Debian
python3-ezdxf).
"""
import collections
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
    from ezdxf.tools.text import caret_decode, escape_dxf_line_endings
except ImportError:
    print("ezdxf is not installed (python3-ezdxf): skipped")
    sys.exit(77)

reecrire, dossiers = sys.argv[1], sys.argv[2:]


def lire(chemin):
    try:
        return ezdxf.readfile(chemin), None
    except Exception as e:  # ezdxf refuses it: said as the reason
        return None, f"{type(e).__name__}: {str(e)[:120]}"


def compter(dessin):
    return collections.Counter(e.dxftype() for e in dessin.modelspace())


def textes(dessin, decoder):
    """(kind, field, text) of every text of the drawing, counted."""
    vus = collections.Counter()

    def noter(e):
        genre = e.dxftype()
        if genre == "MTEXT":
            # ezdxf turns the line ends of an MTEXT's content into its paragraph code.
            vus[(genre, "text", escape_dxf_line_endings(decoder(e.text)))] += 1
        elif genre in ("TEXT", "ATTRIB", "ATTDEF"):
            for champ in ("text", "tag", "prompt"):
                if e.dxf.hasattr(champ):
                    vus[(genre, champ, decoder(e.dxf.get(champ)))] += 1
        if genre == "INSERT":
            for a in e.attribs:
                noter(a)

    for bloc in dessin.blocks:
        for e in bloc:
            noter(e)
    return vus


def est_binaire(chemin):
    with open(chemin, "rb") as f:
        return f.read(18) == b"AutoCAD Binary DXF"


def ecart(avant, apres):
    """A few of the texts that differ, for the message."""
    manque = list((avant - apres).elements())[:3]
    en_trop = list((apres - avant).elements())[:3]
    return f"missing {manque}, instead {en_trop}"


fichiers = sorted(
    os.path.join(d, f)
    for dossier in dossiers if os.path.isdir(dossier)
    for d, _, noms in os.walk(dossier) for f in noms if f.lower().endswith(".dxf"))
fautes, essayes, nombre_textes = [], 0, 0
with tempfile.TemporaryDirectory() as tmp:
    for chemin in fichiers:
        original, _ = lire(chemin)
        if original is None:
            continue  # ezdxf does not read the original either
        sortie = os.path.join(tmp, "reecrit.dxf")
        if subprocess.run([reecrire, chemin, sortie], capture_output=True, timeout=120).returncode:
            continue  # a drawing this library refuses is not written back
        essayes += 1
        relu, raison = lire(sortie)
        if relu is None:
            fautes.append(f"{chemin}: not read back ({raison})")
            continue
        avant, apres = compter(original), compter(relu)
        if apres != avant:
            fautes.append(f"{chemin}: {dict(avant)} became {dict(apres)}")
        # A binary drawing's texts hold their control characters and carets as they are;
        # written as ASCII, they are read through the caret notation.
        ecrits = textes(relu, caret_decode if est_binaire(chemin) else lambda t: t)
        lus = textes(original, lambda t: t)
        nombre_textes += sum(lus.values())
        if ecrits != lus:
            fautes.append(f"{chemin}: texts differ: {ecart(lus, ecrits)}")
print(f"{essayes} drawings written back and read by ezdxf {ezdxf.__version__}, "
      f"{nombre_textes} texts compared")
for f in fautes:
    print("  " + f)
sys.exit(1 if fautes or essayes == 0 else 0)
