#!/usr/bin/env python3
"""Checks that each source folder uses only the layers below it.

Every top-level source folder is a layer. A file may include headers of its
own folder and of lower layers; folders that share a level may include each
other only in the direction listed in LATERAL, so that no two folders include
each other. The same order holds for the libraries: a folder's CMakeLists.txt
may link only the libraries of lower layers (or the lateral ones).

tests/, bench/ and fuzz/ may include anything. Prints every violation and
exits 1 when there is one, 0 otherwise.
"""
import os
import re
import sys

# Bottom first; folders on one line share a level.
LAYERS = [
    ["platform"],
    ["strings"],
    ["engine", "zip"],
    ["archive"],
    ["sides"],
    ["document"],
    ["merge", "report"],
    ["mergeview"],
    ["framework", "resources"],
    ["dialogs"],
    ["window"],
    ["shell", "cli"],
]
# (user, used) pairs allowed within one level.
LATERAL = {("zip", "engine")}
# The library each folder builds, for the link check.
LIBRARIES = {
    "talve_platform": "platform", "talve_strings": "strings", "talve_engine": "engine",
    "talve_zip": "zip", "talve_archive": "archive", "talve_sides": "sides", "talve_document": "document",
    "talve_merge": "merge", "talve_report": "report",
    "talve_mergeview": "mergeview", "talve_framework": "framework",
    "talve_resources": "resources", "talve_dialogs": "dialogs", "talve_window": "window",
    "talve_startup": "shell", "talve_cli_lib": "cli",
    # The whole portable core, as one name.
    "talve_core": "document",
}
SOURCE_SUFFIXES = (".h", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)

LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}


def may_use(user, used):
    if used == user or used not in LEVEL:
        return True
    if LEVEL[used] < LEVEL[user]:
        return True
    return LEVEL[used] == LEVEL[user] and (user, used) in LATERAL


def check_includes(top, folder, problems):
    for root, _, files in os.walk(os.path.join(top, folder)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match and not may_use(folder, match.group(1)):
                        problems.append(f"{os.path.relpath(path, top)}:{number}: {folder}/ includes "
                                        f"{match.group(1)}/, a layer above or beside it")


def check_links(top, folder, problems):
    path = os.path.join(top, folder, "CMakeLists.txt")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as lists:
        text = lists.read()
    for call in LINK.finditer(text):
        words = call.group(1).split()
        # The first word names the target being linked; the rest are what it links.
        for word in words[1:]:
            used = LIBRARIES.get(word)
            if used and not may_use(folder, used):
                problems.append(f"{os.path.relpath(path, top)}: {words[0]} links {word} "
                                f"({used}/), a layer above or beside {folder}/")


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    top = os.path.abspath(top)
    problems = []
    for folder in LEVEL:
        if os.path.isdir(os.path.join(top, folder)):
            check_includes(top, folder, problems)
            check_links(top, folder, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} upward use(s) between layers", file=sys.stderr)
        return 1
    print("check-layers: every folder uses only the layers below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
