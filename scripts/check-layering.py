#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

The layers, from the bottom: the foundation (platform/, basictools/, ipc/, ziptool/,
portablearchive/, libsndfile/, engine/), then jucevorlakelib/, then wrapperlib/, then src/. Every library
exports the repository root as an include folder, so the compiler does not
stop an upward include; this check does.

    check-layering.py [ROOT]

An include is resolved as the compiler would find it: next to the including
file, from the root, or from one of the libraries' src/ folders; the folder the
header is found in decides its layer. Only quoted includes are project headers.
"""
import os
import re
import sys

FOUNDATION = ("platform", "basictools", "ziptool", "portablearchive", "engine", "libsndfile", "ipc")
# Folder (first path component) -> folders it must never include from.
FORBIDDEN = {name: ("jucevorlakelib", "wrapperlib", "src") for name in FOUNDATION}
FORBIDDEN["jucevorlakelib"] = ("wrapperlib", "src")
FORBIDDEN["wrapperlib"] = ("src",)

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# The libraries whose src/ folder is an include folder of its own.
SRC_FOLDERS = ("wrapperlib/src", "jucevorlakelib/src", "ziptool/src", "avshim/src")


def top_folder(relpath):
    return relpath.replace(os.sep, "/").split("/", 1)[0]


def resolve(root, including_dir, name):
    for base in (including_dir, root) + tuple(os.path.join(root, s) for s in SRC_FOLDERS):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root)
    return None


def check(root):
    violations = []
    for layer, forbidden in sorted(FORBIDDEN.items()):
        top = os.path.join(root, layer)
        if not os.path.isdir(top):
            continue
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file_name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, folder, match.group(1))
                        if target is not None and top_folder(target) in forbidden:
                            violations.append("%s:%d: %s includes %s (from %s/)" % (
                                os.path.relpath(path, root), number, layer, target, top_folder(target)))
    return violations


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    violations = check(root)
    for violation in violations:
        print(violation, file=sys.stderr)
    if violations:
        print("check-layering: %d upward include(s); move the header down or the includer up" % len(violations),
              file=sys.stderr)
        return 1
    print("check-layering: no upward include under %s" % root)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
