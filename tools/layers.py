#!/usr/bin/env python3
"""Fails when an engine file includes a header of a layer it may not stand on.

The table is the one ARCHITECTURE.md shows and engine/CMakeLists.txt links.
Usage: layers.py [engine folder]
"""
import os
import re
import sys

ALLOWED = {
    "base": set(),
    "xml": {"base"},
    "package": {"xml", "base"},
    "schema": {"xml", "base"},
    "model": {"base"},
    "import": {"schema", "package", "model", "xml", "base"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "engine")
    bad = []
    for dirpath, _, files in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        layer = rel.split(os.sep)[0]
        if layer == ".":
            continue
        if layer not in ALLOWED:
            bad.append("%s: folder is not a layer of the table" % rel)
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8") as f:
                for no, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if target != layer and target not in ALLOWED[layer]:
                        bad.append("%s:%d: %s includes %s" %
                                   (os.path.relpath(path, root), no, layer, target))
    for b in bad:
        print("layers.py: " + b, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
