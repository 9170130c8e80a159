#!/usr/bin/env python3
"""Writes the parts of a document that holds one instance of every element
class of the data files (wml*.tsv, vml.tsv, dml.tsv), every attribute set to a
value of its kind, in the form the write side gives them: the attributes in
data order (a VML class's base classes first), children in data order, the
values as the writer formats them, the root declaring the prefixes the classes
write. A value differs from the one after construction, except the ids
(decimal attributes named id or ...Id), which are 0, an initial value that an
attribute read keeps; hexadecimal numbers have leading zeros at their schema
length (00A1B2C3 for 8 digits, 0A for 2). Reading a part and
saving it gives its bytes again (tests/engine/schema/wmlblock/everyclass_test.cpp).

Classes are reached from the part roots through the data's child, group and
group-list lines, and through what hand-written code reads: the VML shapes of
w:pict, their shape elements, formulas, handles and text boxes, the colour
transforms of DrawingML. Each class is written where it is first reached;
later places hold no instance of it.

Usage: sample.py [--out DIR]   (default tests/data/write; files everyclass_*.gen.xml, the
classes they hold in everyclass_classes.gen.txt)
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dml  # noqa: E402
import vml  # noqa: E402
import wml  # noqa: E402
from genlib import HERE, ROOT, SCHEMA_DIR, write_text  # noqa: E402

DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
ROOT_NS = ' '.join('xmlns:%s="%s"' % p for p in [
    ('w', 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'),
    ('r', 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'),
    ('m', 'http://schemas.openxmlformats.org/officeDocument/2006/math'),
    ('wp', 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'),
    ('a', 'http://schemas.openxmlformats.org/drawingml/2006/main'),
    ('pic', 'http://schemas.openxmlformats.org/drawingml/2006/picture'),
    ('v', 'urn:schemas-microsoft-com:vml'),
    ('o', 'urn:schemas-microsoft-com:office:office'),
    ('w10', 'urn:schemas-microsoft-com:office:word'),
    ('w14', 'http://schemas.microsoft.com/office/word/2010/wordml'),
    ('mc', 'http://schemas.openxmlformats.org/markup-compatibility/2006'),
    ('wps', 'http://schemas.microsoft.com/office/word/2010/wordprocessingShape'),
])

WML_VALUES = {'string': 's', 'int': '7', 'date': '2024-03-01T10:00:00Z', 'hexcolor': 'FF0000', 'lang': 'en-US'}
DML_VALUES = {'string': 's', 'adjcoord': '100', 'adjangle': '100'}
# A hexadecimal number with leading zeros, by its length.
HEX_VALUES = {2: '0A', 4: '0A1B', 6: '00A1B2', 8: '00A1B2C3'}
VML_VALUES = {'string': 's', 'int': '7', 'number': '1.5'}
# The VML shapes a picture reads, by element name (vmlshapes.cpp CreateShape).
VML_SHAPES = [('v:shape', 'TCT_Shape'), ('v:rect', 'TCT_Rect'), ('v:oval', 'TCT_Oval'), ('v:line', 'TCT_Line'),
              ('v:image', 'TCT_Image'), ('v:roundrect', 'TCT_RoundRect'), ('v:arc', 'TCT_Arc'),
              ('v:curve', 'TCT_Curve'), ('v:polyline', 'TCT_PolyLine')]


def esc(s):
    return s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')


def is_id(a, kinds):
    """A decimal id (id, abstractNumId, numId ...): given as 0."""
    return a['kind'] in kinds and (a['name'] == 'id' or a['name'].endswith('Id'))


def pick(values, member, init):
    """The first value whose enumerator is not the initial one (nor start/end,
    which the reader maps to left/right)."""
    init = (init or '').split('::')[-1]
    for v in values:
        if v in ('start', 'end'):
            continue
        m = member(v)
        if init not in (m, m + '1'):
            return v
    return values[0]


class Sample:
    def __init__(self):
        _, enums, self.wml, _ = wml.read_all(wml.default_data())
        self.wml_enums = {e.name: e for e in enums}
        venums, vclasses = vml.read_data(os.path.join(HERE, 'vml.tsv'))
        vml.load_values(venums, SCHEMA_DIR)
        self.vml_enums = {e.name: e for e in venums}
        self.vml = {c.name: c for c in vclasses}
        data, self.transforms = dml.read_schema_data()
        self.dml_enums = {e.st: e for e in dml.schema_enums(data)}
        _, files = dml.read_data(os.path.join(HERE, 'dml.tsv'))
        self.dml = {}
        for f in files:
            for c in f['classes']:
                self.dml.setdefault(c.name, c)
        self.seen = set()

    # ---- attribute values ----

    def wml_attrs(self, c):
        out = []
        for a in c.attrs:
            if a['kind'] == 'ignore':
                continue
            kind = 'enum:TST_OnOff' if a['kind'] == 'onoff' else a['kind']
            if kind.startswith('enum:'):
                e = self.wml_enums[kind[5:]]
                v = pick(e.values, e.member, a['init'])
            elif kind == 'hex':
                v = HEX_VALUES[a['digits']]
            else:
                v = '0' if is_id(a, ('int',)) else WML_VALUES[kind]
            out.append((a['wname'], v))
        return out

    def dml_value(self, kind, init, attr=None):
        if attr and kind == 'hex':
            return HEX_VALUES[attr['digits']]
        if attr and is_id(attr, ('int', 'long')):
            return '0'
        if kind.startswith('enum:'):
            e = self.dml_enums[kind[5:]]
            members = dict(zip(e.values, e.members))
            return pick(e.values, lambda v: members[v], init)
        if kind == 'bool':
            return '0' if init in ('1', 'true') else '1'
        return DML_VALUES.get(kind, '12700')

    def vml_attrs(self, c):
        chain = []
        while c:
            chain.insert(0, c)
            c = self.vml.get(c.base) if c.base else None
        out = []
        for k in chain:
            for a in k.attrs:
                kind = a['kind']
                if kind == 'ignore':
                    continue
                if kind == 'setter':
                    v = '1.0pt,2.0pt'
                elif kind in ('bool', 'lbool'):
                    v = 'f' if a['init'] == 'true' else 't'
                elif kind == 'tf' or kind.startswith('enum:'):
                    e = self.vml_enums['TST_TrueFalse' if kind == 'tf' else kind[5:]]
                    v = pick(e.values, e.member, a['init'])
                else:
                    v = VML_VALUES[kind]
                out.append((a['name'], v))
        return out

    # ---- elements ----

    @staticmethod
    def element(name, attrs, content):
        a = ''.join(' %s="%s"' % (n, esc(v)) for n, v in attrs)
        return '<%s%s>%s</%s>' % (name, a, content, name) if content else '<%s%s/>' % (name, a)

    def take(self, key):
        if key in self.seen:
            return False
        self.seen.add(key)
        return True

    def wml_content(self, c):
        if c.name == 'TCT_R':
            return self.run(c)
        if c.name in ('TCT_Picture', 'TCT_Object'):
            return self.picture(c)
        out = []
        if c.text and c.name != 'TEG_RPr':  # the run's text, written last by the run
            out.append('x')
        for kind, x in c.items:
            if kind == 'child':
                if c.name == 'TEG_RunInnerContent' and x['name'] == 't':
                    continue  # a run's w:t is its text (TEG_RPr), written last
                out.append(self.wml_child(x))
            else:
                out.append(self.wml_inline(x['cls']))
        return ''.join(out)

    def wml_inline(self, cls):
        if not self.take(('w', cls)):
            return ''
        return self.wml_content(self.wml[cls])

    def wml_child(self, x):
        cls = x['cls']
        name = '%s:%s' % (x['prefix'], x['name'])
        target = self.wml[cls]
        if target.header:  # a class of another vocabulary or hand-written
            if cls == 'TCT_WordDrawing':
                return self.dml_child(name, cls) if self.take(('a', cls)) else ''
            if cls == 'TCT_TextBox':
                return ''  # written by the shape that holds it
            if cls == 'TCT_LevelSuffix':
                return self.element(name, [('w:val', 'space')], '') if self.take(('w', cls)) else ''
        if not self.take(('w', cls)):
            return ''
        attrs = self.wml_attrs(target)
        if target.preserve:
            attrs = attrs  # "x" needs no xml:space
        return self.element(name, attrs, self.wml_content(target))

    def run(self, c):
        rpr = self.wml_inline('TEG_RPr')
        inner = self.wml_inline('TEG_RunInnerContent')
        return rpr + inner + '<w:t>x</w:t>'

    def picture(self, c):
        out = []
        if c.name == 'TCT_Picture':
            out.append(self.vml_shapes())
        for kind, x in c.items:
            if kind == 'child' and x['cls'] != 'TCT_TextBox':
                out.append(self.wml_child(x))
        return ''.join(out)

    # ---- VML ----

    def vml_shapes(self):
        out = []
        if self.take(('v', 'TCT_Shapetype')):
            out.append(self.element('v:shapetype', self.vml_attrs(self.vml['TCT_Shapetype']), self.shape_elements()))
        for name, cls in VML_SHAPES:
            if not self.take(('v', cls)):
                continue
            content = self.shape_elements()
            if cls == 'TCT_Shape':
                wrap = [(n, v) for n, v in self.vml_attrs(self.vml['TCT_W10Wrap']) if n != 'type']
                content += self.text_box() + self.element('w10:wrap', [('type', pick(
                    self.vml_enums['TST_w10Wrap'].values, self.vml_enums['TST_w10Wrap'].member, 'stw10wNone'))] + wrap, '')
                self.seen.add(('v', 'TCT_W10Wrap'))
                if self.take(('v', 'TCT_W10AnchorLock')):
                    content += '<w10:anchorlock/>'
                if self.take(('v', 'TCT_Ink')):
                    content += self.element('o:ink', self.vml_attrs(self.vml['TCT_Ink']), '')
            out.append(self.element(name, self.vml_attrs(self.vml[cls]), content))
        if self.take(('v', 'TCT_Group')):
            out.append(self.element('v:group', self.vml_attrs(self.vml['TCT_Group']), ''))
        if self.take(('v', 'TCT_OLEObject')):
            out.append(self.element('o:OLEObject', self.vml_attrs(self.vml['TCT_OLEObject']),
                                    '<o:LinkType>s</o:LinkType><o:LockedField/><o:FieldCodes>s</o:FieldCodes>'))
        return ''.join(out)

    def shape_elements(self):
        if not self.take(('v', 'TEG_ShapeElements')):
            return ''
        out = [self.vml_children(self.vml['TEG_ShapeElements'])]
        out.append('<v:formulas><v:f eqn="val #0"/></v:formulas>')
        if self.take(('v', 'TCT_H')):
            out.append('<v:handles>%s</v:handles>' % self.element('v:h', self.vml_attrs(self.vml['TCT_H']), ''))
        return ''.join(out)

    def vml_children(self, c):
        out = []
        for x in c.children:
            if not self.take(('v', x['cls'])):
                continue
            k = self.vml[x['cls']]
            prefix = {'V': 'v', 'O': 'o', 'W10': 'w10'}[x['ns']]
            out.append(self.element('%s:%s' % (prefix, x['name']), self.vml_attrs(k), self.vml_children(k)))
        return ''.join(out)

    def text_box(self):
        if not self.take(('v', 'TCT_TextBox')):
            return ''
        return ('<v:textbox inset="1pt" style="mso-next-textbox:#s2"><w:txbxContent>%s</w:txbxContent>'
                '</v:textbox>' % '<w:p/>')

    # ---- DrawingML ----

    def dml_child(self, name, cls):
        if cls not in self.dml:
            # a class of another vocabulary (wps:txbx is a VML text box)
            return ''
        c = self.dml[cls]
        attrs = [(a['wname'], self.dml_value(a['kind'], a['init'], a)) for a in c.attrs if a['kind'] != 'ignore']
        return self.element(name, attrs, self.dml_content(c))

    def dml_content(self, c):
        out = []
        if c.text:
            out.append(self.dml_value(c.text['kind'], None))
        for kind, x in c.items:
            if kind == 'child':
                if not self.take(('a', x['cls'])):
                    continue
                out.append(self.dml_child('%s:%s' % (dml.PREFIXES[x['ns']], x['name']), x['cls']))
            elif x['cls'] == 'TEG_ColorTransform':
                if self.take(('a', 'TEG_ColorTransform')):
                    out.append('<a:%s val="50000"/>' % self.transforms[0])
            elif self.take(('a', x['cls'])):
                out.append(self.dml_content(self.dml[x['cls']]))
        return ''.join(out)

    # ---- parts ----

    def part(self, root, content):
        return DECL + '<w:%s %s>%s</w:%s>' % (root, ROOT_NS, content, root)

    def parts(self):
        body = self.wml_child({'name': 'body', 'cls': 'TCT_Body', 'prefix': 'w'})
        document = self.part('document', body)
        footnote = self.element('w:footnote', self.wml_attrs(self.wml['TCT_Footnote']), '<w:p/>')
        comment = self.element('w:comment', self.wml_attrs(self.wml['TCT_Comment']), '<w:p/>')
        self.seen.update({('w', 'TCT_Footnote'), ('w', 'TCT_Comment'), ('w', 'TCT_Styles'), ('w', 'TCT_Numbering')})
        styles = self.part('styles', self.wml_content(self.wml['TCT_Styles']))
        numbering = self.part('numbering', self.wml_content(self.wml['TCT_Numbering']))
        missing = sorted(n for n in self.wml if not self.wml[n].header and ('w', n) not in self.seen)
        missing += sorted(n for n in self.vml if ('v', n) not in self.seen and
                          n not in ('TCT_ShapeCommon', 'TCT_ShapeAttributes', 'TCT_ShapeStd'))
        missing += sorted(n for n in self.dml if ('a', n) not in self.seen and not self.dml[n].header)
        return {'document': document, 'footnotes': self.part('footnotes', footnote),
                'comments': self.part('comments', comment), 'styles': styles, 'numbering': numbering}, missing


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=os.path.join(ROOT, 'tests', 'data', 'write'))
    args = ap.parse_args()
    sample = Sample()
    parts, missing = sample.parts()
    held = sorted(set(n for _, n in sample.seen))
    os.makedirs(args.out, exist_ok=True)
    for name, text in parts.items():
        write_text(os.path.join(args.out, 'everyclass_%s.gen.xml' % name), text)
    # The classes the parts hold: their trees' dumps must name each one.
    write_text(os.path.join(args.out, 'everyclass_classes.gen.txt'), ''.join('%s\n' % n for n in held))
    # The classes no root reaches: listed, so a new class is not left out unseen.
    write_text(os.path.join(args.out, 'everyclass_unreached.gen.txt'),
               ''.join('%s\n' % n for n in missing))


if __name__ == '__main__':
    main()
