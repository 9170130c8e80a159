#!/usr/bin/env python3
"""Saved parts against the ECMA-376 transitional schema: each input (every .docx
under the data folder and the every-class sample, peer_common.py) is resaved
with `zeqdump --resave`, and each of its WordprocessingML parts (by content
type: main document, headers, footers, notes, comments, styles, numbering,
settings, font table, web settings) and package parts (content types,
relationships) that validates in the input must be in the saved package and
validate there. A part the input already breaks is not judged, except that
every part of the every-class sample must validate in the input.

Before validation a part drops what the 2006 schemas do not know: attributes
and elements of other namespaces (w14, w15, wps, mc, ...), an element with
everything under it (so an mc:AlternateContent goes whole). Validation is
`xmllint --schema DATA/schema/wml.xsd` (opc-contentTypes.xsd,
opc-relationships.xsd for the package parts, which drop nothing), all parts
of a schema in one call.

With ZEQBUILD, what it builds through the API is checked too (peer_common.py), its parts made to
validate in the input like the every-class sample's.

usage: schema_check.py [-v] ZEQDUMP DATA KNOWN_FAILURES [ZEQBUILD]   (-v: each part's verdict; exit status 1
on a failure not in the list, or on a listed one that passes)
"""
import os
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_common  # noqa: E402

KNOWN_NS = {
    'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
    'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
    'http://schemas.openxmlformats.org/officeDocument/2006/math',
    'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
    'http://schemas.openxmlformats.org/drawingml/2006/main',
    'http://schemas.openxmlformats.org/drawingml/2006/picture',
    'http://www.w3.org/XML/1998/namespace',
    'urn:schemas-microsoft-com:vml',
    'urn:schemas-microsoft-com:office:office',
    'urn:schemas-microsoft-com:office:word',
}
_WML = 'application/vnd.openxmlformats-officedocument.wordprocessingml.'
CHECKED_TYPES = {peer_common.W_MAIN, _WML + 'template.main+xml',
                 'application/vnd.ms-word.document.macroEnabled.main+xml',
                 'application/vnd.ms-word.template.macroEnabledTemplate.main+xml'} | {
    _WML + t + '+xml' for t in ('header', 'footer', 'footnotes', 'endnotes', 'comments', 'styles', 'numbering',
                                'settings', 'fontTable', 'webSettings')}


def namespace(name):
    return name[1:].split('}', 1)[0] if name.startswith('{') else ''


def drop_unknown(e):
    """Removes, under e, the attributes and elements of namespaces the schemas do not know."""
    for a in [a for a in e.attrib if namespace(a) and namespace(a) not in KNOWN_NS]:
        del e.attrib[a]
    for c in list(e):
        if not isinstance(c.tag, str):
            continue
        if namespace(c.tag) not in KNOWN_NS:
            e.remove(c)
        else:
            drop_unknown(c)


def schema_of(name, ctype):
    """The schema file (under DATA/schema) a part is checked against, or None."""
    if name == '[Content_Types].xml':
        return 'opc-contentTypes.xsd'
    if name.endswith('.rels'):
        return 'opc-relationships.xsd'
    return 'wml.xsd' if ctype in CHECKED_TYPES else None


def write_parts(docx, stem, work):
    """{part name: (file to validate, or the reason it cannot be; its schema)} of the checked parts of docx."""
    out = {}
    with zipfile.ZipFile(docx) as z:
        types = peer_common.part_types(z)
        for i, name in enumerate(sorted(z.namelist())):
            xsd = schema_of(name, types.get(name))
            if xsd is None:
                continue
            try:
                root = ET.fromstring(z.read(name))
            except ET.ParseError as e:
                out[name] = ('not well-formed: %s' % e, xsd)
                continue
            path = os.path.join(work, '%s.%d.xml' % (stem, i))
            if xsd == 'wml.xsd':
                drop_unknown(root)
                ET.ElementTree(root).write(path, encoding='utf-8', xml_declaration=True)
            else:
                with open(path, 'wb') as f:
                    f.write(z.read(name))
            out[name] = (path, xsd)
    return out


PREFIXES = {'http://schemas.openxmlformats.org/wordprocessingml/2006/main': 'w',
            'http://schemas.openxmlformats.org/officeDocument/2006/relationships': 'r',
            'http://schemas.openxmlformats.org/officeDocument/2006/math': 'm',
            'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing': 'wp',
            'http://schemas.openxmlformats.org/drawingml/2006/main': 'a',
            'http://schemas.openxmlformats.org/drawingml/2006/picture': 'pic',
            'http://www.w3.org/XML/1998/namespace': 'xml',
            'urn:schemas-microsoft-com:vml': 'v', 'urn:schemas-microsoft-com:office:office': 'o',
            'urn:schemas-microsoft-com:office:word': 'w10'}


def short(error):
    """xmllint's error line without its position and with prefixed names."""
    error = error.split('Schemas validity error : ', 1)[-1]
    for uri, prefix in PREFIXES.items():
        error = error.replace('{%s}' % uri, prefix + ':')
    return error


def validate(files, xsd):
    """{file: None when valid, else its first error}, by one xmllint run."""
    if not files:
        return {}
    r = subprocess.run(['xmllint', '--noout', '--schema', xsd] + files, capture_output=True, text=True,
                       errors='replace')
    result, first = {}, {}
    for line in r.stderr.splitlines():
        head = line.split(':', 1)[0]
        if line.endswith(' validates'):
            result[line[:-len(' validates')]] = None
        elif line.endswith(' fails to validate'):
            result[line[:-len(' fails to validate')]] = True
        elif head in files and head not in first:
            first[head] = short(line[len(head) + 1:].strip())
    missing = [f for f in files if f not in result]
    if missing:
        sys.exit('xmllint gave no verdict on %s (exit status %d):\n%s' % (missing[0], r.returncode, r.stderr[-2000:]))
    return {f: (first.get(f, 'invalid') if result[f] else None) for f in files}


def main():
    args = [a for a in sys.argv[1:] if a != '-v']
    verbose = len(args) < len(sys.argv) - 1
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    zeqdump, data, known_path = args[:3]
    zeqbuild = args[3] if len(args) == 4 else None
    known = peer_common.known_failures(known_path)
    failures = {}
    with tempfile.TemporaryDirectory() as work:
        docs = peer_common.inputs(data, work, zeqbuild)
        pairs = []  # (name, part, input's file or reason, saved file or reason)
        for n, (name, path) in enumerate(docs):
            out = os.path.join(work, '%d.out.docx' % n)
            err = peer_common.resave(zeqdump, path, out)
            if err:
                failures[(name, 'resave')] = err
                continue
            before = write_parts(path, '%d.in' % n, work)
            after = write_parts(out, '%d.out' % n, work)
            for part in sorted(before):
                pairs.append((name, part, before[part][0], after.get(part, ('missing after the save',))[0],
                              before[part][1]))
        verdict = {}
        for xsd in sorted({p[4] for p in pairs}):
            verdict.update(validate([f for p in pairs if p[4] == xsd for f in p[2:4] if f.startswith(work + os.sep)],
                                    os.path.join(data, 'schema', xsd)))
        judged = valid = 0
        for name, part, before, after, _ in pairs:
            if not before.startswith(work + os.sep) or verdict[before] is not None:
                if name in peer_common.MADE_VALID:  # tools/gen/sample.py and zeqbuild write valid parts
                    failures[(name, part)] = 'invalid in the input: %s' % verdict.get(before, before)
                if verbose:
                    print('not judged: %s %s: in the input: %s' % (name, part, verdict.get(before, before)))
                continue
            judged += 1
            why = verdict[after] if after.startswith(work + os.sep) else after
            if why is None:
                valid += 1
                if verbose:
                    print('valid: %s %s' % (name, part))
            else:
                failures[(name, part)] = why
    print('%d inputs, %d parts valid in the input, %d of them valid after the save' % (len(docs), judged, valid))
    names = {d[0] for d in docs}
    sys.exit(peer_common.judge(failures, known, names, lambda p: p != 'libreoffice', known_path))


if __name__ == '__main__':
    main()
