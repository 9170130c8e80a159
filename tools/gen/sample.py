#!/usr/bin/env python3
"""Writes the parts of a document that holds one instance of every element
class of the data files (wml*.tsv, vml.tsv, dml.tsv), every attribute set to a
value of its kind, in the form the write side gives them: the attributes in
data order (a VML class's base classes first), children in data order (a run's
note reference last, before the text that is its custom mark), the values as
the writer formats them, the root declaring the prefixes the classes write. A
value differs from the one after construction, except the ids (decimal
attributes named id or ...Id), which are 0, an initial value that an attribute
read keeps, and FIXED_VALUES (w:br's type, which LibreOffice needs);
hexadecimal numbers have leading zeros at their schema
length (00A1B2C3 for 8 digits, 0A for 2). Reading a part and
saving it gives its bytes again (tests/engine/schema/wmlblock/everyclass_test.cpp).

Classes are reached from the part roots through the data's child, group and
group-list lines, and through what hand-written code reads: the VML shapes of
w:pict, their shape elements, formulas, handles and text boxes, the colour
transforms of DrawingML. Each class is written where it is first reached.

The parts validate against the ECMA-376 schemas (tools/gen/data/ecma-376),
whose content models the generator reads (ContentModels):
- a child the schema requires whose class was written elsewhere is written
  again, as a minimal instance (its required attributes and children only:
  w:ruby's w:rubyBase, wp:inline's wp:extent, w:num's w:abstractNumId);
- of the members of one xsd:choice, a parent holds the first; each other
  member whose class is still to be written goes into a further instance of
  an ancestor: a w:sdt of its own after the body's first (w:comboBox,
  w:date ... of w:sdtPr), or a minimal wp:anchor after the first (wp:posOffset,
  the wrap types, and the DrawingML choices below the picture);
- a text attribute whose type fixes a length and a pattern gets a value of
  that form (w:cnfStyle's twelve of [01]); DrawingML attributes and children
  that the schema type does not declare are left out (pic:pic's macro,
  fPublished and pic:style: their classes are listed as unreached).
Later places of a class hold no instance of it otherwise.

Usage: sample.py [--out DIR]   (default tests/data/write; files everyclass_*.gen.xml, the
classes they hold in everyclass_classes.gen.txt, those of them that write their children in
document order in everyclass_order.gen.txt)
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import re  # noqa: E402

import dml  # noqa: E402
import vml  # noqa: E402
import wml  # noqa: E402
from genlib import HERE, PREFIX_URIS, ROOT, SCHEMA_DIR, XSD_NS, attribute_key, schema_attributes, \
    write_text  # noqa: E402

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
# Values fixed by hand: LibreOffice fails on the sample's run (a field's start and a
# custom-mark note reference) with a page or column break in it.
FIXED_VALUES = {('TCT_Br', 'type'): 'textWrapping'}
# A hexadecimal number with leading zeros, by its length.
HEX_VALUES = {2: '0A', 4: '0A1B', 6: '00A1B2', 8: '00A1B2C3'}
DML_PREFIXES = ['a', 'wp', 'pic']
VML_VALUES = {'string': 's', 'int': '7', 'number': '1.5'}
# The VML shapes a picture reads, by element name (vmlshapes.cpp CreateShape).
VML_SHAPES = [('v:shape', 'TCT_Shape'), ('v:rect', 'TCT_Rect'), ('v:oval', 'TCT_Oval'), ('v:line', 'TCT_Line'),
              ('v:image', 'TCT_Image'), ('v:roundrect', 'TCT_RoundRect'), ('v:arc', 'TCT_Arc'),
              ('v:curve', 'TCT_Curve'), ('v:polyline', 'TCT_PolyLine')]


class ContentModels:
    """The child elements a schema type or group allows, in its order:
    {local name: (index, required, choices)}. required: how many times the
    element must be there once the choices it sits in are decided; choices: ((choice, branch),
    ...) of the single (not repeated) xsd:choice elements it sits in, from the
    outside in. A repeated choice or group constrains nothing."""

    def __init__(self):
        self.s = schema_attributes()
        self.cache = {}
        self.count = 0

    def of(self, cls, prefixes):
        """The model of the schema type or group of class cls, or None."""
        name = SCHEMA_TYPES.get(cls, cls[1:] if cls.startswith('T') else cls)
        kind = 'group' if name.startswith('EG_') else 'complexType'
        key = next(((kind, PREFIX_URIS[p], name) for p in prefixes if (kind, PREFIX_URIS[p], name) in self.s.defs),
                   None)
        if key and key not in self.cache:
            out = {}
            node, ctx = self.s.defs[key]
            self._walk(node, ctx, out, 1, (), False, {key})
            self.cache[key] = out
        return self.cache.get(key)

    def _walk(self, node, ctx, out, req, path, multi, seen):
        # req: how many times the particle must be there (0: it is optional)
        tag = node.tag[len(XSD_NS):] if node.tag.startswith(XSD_NS) else ''
        lo, hi = int(node.get('minOccurs', '1')), node.get('maxOccurs', '1')
        here = req * lo
        if tag == 'element':
            name = node.get('name') or node.get('ref', '').split(':')[-1]
            out.setdefault(name, (len(out), here, path))
        elif tag == 'sequence':
            for ch in node:
                self._walk(ch, ctx, out, here, path, multi or hi == 'unbounded', seen)
        elif tag == 'choice':
            if multi or hi == 'unbounded':  # repeated: its first branch makes the count
                for i, ch in enumerate(node):
                    self._walk(ch, ctx, out, here if i == 0 else 0, path, True, seen)
            else:
                self.count += 1
                for i, ch in enumerate(node):
                    self._walk(ch, ctx, out, here, path + ((self.count, i),), multi, seen)
        elif tag == 'group' and node.get('ref'):
            key = ('group',) + self.s.qname(node.get('ref'), ctx)
            if key in self.s.defs and key not in seen:
                g, gctx = self.s.defs[key]
                for ch in g:
                    self._walk(ch, gctx, out, here, path, multi or hi == 'unbounded', seen | {key})
        elif tag in ('complexType', 'group', 'complexContent'):
            for ch in node:
                self._walk(ch, ctx, out, req, path, multi, seen)
        elif tag == 'extension':
            key = ('complexType',) + self.s.qname(node.get('base', ''), ctx)
            if key in self.s.defs and key not in seen:
                b, bctx = self.s.defs[key]
                self._walk(b, bctx, out, req, path, multi, seen | {key})
            for ch in node:
                self._walk(ch, ctx, out, req, path, multi, seen)

    @staticmethod
    def chosen(model, names):
        """{choice: branch} that the elements named decide."""
        out = {}
        for n in names:
            for cid, alt in model.get(n, (0, False, ()))[2]:
                out.setdefault(cid, alt)
        return out

    @staticmethod
    def fits(model, name, chosen):
        """Whether the element may join the elements that decided chosen."""
        return all(chosen.get(cid, alt) == alt for cid, alt in model.get(name, (0, False, ()))[2])

    @staticmethod
    def required(model, chosen):
        """The elements required once chosen is decided (an undecided
        choice takes its first branch), in order."""
        return [(n, req) for n, (_, req, path) in sorted(model.items(), key=lambda kv: kv[1][0])
                if req and all(chosen.get(cid, 0) == alt for cid, alt in path)]


# Classes whose schema type is not CT_ and the class's name less its T.
SCHEMA_TYPES = {'TCT_DrwPicture': 'CT_Picture'}


def lexical_value(ctx_prefixes, cls, attr):
    """A value for a text attribute whose schema type fixes a length and a
    pattern of one character class (ST_Cnf: 12 of [01]), else None."""
    s = schema_attributes()
    t = s.complex_type([PREFIX_URIS[p] for p in ctx_prefixes], SCHEMA_TYPES.get(cls, cls[1:]))
    typ = s.attributes(t).get(attribute_key(attr.get('wname', attr['name'])), (None, None))[0] if t else None
    node, ctx = typ if typ else (None, None)
    if isinstance(node, tuple):
        node, ctx = s.defs.get(('simpleType',) + node, (None, None))
    r = node.find(XSD_NS + 'restriction') if node is not None else None
    if r is None:
        return None
    length, pattern = r.find(XSD_NS + 'length'), r.find(XSD_NS + 'pattern')
    m = re.fullmatch(r'\[(\w+)\]\*', pattern.get('value')) if pattern is not None else None
    if length is None or not m:
        return None
    n = int(length.get('value'))
    return (m.group(1) * n)[:n]


def top_elements(fragment):
    """The top-level elements of a fragment the sample writes: [(local name, text)]."""
    out, depth, start = [], 0, 0
    for m in re.finditer(r'<(/?)([\w:.-]+)[^>]*?(/?)>', fragment):
        if m.group(1):
            depth -= 1
        elif not m.group(3):
            depth += 1
        if depth == 0:
            out.append((m.group(2).split(':')[-1], fragment[start:m.end()]))
            start = m.end()
    return out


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
        self.models = ContentModels()
        # Children a choice kept out of their parent: (the class whose line
        # gives them, the line, 'w' or 'a'); written in further instances of
        # an ancestor (drain).
        self.deferred = []

    # ---- attribute values ----

    def wml_attrs(self, c, required_only=False):
        out = []
        for a in c.attrs:
            if a['kind'] == 'ignore' or (required_only and not a.get('required')):
                continue
            kind = 'enum:TST_OnOff' if a['kind'] == 'onoff' else a['kind']
            if (c.name, a['name']) in FIXED_VALUES:
                v = FIXED_VALUES[(c.name, a['name'])]
            elif kind.startswith('enum:'):
                e = self.wml_enums[kind[5:]]
                v = pick(e.values, e.member, a['init'])
            elif kind == 'hex':
                v = HEX_VALUES[a['digits']]
            elif kind == 'string':
                v = lexical_value(['w'], c.name, a) or WML_VALUES[kind]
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

    def dml_attrs(self, c, required_only=False):
        """Those the schema type declares (pic:pic has no macro, no fPublished)."""
        s = schema_attributes()
        t = s.complex_type([PREFIX_URIS[p] for p in DML_PREFIXES], SCHEMA_TYPES.get(c.name, c.name[1:]))
        return [(a['wname'], self.dml_value(a['kind'], a['init'], a)) for a in c.attrs
                if a['kind'] != 'ignore' and (a.get('required') or not required_only)
                and (not t or attribute_key(a['wname']) in s.attributes(t))]

    # ---- what the schema requires of a parent ----

    def cls_of(self, vocab, name):
        return (self.wml if vocab == 'w' else self.dml)[name]

    def model(self, c, vocab):
        return self.models.of(c.name, ['w'] if vocab == 'w' else DML_PREFIXES)

    def children(self, c, vocab):
        """{element name: (its line, the class whose line it is)}, groups' children included."""
        out = {}
        for kind, x in c.items:
            if kind == 'child':
                out.setdefault(x['name'], (x, c.name))
            elif x['cls'] in (self.wml if vocab == 'w' else self.dml):
                for k, v in self.children(self.cls_of(vocab, x['cls']), vocab).items():
                    out.setdefault(k, v)
        return out

    def fits(self, c, vocab, x, out):
        """Whether child line x may join the children written so far (out):
        'yes', 'later' where a choice allows one of its branches only and out
        holds another, 'never' where the schema has no such child (pic:style).
        c: the class whose element holds them (not a group's)."""
        model = self.model(c, vocab)
        if not model:
            return 'yes'
        if x['name'] not in model:
            return 'yes' if vocab == 'w' else 'never'
        names = [n for n, _ in top_elements(''.join(out))]
        return 'yes' if ContentModels.fits(model, x['name'], ContentModels.chosen(model, names)) else 'later'

    def admit(self, c, holder, vocab, x, out):
        """Whether to write child line x of class c now; a line a choice keeps
        out whose class is still to be written waits for a further instance
        (drain)."""
        f = self.fits(holder or c, vocab, x, out)
        if f == 'later' and (vocab, x['cls']) not in self.seen:
            self.deferred.append((c.name, x, vocab))
        return f == 'yes'

    def complete(self, c, vocab, fragment, fill=None):
        """The content of class c with a minimal instance of each child the
        schema requires and the content lacks (its class written elsewhere),
        placed in the schema's order; fill: {(class, child name): text} to
        write in place of a minimal instance or in addition to the required."""
        model = self.model(c, vocab)
        if model is None or (fragment and not fragment.startswith('<')):
            return fragment
        fill = {} if fill is None else fill
        kids = self.children(c, vocab)
        pieces = top_elements(fragment)
        extra = [n for n, (x, owner) in kids.items() if (owner, n) in fill]
        for o in sorted({k[0] for k in fill} - {kids[n][1] for n in extra}):
            # the child on the shortest way to the class of a fill
            far = [(self.reach(vocab, x['cls']).get(o, 1 << 30), n) for n, (x, _) in kids.items()
                   if n in model or not model]  # an empty model: the schema's xsd:any
            d, n = min(far, default=(1 << 30, None))
            names = [m for m, _ in pieces] + extra
            if d < 1 << 30 and n not in extra and ContentModels.fits(model, n, ContentModels.chosen(model, names)):
                extra.append(n)  # else a further instance holds it
        extra.sort(key=lambda n: model.get(n, (1 << 30,))[0])
        chosen = ContentModels.chosen(model, [n for n, _ in pieces] + extra)
        names = [n for n, _ in pieces]
        for n, count in ContentModels.required(model, chosen) + [(n, 1) for n in extra]:
            if n not in kids:
                continue
            x, owner = kids[n]
            for _ in range(count - names.count(n)):
                text = fill.pop((owner, n), None) or self.minimal(x, vocab, fill)
                pos = model.get(n, (1 << 30,))[0]
                i = next((i for i, (m, _) in enumerate(pieces) if model.get(m, (-1,))[0] > pos), len(pieces))
                pieces.insert(i, (n, text))
                names.insert(i, n)
        return ''.join(t for _, t in pieces)

    def reach(self, vocab, cls, memo={}):
        """{class: the fewest steps from cls to it} of the classes an instance
        of cls can hold, itself included (0)."""
        key = (vocab, cls)
        if key not in memo:
            classes = self.wml if vocab == 'w' else self.dml
            out, todo = {cls: 0}, [cls]
            while todo:
                k = todo.pop(0)
                for _, x in classes[k].items if k in classes else ():
                    if x['cls'] not in out:
                        out[x['cls']] = out[k] + 1
                        todo.append(x['cls'])
            memo[key] = out
        return memo[key]

    def minimal(self, x, vocab, fill=None):
        """An instance of child line x with only what the schema requires
        (and what fill gives): a second instance of a class written elsewhere."""
        if vocab == 'w':
            c = self.wml[x['cls']]
            name = '%s:%s' % (x['prefix'], x['name'])
            if c.header:
                return self.element(name, [('w:val', 'space')], '') if x['cls'] == 'TCT_LevelSuffix' else ''
            attrs, text = self.wml_attrs(c, True), 'x' if c.text and c.name != 'TEG_RPr' else ''
        else:
            c = self.dml[x['cls']]
            name = '%s:%s' % (dml.PREFIXES[x['ns']], x['name'])
            attrs, text = self.dml_attrs(c, True), self.dml_value(c.text['kind'], None) if c.text else ''
        return self.element(name, attrs, text or self.complete(c, vocab, '', fill))

    def drain(self, owners, wrap):
        """Further instances of an ancestor (wrap: {(class, child name): text}
        -> its text) for the deferred children of the classes owners, one child
        of each class an instance."""
        out = []
        while any(d[0] in owners for d in self.deferred):
            fill = {}
            for d in list(self.deferred):
                owner, x, vocab = d
                if owner not in owners or any(k[0] == owner for k in fill):
                    continue
                self.deferred.remove(d)
                if vocab == 'w':
                    text = self.wml_child(x)
                else:
                    text = self.dml_child('%s:%s' % (dml.PREFIXES[x['ns']], x['name']), x['cls']) \
                        if self.take(('a', x['cls'])) else ''
                if text:
                    fill[(owner, x['name'])] = text
            while fill:
                left = len(fill)
                out.append(wrap(fill))
                if len(fill) == left:
                    sys.exit('sample.py: no instance reaches %s' % ', '.join('%s of %s' % (n, o) for o, n in fill))
        return ''.join(out)

    def take(self, key):
        if key in self.seen:
            return False
        self.seen.add(key)
        return True

    def wml_content(self, c, holder=None, prior=()):
        """holder, prior: for a group, the class whose element holds its
        children and the children written before them."""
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
                if not self.admit(c, holder, 'w', x, list(prior) + out):
                    continue
                out.append(self.wml_child(x))
            else:
                out.append(self.wml_inline(x['cls'], holder or c, list(prior) + out))
            if c.name == 'TCT_Body':  # the choices of a content control, each in a control of its own
                out.append(self.drain({'TCT_SdtPr'}, lambda fill: '<w:sdt><w:sdtPr>%s</w:sdtPr><w:sdtContent/></w:sdt>'
                                      % ''.join(fill.pop(k) for k in list(fill))))
        return ''.join(out) if holder else self.complete(c, 'w', ''.join(out))

    def wml_inline(self, cls, holder=None, prior=()):
        if not self.take(('w', cls)):
            return ''
        return self.wml_content(self.wml[cls], holder, prior)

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
        rpr = self.wml_inline('TEG_RPr', c)
        inner = self.wml_inline('TEG_RunInnerContent', c, [rpr])
        # A note reference with customMarkFollows is followed by its mark, the run's text (LibreOffice
        # fails on a document whose custom mark is another element: a w:ptab).
        pieces = top_elements(inner)
        inner = ''.join(t for n, t in pieces if not n.endswith('noteReference')) + \
            ''.join(t for n, t in pieces if n.endswith('noteReference'))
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
        return self.element(name, self.dml_attrs(c), self.dml_content(c))

    def dml_content(self, c, holder=None, prior=()):
        out = []
        if c.text:
            out.append(self.dml_value(c.text['kind'], None))
        for kind, x in c.items:
            if kind == 'child':
                if not self.admit(c, holder, 'a', x, list(prior) + out):
                    continue
                if not self.take(('a', x['cls'])):
                    continue
                out.append(self.dml_child('%s:%s' % (dml.PREFIXES[x['ns']], x['name']), x['cls']))
                if c.name == 'TCT_WordDrawing':  # the choices of an anchor, each in an anchor of its own
                    out.append(self.drain({d[0] for d in self.deferred if d[2] == 'a'}, lambda fill: self.minimal(
                        {'ns': 'WP', 'name': 'anchor', 'cls': 'TCT_Anchor'}, 'a', fill)))
            elif x['cls'] == 'TEG_ColorTransform':
                if self.take(('a', 'TEG_ColorTransform')):
                    out.append('<a:%s val="50000"/>' % self.transforms[0])
            elif self.take(('a', x['cls'])):
                out.append(self.dml_content(self.dml[x['cls']], holder or c, list(prior) + out))
        return ''.join(out) if c.text or holder else self.complete(c, 'a', ''.join(out))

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
        if self.deferred:
            sys.exit('sample.py: no instance holds %s'
                     % ', '.join('%s of %s' % (d[1]['name'], d[0]) for d in self.deferred))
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
    # The classes of the parts that write their children in document order: zeqbuild builds a child
    # into each (tests/tools/peer_common.py), which this list keeps complete.
    write_text(os.path.join(args.out, 'everyclass_order.gen.txt'),
               ''.join('%s\n' % n for n in sorted(n for n, c in sample.dml.items()
                                                  if c.order and ('a', n) in sample.seen)))
    # The classes no root reaches: listed, so a new class is not left out unseen.
    write_text(os.path.join(args.out, 'everyclass_unreached.gen.txt'),
               ''.join('%s\n' % n for n in missing))


if __name__ == '__main__':
    main()
