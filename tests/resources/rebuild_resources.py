#!/usr/bin/env python3
"""Rebuilds the resources from the raw data into a temporary folder and compares them byte
for byte with the committed ones. Exits 77 (skipped) when the raw data folder is absent.

Usage: rebuild_resources.py DATA_DIR RESOURCES_DIR
"""

import filecmp
import glob
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
SHIPPED_PATTERNS = ("*.bin", "*.csv", "*.json", "*.outlines", "*.png")


def shipped_files(folder):
    names = set()
    for pattern in SHIPPED_PATTERNS:
        names.update(os.path.basename(p) for p in glob.glob(os.path.join(folder, pattern)))
    return names


def main(data, resources):
    if not os.path.isdir(data):
        print("SKIPPED: raw data folder %s not found; the rebuild comparison needs it" % data)
        return SKIPPED
    builder = os.path.join(os.path.dirname(os.path.abspath(resources)), "tools", "build_resources.py")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, builder, data, "--out", out], check=True)
        built = shipped_files(out)
        committed = shipped_files(resources)
        problems = []
        for name in sorted(built - committed):
            problems.append("built but not committed: " + name)
        for name in sorted(committed - built):
            problems.append("committed but not built by the tool: " + name)
        for name in sorted(built & committed):
            if not filecmp.cmp(os.path.join(out, name), os.path.join(resources, name), shallow=False):
                problems.append("differs from a fresh build: " + name)
    for problem in problems:
        print(problem)
    if problems:
        print("FAILED: %d problem(s); rerun tools/build_resources.py and commit the result" % len(problems))
        return 1
    print("OK: %d files identical to a fresh build" % len(built))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
