#!/usr/bin/env python3
"""Checks that every include under src/ points down the layers.

Each folder of src/ may include headers of the folders its row names, and of no other. A folder not in
the table fails the check until it is given a row. Prints one line per upward include and exits 1 when
there is any.

    check-layers.py SRC_FOLDER
"""
import re
import sys
from pathlib import Path

# Lowest first. A row names the folders whose headers the folder may include (itself always). Every folder
# may include base, the bottom layer (text helpers, owning wrappers of C handles, logging), which includes
# nothing of ours.
# The platform's folders: engine/ (the web engine) sits on network/ (the network guard in front of it);
# desktop/ (the desktop session) stands beside them; the platform's own folder serves all three.
PLATFORM = ("platform/engine", "platform/network", "platform/desktop", "platform")
LOGIC = ("core", "common") + PLATFORM + ("base",)
ALLOWED = {
    "base": (),
    "platform": ("base",),
    "platform/network": ("platform", "base"),
    "platform/desktop": ("platform", "base"),
    "platform/engine": ("platform/network", "platform", "base"),
    "common": PLATFORM + ("base",),
    "core": ("common",) + PLATFORM + ("base",),
    "themes": LOGIC,
    "profiles": ("themes",) + LOGIC,
    "filter": ("profiles", "themes") + LOGIC,
    "media": ("filter", "profiles", "themes") + LOGIC,
    # The clocks, the lockdown and the watcher: the time clock answers the navigation gate's question.
    "supervision": ("filter", "profiles", "themes") + LOGIC,
    # The parents' quick menu: blocks and allows through the filter's review.
    "quickmenu": ("filter", "profiles", "themes") + LOGIC,
    # Program updates: the parents' password, the progress window of the theme packages, the transfers.
    "updates": ("supervision", "filter", "profiles", "themes") + LOGIC,
    # The web engine's extension runs inside the web processes and judges by the filter's rules; it speaks
    # the engine's side of the protocol between them.
    "webextension": ("filter", "platform/engine", "platform", "common", "base"),
    # Programs.
    "tools": ("filter", "profiles", "themes") + LOGIC,
    "installer": ("themes",) + LOGIC,
    "watchdog": ("base",),
    "browser": ("updates", "supervision", "quickmenu", "media", "filter", "profiles", "themes") + LOGIC,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+(?:/[^"/]+)*)/[^"/]+"')


def folder_of(path: Path, src: Path) -> str:
    relative = path.parent.relative_to(src).as_posix()
    # The longest row that the file's folder lies in.
    rows = [row for row in ALLOWED if relative == row or relative.startswith(row + "/")]
    return max(rows, key=len) if rows else relative


def target_of(included: str) -> str:
    rows = [row for row in ALLOWED if included == row or included.startswith(row + "/")]
    return max(rows, key=len) if rows else included


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src = Path(sys.argv[1]).resolve()
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = folder_of(path, src)
        if folder not in ALLOWED:
            faults.append(f"{path.relative_to(src.parent)}: the folder {folder} has no row in the layer table")
            continue
        allowed = {folder, *ALLOWED[folder]}
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = target_of(match.group(1))
            if not (src / match.group(1)).is_dir():
                continue  # not one of ours
            if target not in allowed:
                faults.append(f"{path.relative_to(src.parent)}:{number}: {line.strip()}: "
                              f"{folder} may not include {target}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
