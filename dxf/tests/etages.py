#!/usr/bin/env python3
"""etages.py ROOT [-I DIR]... [--compile-commands FILE]: the floors of the library in ROOT, as
the table of floors of ROOT/README.md gives them (from the top floor down, each with its files),
hold: every file under ROOT/src and ROOT/include, whatever its ending and however deep, stands on
a floor, and includes (with "..." or <...>, by any path) only files of its own floor or of the
floors below.

Each include is followed to the file it resolves to, as the compiler finds it, on the include
paths the build uses: those of the compile commands of the library's sources in FILE (the
build's compile_commands.json, with the compiler's own folders and the headers it is told to
include first), then the folders given with -I; ROOT/include when neither is given. A file
outside the library (another library's header, the system's) is followed in turn: whatever of
the library it reaches counts as included by the library's file, so that a file cannot reach a
floor above its own through a header outside. Prints each include that reaches up or reaches a
file of the library on no floor, and each file without a floor; exits 1 if there is one, 0
otherwise."""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys

INCLUDE = re.compile(r'\s*#\s*include(_next)?\s*(<[^>]+>|"[^"]+")')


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


def compiler_folders(compiler):
    """The folders the compiler searches for <...> of its own (the standard library's, the
    system's), in its order; none when it cannot be asked."""
    try:
        out = subprocess.run([compiler, "-xc++", "-E", "-v", os.devnull], capture_output=True,
                             text=True, timeout=60).stderr
    except (OSError, subprocess.SubprocessError):
        return []
    folders, inside = [], False
    for line in out.splitlines():
        if line.startswith("#include <...> search starts here"):
            inside = True
        elif line.startswith("End of search list"):
            inside = False
        elif inside:
            folders.append(line.strip())
    return folders


class Paths:
    """Where includes are looked for: folders for "..." only (-iquote), folders for both (-I,
    -isystem, -idirafter, the compiler's own), and the headers included before a source's
    first line (-include)."""

    def __init__(self):
        self.quoted, self.both, self.forced = [], [], []

    def add(self, kind, value, directory):
        value = os.path.realpath(os.path.join(directory, value))
        target = {"-iquote": self.quoted, "-include": self.forced}.get(kind, self.both)
        if value not in target:
            target.append(value)


def from_compile_commands(path, root, paths):
    """The include paths of the compile commands of ROOT's sources (src/ and include/); the
    number of such commands."""
    with open(path, encoding="utf-8") as f:
        commands = json.load(f)
    tops = [os.path.join(root, "src") + os.sep, os.path.join(root, "include") + os.sep]
    found, compilers = 0, []
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not any(source.startswith(top) for top in tops):
            continue
        found += 1
        words = entry.get("arguments") or shlex.split(entry["command"])
        if words[0] not in compilers:
            compilers.append(words[0])
        later = []  # -idirafter: after the system's folders
        i = 1
        while i < len(words):
            word = words[i]
            for kind in ("-iquote", "-isystem", "-idirafter", "-include", "-I"):
                if word == kind and i + 1 < len(words):
                    value = words[i + 1]
                    i += 1
                elif word.startswith(kind) and word != kind and kind != "-include":
                    value = word[len(kind):]
                else:
                    continue
                if kind == "-idirafter":
                    later.append(value)
                else:
                    paths.add(kind, value, entry["directory"])
                break
            i += 1
        for value in later:
            paths.add("-I", value, entry["directory"])
    for compiler in compilers:
        for folder in compiler_folders(compiler):
            paths.add("-I", folder, "/")
    return found


class Tree:
    """The library's files and what each file's includes resolve to, read once each."""

    def __init__(self, root, paths):
        self.root, self.paths = root, paths
        self.lines = {}
        self.found = {}

    def library(self, path):
        """The file relative to ROOT when it is under ROOT/src or ROOT/include, else None."""
        relative = os.path.relpath(path, self.root)
        top = relative.split(os.sep)[0]
        return relative if top in ("src", "include") else None

    def includes(self, path):
        """[(line number, spelled name, include_next)] of the file."""
        if path not in self.lines:
            found = []
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            found.append((number, m.group(2), bool(m.group(1))))
            except OSError:
                pass
            self.lines[path] = found
        return self.lines[path]

    def resolve(self, including, spelled, following_next):
        """The file an include names, found as the compiler finds it: "x" beside the including
        file first, then on the quoted folders; both then on the other folders in their order
        (#include_next: on those after the one that holds the including file). None when it
        is found nowhere (a header of another system, or of a branch not compiled here)."""
        places = self.paths.both
        if following_next:
            holders = [i for i, p in enumerate(places) if including.startswith(p + os.sep)]
            start = holders[0] + 1 if holders else 0
            key = (start, spelled, True)
            places = places[start:]
        elif spelled.startswith('"'):
            folder = os.path.dirname(including)
            key = (folder, spelled, False)
            places = [folder] + self.paths.quoted + places
        else:
            key = ("", spelled, False)
        if key not in self.found:
            self.found[key] = None
            for place in places:
                target = os.path.normpath(os.path.join(place, spelled[1:-1]))
                if os.path.isfile(target):
                    self.found[key] = os.path.realpath(target)
                    break
        return self.found[key]

    def reached(self, path, first):
        """The library's files the file reaches: [((line, spelled name) of its own include,
        the library's file relative to ROOT, the outside files passed through)], directly and
        through files outside the library, each of these followed once; `first` are the
        headers included before its first line (a source's -include), given as line 0."""
        result, seen = [], set()
        # Each include still to follow: its file when known, who spelled it and how, the
        # include of `path` it comes from, and the outside files it came through.
        pending = [(None, path, n, s, nxt, (n, s), []) for n, s, nxt in self.includes(path)]
        pending += [(name, path, 0, name, False, (0, name), []) for name in first]
        pending.reverse()
        while pending:
            target, including, number, spelled, following_next, head, passed = pending.pop()
            if target is None:
                target = self.resolve(including, spelled, following_next)
            if target is None:
                continue
            own = self.library(target)
            if own is not None:
                result.append((head, own, passed))
            elif target not in seen:
                seen.add(target)
                for n, s, nxt in reversed(self.includes(target)):
                    pending.append((None, target, n, s, nxt, head, passed + [target]))
        return result


def shown(path, root):
    relative = os.path.relpath(path, root)
    return path if relative.startswith("..") else relative


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root")
    parser.add_argument("-I", dest="folders", action="append", default=[])
    parser.add_argument("--compile-commands")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    rank = floors(os.path.join(root, "README.md"))
    if not rank:
        print(f"{args.root}/README.md: no table of floors")
        return 1
    paths = Paths()
    if args.compile_commands:
        # A check that found no include path would pass whatever the library includes.
        try:
            found = from_compile_commands(args.compile_commands, root, paths)
        except (OSError, ValueError, KeyError) as e:
            print(f"{args.compile_commands}: cannot be read ({e})")
            return 1
        if not found:
            print(f"{args.compile_commands}: no compile command of a source of {args.root}")
            return 1
    for folder in args.folders:
        paths.add("-I", folder, os.getcwd())
    if not paths.both and not paths.quoted:
        paths.add("-I", os.path.join(root, "include"), "/")
    tree = Tree(root, paths)
    faults = []
    # Every file the compiler may read: a header of any ending (.h, .inc, .ipp…) or one in a
    # subfolder is as much a floor's as the others.
    files = [path for top in ("src", "include")
             for path in sorted(os.path.relpath(os.path.join(folder, name), root)
                                for folder, _, names in os.walk(os.path.join(root, top))
                                for name in names)]
    for path in files:
        if path not in rank:
            faults.append(f"{path}: on no floor of README.md")
            continue
        # A source (not a header) is compiled with the headers the build includes first.
        first = paths.forced if path.startswith("src" + os.sep) and not re.search(
            r"\.(h|hh|hpp|hxx|inc|ipp|inl)$", path) else []
        for (number, spelled), target, passed in tree.reached(os.path.join(root, path), first):
            where = (f"{path}:{number}: includes {spelled}," if number else
                     f"{path}: includes {shown(spelled, root)} before its first line,")
            if passed:
                through = ", ".join(shown(p, root) for p in passed)
                where += f" which reaches {target} through {through},"
            if target not in rank:
                faults.append(f"{where} on no floor")
            elif rank[target] > rank[path]:
                faults.append(f"{where} a floor above")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
