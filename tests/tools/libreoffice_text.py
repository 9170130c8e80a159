#!/usr/bin/env python3
"""Resaved documents open in LibreOffice with their text and content: each
input (every .docx under the data folder and the every-class sample,
peer_common.py) is resaved with `zeqdump --resave`, and LibreOffice's text of
the saved file (`soffice --headless --convert-to txt`) must be the input's;
so must what LibreOffice reads of it beyond the body's text (converted to
flat ODF, class Content: headers, footers, comments and their ranges,
bookmarks, notes, pictures, text boxes, shapes and Fontwork, charts,
embedded objects, each object's size, fill and line, a line's ends, tables'
and columns' widths and cells' padding). An input LibreOffice
does not open is not judged, except the every-class sample: that fails. Each set (inputs, saved files) is converted in
one soffice run per format, under a profile of its own made for the run.

usage: libreoffice_text.py ZEQDUMP DATA KNOWN_FAILURES   (exit status 1 on a
failure not in the list, or on a listed one that passes)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_common  # noqa: E402

PART = 'libreoffice'


def convert(files, outdir, profile, target):
    """Each file converted by LibreOffice into outdir (FILE's stem + the target's extension); returns
    soffice's output. A file LibreOffice fails on ("Unspecified Application Error" ends the whole run)
    is left out, and the conversion goes on from the next one."""
    os.makedirs(outdir)
    ext = '.' + target.split(':', 1)[0]
    logs = ''
    while files:
        r = subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--norestore',
                            '--convert-to', target, '--outdir', outdir] + files,
                           capture_output=True, text=True, errors='replace', timeout=240,
                           stdin=subprocess.DEVNULL)
        logs += r.stdout + r.stderr
        if 'Unspecified Application Error' not in r.stderr:
            break
        # The run ended at the first file after the last one converted (or
        # at one that did not load before it): on from the next.
        made = [os.path.exists(os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + ext)) for f in files]
        last = max((i for i, m in enumerate(made) if m), default=-1)
        files = files[last + 2:]
    return logs


NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
    'dc': 'http://purl.org/dc/elements/1.1/',
    'chart': 'urn:oasis:names:tc:opendocument:xmlns:chart:1.0',
    'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
    'svg': 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
}
GEOMETRY = {'rectangle': 'rect', 'circle': 'ellipse'}
SHAPES = {'custom-shape', 'rect', 'ellipse', 'line', 'polyline', 'polygon', 'path', 'connector', 'circle', 'g'}


def q(name):
    prefix, local = name.split(':')
    return '{%s}%s' % (NS[prefix], local)


class Content:
    """What LibreOffice read of a document, from its flat ODF: one line per
    header and footer, paragraph (its text with marks where comments start
    and end, bookmarks, notes and drawing objects stand), comment, picture,
    text box (its paragraphs follow), shape, Fontwork (with its text), chart
    and embedded object, each with its size, fill and line. Text boxes are
    boxes whether LibreOffice made a frame or a shape of them; names and
    positions are left out."""

    def __init__(self, path):
        import xml.etree.ElementTree as ET
        root = ET.parse(path).getroot()
        self.styles = {}
        self.auto = {}  # the automatic styles of tables, their columns and cells, by name
        for holder in (root.find(q('office:styles')), root.find(q('office:automatic-styles'))):
            for st in (holder if holder is not None else []):
                if st.tag == q('style:style') and st.get(q('style:family')) == 'graphic':
                    self.styles[st.get(q('style:name'))] = st
                elif st.tag == q('style:style') and st.get(q('style:family'), '').startswith('table'):
                    self.auto[st.get(q('style:name'))] = st
        self.lines = []
        masters = root.find(q('office:master-styles'))
        for page in (masters if masters is not None else []):
            for part in page:
                kind = part.tag.split('}', 1)[1]
                if part.tag.startswith('{%s}' % NS['style']) and kind.startswith(('header', 'footer')):
                    self.block(part, kind + ': ')
        body = root.find(q('office:body'))
        self.block(body.find(q('office:text')) if body is not None else None, '')

    def look(self, e):
        """An object's size, fill and line, as its graphic style (and the styles it stands on) gives
        them: a frame's border counts as its line."""
        props = {}
        st = self.styles.get(e.get(q('draw:style-name')))
        for _ in range(16):
            if st is None:
                break
            g = st.find(q('style:graphic-properties'))
            for k, v in (g.attrib.items() if g is not None else []):
                props.setdefault(k, v)
            st = self.styles.get(st.get(q('style:parent-style-name')))
        fill = props.get(q('draw:fill'), '-')
        if fill == 'solid':
            fill += ' ' + props.get(q('draw:fill-color'), '-').lower()
        line = props.get(q('draw:stroke'))
        border = props.get(q('fo:border'))
        if line is None and border is not None:
            line = 'none' if border == 'none' else 'solid'
        return 'size=%sx%s fill=%s line=%s' % (length(e.get(q('svg:width'))), length(e.get(q('svg:height'))), fill,
                                              line or '-')

    def block(self, e, lead):
        """The paragraphs under e (tables, sections, lists walked through) as lines."""
        if e is None:
            return
        for c in e:
            if c.tag in (q('text:p'), q('text:h')):
                objects = []
                self.lines.append(lead + 'paragraph: ' + self.inline(c, objects))
                for o in objects:
                    self.drawing(o, lead + '  ')
            elif c.tag == q('table:table'):
                self.table(c, lead)
            elif c.tag not in (q('office:annotation'), q('text:tracked-changes')) and not c.tag.startswith(
                    '{%s}' % NS['draw']):
                self.block(c, lead)
            elif c.tag.startswith('{%s}' % NS['draw']):
                self.drawing(c, lead)

    def table(self, e, lead):
        """A table: its width, each column's width and each cell's padding (left and top) as sizes,
        then its paragraphs."""
        def props(name, kind):
            st = self.auto.get(name)
            p = st.find(q('style:' + kind)) if st is not None else None
            return p.attrib if p is not None else {}
        width = props(e.get(q('table:style-name')), 'table-properties').get(q('style:width'))
        self.lines.append(lead + 'table size=%sx-' % length(width))
        for col in e.iter(q('table:table-column')):
            w = props(col.get(q('table:style-name')), 'table-column-properties').get(q('style:column-width'))
            for _ in range(int(col.get(q('table:number-columns-repeated'), '1'))):
                self.lines.append(lead + '  column size=%sx-' % length(w))
        for cell in e.iter(q('table:table-cell')):
            p = props(cell.get(q('table:style-name')), 'table-cell-properties')
            pad = p.get(q('fo:padding'))
            self.lines.append(lead + '  cell padding size=%sx%s' % (length(p.get(q('fo:padding-left'), pad)),
                                                                    length(p.get(q('fo:padding-top'), pad))))
        self.block(e, lead)

    def inline(self, e, objects):
        """e's own text, marks for what stands in it; its drawing objects go to objects."""
        out = [e.text or '']
        for c in e:
            tag = c.tag.split('}', 1)[1]
            if c.tag == q('office:annotation'):
                author = c.find(q('dc:creator'))
                text = ' / '.join(''.join(p.itertext()) for p in c.iter(q('text:p')))
                out.append('[comment%s by %s: %s]' % (' from here' if c.get(q('office:name')) else '',
                                                       author.text if author is not None else '-', text))
            elif c.tag == q('office:annotation-end'):
                out.append('[comment ends]')
            elif c.tag in (q('text:bookmark'), q('text:bookmark-start')):
                out.append('[bookmark %s]' % c.get(q('text:name')))
            elif c.tag == q('text:bookmark-end'):
                out.append('[bookmark %s ends]' % c.get(q('text:name')))
            elif c.tag == q('text:note'):
                body = c.find(q('text:note-body'))
                out.append('[%s: %s]' % (c.get(q('text:note-class')) or 'note',
                                         ' / '.join(''.join(p.itertext()) for p in body.iter(q('text:p')))
                                         if body is not None else ''))
            elif c.tag.startswith('{%s}' % NS['draw']) and tag != 'a':
                out.append('[drawing]')
                objects.append(c)
            else:
                out.append(self.inline(c, objects))
            out.append(c.tail or '')
        return ''.join(out)

    def drawing(self, e, lead):
        tag = e.tag.split('}', 1)[1]
        if tag == 'frame':
            for c in e:
                kind = c.tag.split('}', 1)[1] if c.tag.startswith('{%s}' % NS['draw']) else None
                if kind == 'image':
                    self.lines.append(lead + 'picture ' + self.look(e))
                    break
                if kind == 'text-box':
                    self.lines.append(lead + 'text box ' + self.look(e))
                    self.block(c, lead + '  ')
                    break
                if kind == 'object':
                    chart = c.find('.//' + q('chart:chart'))
                    self.lines.append(lead + ('chart %s' % chart.get(q('chart:class')) if chart is not None
                                              else 'embedded object') + ' ' + self.look(e))
                    break
                if kind == 'object-ole':
                    self.lines.append(lead + 'OLE object ' + self.look(e))
                    break
        elif tag in SHAPES:
            box = e.find(q('draw:text-box'))
            geometry = e.find(q('draw:enhanced-geometry'))
            kind = geometry.get(q('draw:type'), '') if geometry is not None else ''
            has_text = any(c.tag in (q('text:p'), q('text:h')) and ''.join(c.itertext()).strip() for c in e)
            if kind.startswith('fontwork'):
                self.lines.append(lead + '%s %s: %s' % (kind, self.look(e), ''.join(e.itertext()).strip()))
            elif has_text or box is not None:
                self.lines.append(lead + 'text box ' + self.look(e))
                self.block(box if box is not None else e, lead + '  ')
            else:
                # One geometry under its DrawingML, VML and ODF names.
                kind = tag if tag != 'custom-shape' else kind.replace('ooxml-', '') or tag
                self.lines.append(lead + 'shape %s %s%s' % (GEOMETRY.get(kind, kind), self.look(e), ends(e)))
            if tag == 'g':
                for c in e:
                    if c.tag.startswith('{%s}' % NS['draw']):
                        self.drawing(c, lead + '  ')


def ends(e):
    """A line's ends, as the sizes of the points from and to (a line in a group where a save
    misreads the group's coordinates collapses to a dot)."""
    if e.get(q('svg:x1')) is None:
        return ''
    return ' from size=%sx%s to size=%sx%s' % tuple(length(e.get(q('svg:' + k))) for k in ('x1', 'y1', 'x2', 'y2'))


INCH = {'in': 1.0, 'cm': 1 / 2.54, 'mm': 1 / 25.4, 'pt': 1 / 72.0, 'pc': 1 / 6.0, 'px': 1 / 96.0}
SIZE = re.compile(r'size=(-?[0-9.]+|-)x(-?[0-9.]+|-)')


def length(value):
    """An ODF length in inches, as text ('-' when there is none)."""
    m = re.fullmatch(r'(-?[0-9.]+)([a-z]+)', value or '')
    if not m or m.group(2) not in INCH:
        return '-'
    return '%.4f' % (float(m.group(1)) * INCH[m.group(2)])


def same_line(a, b):
    """Two content lines are the same where their sizes are within 1% or 0.01 inch (the rounding of
    the units the formats keep)."""
    if a == b:
        return True
    if SIZE.sub('', a) != SIZE.sub('', b):
        return False
    for x, y in zip(SIZE.findall(a), SIZE.findall(b)):
        for u, v in zip(x, y):
            if u == '-' or v == '-':
                if u != v:
                    return False
            elif abs(float(u) - float(v)) > max(0.01, 0.01 * max(float(u), float(v))):
                return False
    return True


def same_content(a, b):
    return len(a) == len(b) and all(same_line(x, y) for x, y in zip(a, b))


def content(path):
    """Content(path).lines, or None when there is no such file."""
    return Content(path).lines if os.path.exists(path) else None


def text(path):
    try:
        with open(path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')
    except FileNotFoundError:
        return None


def first_difference(a, b):
    """The first line where b differs from a."""
    la, lb = a.splitlines(), b.splitlines()
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else '(nothing)'
        y = lb[i] if i < len(lb) else '(nothing)'
        if x != y:
            k = 0
            while k < min(len(x), len(y)) and x[k] == y[k]:
                k += 1
            k = max(0, k - 40)
            return 'line %d: %r became %r' % (i + 1, ('...' if k else '') + x[k:k + 140],
                                              ('...' if k else '') + y[k:k + 140])
    return 'line ends differ'


def content_difference(a, b):
    """The first content line of b that is not the same as a's."""
    i = 0
    while i < min(len(a), len(b)) and same_line(a[i], b[i]):
        i += 1
    return first_difference('\n'.join(a[i:i + 1]), '\n'.join(b[i:i + 1])).replace('line 1:', 'line %d:' % (i + 1))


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
        logs = ''
        for kind, target in (('txt', 'txt:Text (encoded):UTF8'), ('fodt', 'fodt')):
            for side in ('in', 'out'):
                logs += convert([os.path.join(work, side, '%d.docx' % n) for n in saved],
                                os.path.join(work, side + '.' + kind), profile, target)
        judged = 0
        for n in saved:
            name = docs[n][0]
            before = text(os.path.join(work, 'in.txt', '%d.txt' % n))
            after = text(os.path.join(work, 'out.txt', '%d.txt' % n))
            if before is None:
                print('not judged: %s: LibreOffice does not open the input' % name)
                if name == peer_common.EVERYCLASS_NAME:  # the generated sample is made to open
                    failures[(name, PART)] = 'LibreOffice does not open the input'
                continue
            judged += 1
            if after is None:
                failures[(name, PART)] = 'LibreOffice does not open the saved file'
            elif after != before:
                failures[(name, PART)] = 'text differs: ' + first_difference(before, after)
            else:
                read = content(os.path.join(work, 'in.fodt', '%d.fodt' % n))
                again = content(os.path.join(work, 'out.fodt', '%d.fodt' % n))
                if read is not None and (again is None or not same_content(read, again)):
                    failures[(name, PART)] = 'LibreOffice reads other content: ' + (
                        content_difference(read, again) if again is not None else 'no flat ODF of the saved file')
        if not judged:
            sys.exit('LibreOffice opened no input:\n' + logs[-4000:])
    print('%d inputs, %d opened by LibreOffice, %d of them read the same after the save'
          % (len(docs), judged, judged - sum(1 for k in failures if k[0] in {docs[n][0] for n in saved})))
    names = {d[0] for d in docs}
    sys.exit(peer_common.judge(failures, known, names, lambda p: p == PART, known_path))


if __name__ == '__main__':
    main()
