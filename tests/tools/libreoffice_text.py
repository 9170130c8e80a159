#!/usr/bin/env python3
"""Resaved documents open in LibreOffice with their text: each input (every
.docx under the data folder and the every-class sample, peer_common.py) is
resaved with `zeqdump --resave`, and LibreOffice's text of the saved file
(`soffice --headless --convert-to txt`) must be the input's. An input
LibreOffice does not open is not judged. Each set (inputs, saved files) is
converted in one soffice run, under a profile of its own made for the run.

usage: libreoffice_text.py ZEQDUMP DATA KNOWN_FAILURES   (exit status 1 on a
failure not in the list, or on a listed one that passes)
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_common  # noqa: E402

PART = 'libreoffice'


def convert(files, outdir, profile):
    """LibreOffice's UTF-8 text of each file into outdir (FILE's stem + .txt); returns soffice's output."""
    os.makedirs(outdir)
    r = subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--norestore',
                        '--convert-to', 'txt:Text (encoded):UTF8', '--outdir', outdir] + files,
                       capture_output=True, text=True, errors='replace', timeout=240,
                       stdin=subprocess.DEVNULL)
    return r.stdout + r.stderr


def text(path):
    try:
        with open(path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')
    except FileNotFoundError:
        return None


def first_difference(a, b):
    la, lb = a.splitlines(), b.splitlines()
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else '(nothing)'
        y = lb[i] if i < len(lb) else '(nothing)'
        if x != y:
            return 'line %d: %r became %r' % (i + 1, x[:120], y[:120])
    return 'line ends differ'


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    zeqdump, data, known_path = sys.argv[1:]
    if shutil.which('soffice') is None:
        sys.exit('soffice not found (Debian: libreoffice-writer-nogui)')
    known = peer_common.known_failures(known_path)
    failures = {}
    with tempfile.TemporaryDirectory() as work:
        docs = peer_common.inputs(data, work)
        os.makedirs(os.path.join(work, 'in'))
        os.makedirs(os.path.join(work, 'out'))
        saved = []
        for n, (name, path) in enumerate(docs):
            shutil.copyfile(path, os.path.join(work, 'in', '%d.docx' % n))
            err = peer_common.resave(zeqdump, path, os.path.join(work, 'out', '%d.docx' % n))
            if err:
                failures[(name, PART)] = 'resave failed: ' + err
            else:
                saved.append(n)
        profile = os.path.join(work, 'profile')
        log_in = convert([os.path.join(work, 'in', '%d.docx' % n) for n in saved], os.path.join(work, 'in.txt'),
                         profile)
        log_out = convert([os.path.join(work, 'out', '%d.docx' % n) for n in saved], os.path.join(work, 'out.txt'),
                          profile)
        judged = 0
        for n in saved:
            name = docs[n][0]
            before = text(os.path.join(work, 'in.txt', '%d.txt' % n))
            after = text(os.path.join(work, 'out.txt', '%d.txt' % n))
            if before is None:
                print('not judged: %s: LibreOffice does not open the input' % name)
                continue
            judged += 1
            if after is None:
                failures[(name, PART)] = 'LibreOffice does not open the saved file'
            elif after != before:
                failures[(name, PART)] = 'text differs: ' + first_difference(before, after)
        if not judged:
            sys.exit('LibreOffice opened no input:\n' + log_in[-2000:] + log_out[-2000:])
    print('%d inputs, %d opened by LibreOffice, %d of them with the same text after the save'
          % (len(docs), judged, judged - sum(1 for k in failures if k[0] in {docs[n][0] for n in saved})))
    names = {d[0] for d in docs}
    sys.exit(peer_common.judge(failures, known, names, lambda p: p == PART, known_path))


if __name__ == '__main__':
    main()
