#!/usr/bin/env python3
"""etages.py ROOT: the floors of the library in ROOT, as the table of floors of ROOT/README.md
gives them (from the top floor down, each with its files), hold: every file of ROOT/src and
ROOT/include/dxf stands on a floor, and includes (with "..." or <...>, by any path) only files
of its own floor or of the floors below. Prints each include that reaches up, and each file
without a floor; exits 1 if there is one, 0 otherwise."""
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
    for folder in ("src", os.path.join("include", "dxf")):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".hpp", ".cpp")):
                continue
            path = os.path.join(folder, name)
            if path not in rank:
                faults.append(f"{path}: on no floor of README.md")
                continue
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = re.match(r'\s*#\s*include\s*(<[^>]+>|"[^"]+")', line)
                    if not m:
                        continue
                    target = resolve(root, folder, m.group(1))
                    if target in rank and rank[target] > rank[path]:
                        faults.append(f"{path}:{number}: includes {m.group(1)}, a floor above")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
