"""What the checks by independent readers share (schema_check.py,
libreoffice_text.py): the inputs, their resave through zeqdump, and the list
of known failures.

Inputs: every .docx under the data folder (recursively, by path; also
.docx.held, a fixture held apart from the engine's own tests while it fails
them), and the
every-class sample of write/ (everyclass_*.gen.xml) packaged as one .docx,
named write/everyclass.docx, with a header part for the sample's relationship
id "s". Each is resaved with `zeqdump --resave`.

With the tool zeqbuild (tools/zeqbuild.cpp), the inputs also hold what
it builds through the element classes' API: write/everyclass-built.docx,
the every-class sample with one child built into each class that writes its
children in document order (its document part built, the other parts the
sample's), and built/picture.docx, a document with an inline and an anchored
picture whose frames LibreOffice must show as built (BUILT_PICTURE_FRAMES).

Known failures (tests/data/peers/known_failures.txt): one a line,
"FILE PART REASON", FILE the input's path under the data folder, PART what
fails (a part name for the schema check, "libreoffice" for LibreOffice's
text); "#" starts a comment. A listed failure is reported and passes; a
listed one that no longer fails, or that names no input, fails the check,
so the list only ever shrinks to what is still broken.
"""
import os
import subprocess
import sys
import zipfile

W_MAIN = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'

# The every-class sample's parts: (file under write/, part name, content type, relationship type).
_OD = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
_CT = 'application/vnd.openxmlformats-officedocument.wordprocessingml.'
EVERYCLASS = [
    ('everyclass_document.gen.xml', 'word/document.xml', W_MAIN, _OD + 'officeDocument'),
    ('everyclass_styles.gen.xml', 'word/styles.xml', _CT + 'styles+xml', _OD + 'styles'),
    ('everyclass_numbering.gen.xml', 'word/numbering.xml', _CT + 'numbering+xml', _OD + 'numbering'),
    ('everyclass_footnotes.gen.xml', 'word/footnotes.xml', _CT + 'footnotes+xml', _OD + 'footnotes'),
    ('everyclass_comments.gen.xml', 'word/comments.xml', _CT + 'comments+xml', _OD + 'comments'),
]
EVERYCLASS_NAME = 'write/everyclass.docx'
# The sample's relationship ids are all "s": in the package, a header part (LibreOffice fails on
# a header reference that names no relationship).
EVERYCLASS_HEADER = ('word/header1.xml', _CT + 'header+xml', _OD + 'header',
                     '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:hdr xmlns:w='
                     '"http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p/></w:hdr>')


EVERYCLASS_BUILT_NAME = 'write/everyclass-built.docx'
BUILT_PICTURE_NAME = 'built/picture.docx'
# The pictures of built/picture.docx as zeqbuild builds them, as LibreOffice's flat ODF
# gives their frames (libreoffice_text.py picture_frames): anchor, horizontal and
# vertical reference, x, y, width, height in inches.
BUILT_PICTURE_FRAMES = [('as-char', '-', '-', '-', '-', '1.0000', '0.5000'),
                        ('char', 'page', 'page', '1.0000', '2.0000', '2.0000', '1.0000')]
# The inputs whose parts are made to be valid and to open in LibreOffice: a failure there is the
# writer's, never the input's.
MADE_VALID = {EVERYCLASS_NAME, EVERYCLASS_BUILT_NAME, BUILT_PICTURE_NAME}


def everyclass_package(data, out, document=None):
    """Packages the every-class sample's parts as the .docx out; document: a file
    whose bytes stand for the sample's document part."""
    rels = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' \
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
    rel = '<Relationship Id="rId%d" Type="%s" Target="%s"/>'
    header, header_type, header_rel, header_xml = EVERYCLASS_HEADER
    types = ''.join('<Override PartName="/%s" ContentType="%s"/>' % (p[1], p[2])
                    for p in EVERYCLASS + [(None, header, header_type)])
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml',
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % types)
        z.writestr('_rels/.rels', rels % (rel % (1, EVERYCLASS[0][3], 'word/document.xml')))
        z.writestr('word/_rels/document.xml.rels',
                   rels % (''.join(rel % (i, p[3], os.path.basename(p[1])) for i, p in enumerate(EVERYCLASS[1:], 1)) +
                           '<Relationship Id="s" Type="%s" Target="%s"/>' % (header_rel, os.path.basename(header))))
        z.writestr(header, header_xml)
        for src, name, _, _ in EVERYCLASS:
            path = document if document and name == EVERYCLASS[0][1] else os.path.join(data, 'write', src)
            with open(path, 'rb') as f:
                z.writestr(name, f.read())


def built(zeqbuild, data, work):
    """[(name, path)] of what zeqbuild builds (made in work); exits naming what failed."""
    document = os.path.join(work, 'everyclass-built_document.xml')
    picture = os.path.join(work, 'built-picture.docx')
    for args in (['everyclass', document, os.path.join(data, 'write', EVERYCLASS[0][0])], ['picture', picture]):
        r = subprocess.run([zeqbuild] + args, capture_output=True, text=True, errors='replace')
        if r.returncode != 0:
            sys.exit('zeqbuild %s failed: %s' % (args[0], r.stderr.strip() or 'exit status %d' % r.returncode))
        if args[0] == 'everyclass':
            # each class of the sample that writes its children in document order (tools/gen/sample.py)
            with open(os.path.join(data, 'write', 'everyclass_order.gen.txt'), encoding='utf-8') as f:
                wanted = f.read().split()
            if r.stdout.split() != wanted:
                sys.exit('zeqbuild everyclass built into %s, not into each of %s'
                         % (' '.join(r.stdout.split()) or 'nothing', ' '.join(wanted)))
    package = os.path.join(work, 'everyclass-built.docx')
    everyclass_package(data, package, document)
    return [(EVERYCLASS_BUILT_NAME, package), (BUILT_PICTURE_NAME, picture)]


def inputs(data, work, zeqbuild=None):
    """[(name under data, path)]: every .docx under data, then the every-class package (made in work),
    then, with zeqbuild, what it builds."""
    found = []
    for top, dirs, files in os.walk(data):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(('.docx', '.docx.held')):
                path = os.path.join(top, f)
                found.append((os.path.relpath(path, data), path))
    if all(os.path.exists(os.path.join(data, 'write', p[0])) for p in EVERYCLASS):
        path = os.path.join(work, 'everyclass.docx')
        everyclass_package(data, path)
        found.append((EVERYCLASS_NAME, path))
        if zeqbuild:
            found += built(zeqbuild, data, work)
    return found


def resave(zeqdump, src, out):
    """zeqdump --resave out src; None when it succeeded, else its error text."""
    r = subprocess.run([zeqdump, '--resave', out, src], capture_output=True, text=True, errors='replace')
    return None if r.returncode == 0 else (r.stderr.strip() or 'exit status %d' % r.returncode)


def part_types(z):
    """{part name: content type} of an open package."""
    import xml.etree.ElementTree as ET
    root = ET.fromstring(z.read('[Content_Types].xml'))
    ns = '{http://schemas.openxmlformats.org/package/2006/content-types}'
    defaults = {d.get('Extension', '').lower(): d.get('ContentType') for d in root.iter(ns + 'Default')}
    overrides = {o.get('PartName', '').lstrip('/'): o.get('ContentType') for o in root.iter(ns + 'Override')}
    out = {}
    for name in z.namelist():
        if name.endswith('/'):
            continue
        t = overrides.get(name) or defaults.get(name.rsplit('.', 1)[-1].lower() if '.' in name else '')
        if t:
            out[name] = t
    return out


def known_failures(path):
    """{(file, part): reason} from the list file; exits naming the line that is not FILE PART REASON."""
    out = {}
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                sys.exit('%s:%d: not "FILE PART REASON": %s' % (path, n, line))
            out[(fields[0], fields[1])] = fields[2]
    return out


def judge(failures, known, names, part_filter, list_path):
    """Prints the failures ({(file, part): message}) against the known ones
    whose part part_filter takes; returns the exit status."""
    status = 0
    for key in sorted(failures):
        if key in known:
            print('known failure: %s %s: %s (%s)' % (key[0], key[1], failures[key], known[key]))
        else:
            print('FAIL: %s %s: %s' % (key[0], key[1], failures[key]))
            status = 1
    for key in sorted(k for k in known if part_filter(k[1])):
        if key[0] not in names:
            print('FAIL: %s lists %s, which is no input' % (list_path, key[0]))
            status = 1
        elif key not in failures:
            print('FAIL: %s %s passes now: delete its line from %s' % (key[0], key[1], list_path))
            status = 1
    return status
