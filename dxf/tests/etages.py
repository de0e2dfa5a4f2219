#!/usr/bin/env python3
"""etages.py ROOT: the floors of the library in ROOT, as the table of floors of ROOT/README.md
gives them (from the top floor down, each with its files), hold: every file under ROOT/src
and ROOT/include, whatever its ending and however deep, stands on a floor, and includes (with
"..." or <...>, by any path) only files of its own floor or of the floors below. Prints each
include that reaches up or reaches a file of the library on no floor, and each file without
a floor; exits 1 if there is one, 0 otherwise."""
import os
import re
import sys


def floors(readme):
    """{file relative to ROOT: rank}, the lowest floor ranked 0."""
    rows = []
    in_table = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_table = line.strip() == "## Floors"
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if in_table and line.startswith("|") and len(cells) >= 2:
                files = re.findall(r"`([^`]+)`", cells[1])
                if files:
                    rows.append(files)
    return {name: len(rows) - 1 - i for i, files in enumerate(rows) for name in files}


def resolve(root, folder, spelled):
    """The file of ROOT an include names, relative to ROOT, found as the compiler finds it:
    "x" beside the including file first, then on the library's include path (ROOT/include),
    <x> on the include path only; None for a file outside the library (the system's)."""
    name = spelled[1:-1]
    places = ([folder] if spelled.startswith('"') else []) + ["include"]
    for place in places:
        target = os.path.normpath(os.path.join(place, name))
        if os.path.isfile(os.path.join(root, target)):
            return target
    return None


def main():
    root = sys.argv[1]
    rank = floors(os.path.join(root, "README.md"))
    if not rank:
        print(f"{root}/README.md: no table of floors")
        return 1
    faults = []
    # Every file the compiler may read: a header of any ending (.h, .inc, .ipp…) or one in a
    # subfolder is as much a floor's as the others.
    paths = [path for top in ("src", "include")
             for path in sorted(os.path.relpath(os.path.join(folder, name), root)
                                for folder, _, names in os.walk(os.path.join(root, top))
                                for name in names)]
    for path in paths:
        if path not in rank:
            faults.append(f"{path}: on no floor of README.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = re.match(r'\s*#\s*include\s*(<[^>]+>|"[^"]+")', line)
                if not m:
                    continue
                target = resolve(root, os.path.dirname(path), m.group(1))
                # A file outside the library (the system's, another library's) is not ours.
                if target is None or target.startswith(".."):
                    continue
                if target not in rank:
                    faults.append(f"{path}:{number}: includes {m.group(1)}, on no floor")
                elif rank[target] > rank[path]:
                    faults.append(f"{path}:{number}: includes {m.group(1)}, a floor above")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
