#!/usr/bin/env python3
"""Reads compound files with olefile, a second reader, and compares streams.

Usage: olefile_check.py MANIFEST. Each line of MANIFEST is
FILE<TAB>STREAM PATH<TAB>EXPECTED, the stream path with "/" between storage
names and EXPECTED a file holding the stream's bytes; a line
FILE<TAB>*<TAB>N says FILE holds exactly N streams. olefile is asked to raise
on any defect it finds. Prints one line per difference; exit status 1 when
there is one, 2 when olefile is missing.
"""
import sys

try:
    import olefile
except ImportError:
    print("olefile is not installed")
    sys.exit(2)

bad = 0
opened = {}
for line in open(sys.argv[1], encoding="utf-8"):
    name, stream, expected = line.rstrip("\n").split("\t")
    try:
        if name not in opened:
            opened[name] = olefile.OleFileIO(name, raise_defects=olefile.DEFECT_INCORRECT)
        ole = opened[name]
        if stream == "*":
            count = len(ole.listdir(streams=True, storages=False))
            if count != int(expected):
                print("%s: %d streams, not %s" % (name, count, expected))
                bad += 1
            continue
        got = ole.openstream(stream).read()
        want = open(expected, "rb").read()
        if got != want:
            print("%s: stream %s differs (%d bytes, %d expected)" % (name, stream, len(got), len(want)))
            bad += 1
    except Exception as e:  # any defect olefile reports
        print("%s: %s: %s" % (name, stream, e))
        bad += 1
sys.exit(1 if bad else 0)
