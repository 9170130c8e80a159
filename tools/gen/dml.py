#!/usr/bin/env python3
"""Generates the DrawingML element classes and enumerations.

Enumerations: every simple type of the DrawingML schemas (dml-main.xsd,
dml-wordprocessingDrawing.xsd, dml-picture.xsd, committed under tools/gen/data/ecma-376)
whose values are an enumeration of texts becomes TST_<name> with its values in
the schema's order; nothing is typed by hand. The enumerator of a value is the
prefix ("st" and the lower-cased capitals of the type's name: ST_SchemeColorVal
gives "stscv") followed by the value with its first letter upper-cased; where
that repeats an enumerator of an earlier type, "1" is added. The transforms of
the group EG_ColorTransform become the name table of the colour transforms.

Classes: tools/gen/dml.tsv (tab-separated, '#' starts a comment line):

  file    <stem> <namespace>                      file of the classes below
  class   <TCT_X|TEG_X> <ct|eg> [list] [order] [absorb]
              eg: a tag no child takes gives null (the owner reports it)
              order: FOrder lists the children taken, in document order
              absorb: a tag no child takes is skipped without a report
  attr    <xml name> <field> <kind> [initial value]
  child   <xml name> <field> <class> <once|list> [namespace] [cap=<zeq::Limits member>]
              namespace a by default; a list child over its cap is reported and skipped
  group   <field> <class>
  text    <field> <kind>                          the element's text, converted
  extra   <declaration>                           hand-written member, defined beside
  init    <statement>                             runs at the end of the constructor
  custom                                          HandleElement is hand-written; the
                                                  generated dispatch is HandleGenerated
  external <class> <namespace> <header> [list]    a hand-written class the data refers to

Attribute kinds: string, int, long, bool, hex, coord, coord32, poscoord,
poscoord32, angle, fixedangle, posfixedangle, percent, pospercent,
fixedpercent, posfixedpercent, adjcoord, adjangle, enum:<ST_X>, ignore.

The schemas' enumerations are kept in tools/gen/data/dml-schema.txt (one
line per simple type: name, schema file, values; then the transforms), so the
generator runs without the schemas:

  dml.py dump     writes the data file from the schemas
  dml.py check    fails when the data file differs from the schemas (skipped,
                  with a note, where the schemas are not at hand)
  dml.py          generates the sources from the data file and dml.tsv

Usage: dml.py [dump|check] [--out DIR] [--data FILE] [--schema-dir DIR]
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
XSD_NS = '{http://www.w3.org/2001/XMLSchema}'
SCHEMAS = ['dml-main.xsd', 'dml-wordprocessingDrawing.xsd', 'dml-picture.xsd']
V = 'qmtZEQDrawingCommon::'

KINDS = {
    # kind: (C++ type, unset value, reader)
    'string': ('std::u16string', '{}', 'qmtZEQDOCX::ReadString'),
    'int': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadInt'),
    'long': ('int64_t', V + 'kUnsetLong', V + 'ReadLong'),
    'bool': ('uint8_t', V + 'kUnsetBool', V + 'ReadBool'),
    'hex': ('int32_t', 'qmtZEQDOCX::kUnsetHex', V + 'ReadHexRGB'),
    'coord': ('int64_t', V + 'kUnsetLong', V + 'ReadCoordinate'),
    'coord32': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadCoordinate32'),
    'poscoord': ('int64_t', V + 'kUnsetLong', V + 'ReadPositiveCoordinate'),
    'poscoord32': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadPositiveCoordinate32'),
    'angle': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadAngle'),
    'fixedangle': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadFixedAngle'),
    'posfixedangle': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadPositiveFixedAngle'),
    'percent': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadPercentage'),
    'pospercent': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadPositivePercentage'),
    'fixedpercent': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadFixedPercentage'),
    'posfixedpercent': ('int32_t', 'qmtZEQDOCX::kUnsetInt', V + 'ReadPositiveFixedPercentage'),
    'adjcoord': (V + 'TST_AdjCoordinate', '{}', V + 'ReadAdjCoordinate'),
    'adjangle': (V + 'TST_AdjAngle', '{}', V + 'ReadAdjAngle'),
}

NAMESPACES = {'w': 'W', 'r': 'R', 'wp': 'WP', 'a': 'A', 'pic': 'Pic'}


def fail(msg):
    sys.stderr.write('dml.py: %s\n' % msg)
    sys.exit(1)


# ---- enumerations from the schemas --------------------------------------------------

class Enum:
    def __init__(self, st, source, values):
        self.st, self.source, self.values = st, source, values
        self.name = 'T' + st
        self.prefix = 'st' + ''.join(c.lower() for c in st[3:] if c.isupper())
        self.members = []

    def unset(self):
        return '%s(qmtZEQDOCX::kUnsetEnum)' % self.name


SCHEMA_DATA = os.path.join(HERE, 'data', 'dml-schema.txt')


def schema_lines(schema_dir):
    """The data file's lines, read from the schemas."""
    lines = []
    for f in SCHEMAS:
        root = ET.parse(os.path.join(schema_dir, f)).getroot()
        for st in root.iter(XSD_NS + 'simpleType'):
            name = st.get('name')
            r = st.find(XSD_NS + 'restriction')
            if not name or r is None:
                continue
            base = r.get('base', '')
            vals = [e.get('value') for e in r.findall(XSD_NS + 'enumeration')]
            if not vals or base.split(':')[-1] not in ('string', 'token'):
                continue
            lines.append('\t'.join([name, f] + vals))
    lines.append('\t'.join(['EG_ColorTransform', SCHEMAS[0]] + color_transforms(schema_dir)))
    return lines


def read_schema_data():
    enums, transforms = [], []
    with open(SCHEMA_DATA, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            t = line.split('\t')
            if t[0] == 'EG_ColorTransform':
                transforms = t[2:]
            else:
                enums.append((t[0], t[1], t[2:]))
    return enums, transforms


def schema_enums(data):
    out, members = [], set()
    for name, f, vals in data:
        e = Enum(name, f, vals)
        for v in vals:
            m = e.prefix + v[:1].upper() + v[1:]
            while m in members:
                m += '1'
            if not re.fullmatch(r'[A-Za-z_][A-Za-z0-9_]*', m):
                fail('%s: value %r gives no identifier' % (name, v))
            members.add(m)
            e.members.append(m)
        if len(set(v.lower() for v in vals)) != len(vals):
            fail('%s: values equal ignoring case' % name)
        out.append(e)
    return out


def color_transforms(schema_dir):
    root = ET.parse(os.path.join(schema_dir, SCHEMAS[0])).getroot()
    for g in root.iter(XSD_NS + 'group'):
        if g.get('name') == 'EG_ColorTransform':
            return [e.get('name') for e in g.iter(XSD_NS + 'element')]
    fail('no EG_ColorTransform in the schema')


def u16(s):
    return 'u"%s"' % s


def banner(src):
    return '// Generated by tools/gen/dml.py from %s; do not edit.\n' % src


def wrap(items, indent, width=78):
    lines, line = [], indent
    for it in items:
        piece = ' %s,' % it
        if len(line) + len(piece) > width and line.strip():
            lines.append(line)
            line = indent
        line += piece
    if line.strip():
        lines.append(line)
    return '\n'.join(lines) + '\n'


def gen_enums(enums, transforms):
    src = 'tools/gen/data/dml-schema.txt'
    h = [banner(src), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <span>\n'
         '#include <string_view>\n\nnamespace qmtZEQDrawingCommon {\n\n']
    for e in enums:
        h.append('// %s (%s), %d values.\nenum %s : uint16_t {\n' % (e.st, e.source, len(e.values), e.name))
        h.append(wrap(e.members, ' '))
        h.append('};\n')
    h.append('\n// One enumeration of the registry: its type, enumerator prefix and schema\n'
             '// values by ordinal.\nstruct TEnumInfo {\n  std::string_view Type;\n  std::u16string_view Prefix;\n'
             '  std::span<const std::u16string_view> Values;\n};\n\n')
    h.append('// Every enumeration, in the schemas\' order.\nextern const std::array<TEnumInfo, %d> kEnumInfos;\n\n'
             % len(enums))
    h.append('// Indexes into kEnumInfos.\nenum class TEnumKind : uint16_t {\n')
    h.append(wrap(['k' + e.st[3:] for e in enums], ' '))
    h.append('};\n\n')
    h.append('// The transforms of a colour (EG_ColorTransform), by ordinal.\n'
             'extern const std::array<std::u16string_view, %d> kColorTransformNames;\n\n' % len(transforms))
    h.append('// The ordinal of a schema value (ASCII case ignored); false, and AValue\n'
             '// unchanged, for a value outside the enumeration.\n')
    for e in enums:
        h.append('bool ReadEnum(std::u16string_view AText, %s& AValue);\n' % e.name)
    h.append('\n// The schema value of an ordinal; empty outside the enumeration.\n')
    for e in enums:
        h.append('std::u16string_view EnumValue(%s AValue);\n' % e.name)
    h.append('\n}  // namespace qmtZEQDrawingCommon\n')

    c = [banner(src), '#include "schema/drawing/dmlenums.gen.h"\n\n#include "schema/wml/qmtzeqdocx.h"\n\n'
         'namespace qmtZEQDrawingCommon {\n\nnamespace {\n\n']
    for e in enums:
        c.append('constexpr std::array<std::u16string_view, %d> k%sValues = {\n' % (len(e.values), e.name))
        c.append(wrap([u16(v) for v in e.values], '   '))
        c.append('};\n')
    c.append('\ntemplate <class E, size_t N>\n'
             'bool ReadAs(std::u16string_view AText, E& AValue, const std::array<std::u16string_view, N>& AValues) {\n'
             '  uint32_t ordinal = 0;\n'
             '  if (!qmtZEQDOCX::ReadEnumIndex(AText, AValues, ordinal)) return false;\n'
             '  AValue = E(ordinal);\n  return true;\n}\n\n'
             'template <class E, size_t N>\n'
             'std::u16string_view ValueOf(E AValue, const std::array<std::u16string_view, N>& AValues) {\n'
             '  size_t i = size_t(AValue);\n  return i < N ? AValues[i] : std::u16string_view();\n}\n\n'
             '}  // namespace\n\n')
    c.append('const std::array<TEnumInfo, %d> kEnumInfos = {{\n' % len(enums))
    for e in enums:
        c.append('    {"%s", %s, k%sValues},\n' % (e.name, u16(e.prefix), e.name))
    c.append('}};\n\n')
    c.append('const std::array<std::u16string_view, %d> kColorTransformNames = {\n' % len(transforms))
    c.append(wrap([u16(t) for t in transforms], '   '))
    c.append('};\n\n')
    for e in enums:
        c.append('bool ReadEnum(std::u16string_view AText, %s& AValue) { return ReadAs(AText, AValue, k%sValues); }\n'
                 % (e.name, e.name))
    c.append('\n')
    for e in enums:
        c.append('std::u16string_view EnumValue(%s AValue) { return ValueOf(AValue, k%sValues); }\n'
                 % (e.name, e.name))
    c.append('\n}  // namespace qmtZEQDrawingCommon\n')
    return ''.join(h), ''.join(c)


# ---- classes ---------------------------------------------------------------------------

class Cls:
    def __init__(self, name, kind, opts, stem, ns):
        self.name, self.kind, self.stem, self.ns = name, kind, stem, ns
        self.with_list = 'list' in opts
        self.order = 'order' in opts
        self.absorb = 'absorb' in opts
        self.attrs, self.children, self.groups, self.extras, self.inits = [], [], [], [], []
        self.text = None
        self.custom = False
        self.header = None

    def q(self):
        return '%s::%s' % (self.ns, self.name) if self.ns else self.name

    def owns(self):
        return bool(self.children or self.groups)


def read_data(path):
    classes, files = {}, []
    cur_file = cur = None
    with open(path, encoding='utf-8') as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            t = line.split('\t')
            where = '%s:%d' % (path, no)
            k = t[0]
            if k == 'file':
                ns = '' if t[2] == '-' else t[2]
                cur_file = {'stem': t[1], 'ns': ns, 'classes': [], 'local': {}}
                files.append(cur_file)
            elif k == 'class':
                if cur_file is None:
                    fail(where + ': class before file')
                if t[1] in cur_file['local']:
                    fail(where + ': class %s twice' % t[1])
                if t[2] not in ('ct', 'eg'):
                    fail(where + ': class kind must be ct or eg')
                for o in t[3:]:
                    if o not in ('list', 'order', 'absorb', ''):
                        fail(where + ': unknown option ' + o)
                cur = Cls(t[1], t[2], t[3:], cur_file['stem'], cur_file['ns'])
                cur_file['local'][t[1]] = cur
                cur_file['classes'].append(cur)
            elif k == 'attr':
                kind = t[3]
                if kind not in KINDS and kind != 'ignore' and not kind.startswith('enum:'):
                    fail(where + ': unknown attribute kind ' + kind)
                cur.attrs.append({'name': t[1], 'field': t[2], 'kind': kind,
                                  'init': t[4] if len(t) > 4 and t[4] else None})
            elif k == 'child':
                if t[4] not in ('once', 'list'):
                    fail(where + ': child must be once or list')
                ns = t[5] if len(t) > 5 and t[5] else 'a'
                if ns not in NAMESPACES:
                    fail(where + ': unknown namespace ' + ns)
                cap = None
                for o in t[6:]:
                    if o.startswith('cap=') and t[4] == 'list':
                        cap = o[4:]
                    elif o:
                        fail(where + ': unknown option ' + o)
                cur.children.append({'name': t[1], 'field': t[2], 'cls': t[3], 'mode': t[4], 'ns': NAMESPACES[ns],
                                     'cap': cap})
            elif k == 'group':
                cur.groups.append({'field': t[1], 'cls': t[2]})
            elif k == 'text':
                cur.text = {'field': t[1], 'kind': t[2]}
            elif k == 'extra':
                cur.extras.append(t[1])
            elif k == 'init':
                cur.inits.append(t[1])
            elif k == 'custom':
                cur.custom = True
            elif k == 'external':
                x = Cls(t[1], 'ct', t[4:], None, '' if t[2] == '-' else t[2])
                x.header = t[3]
                if t[1] in cur_file['local']:
                    fail(where + ': class %s twice' % t[1])
                cur_file['local'][t[1]] = x
            else:
                fail(where + ': unknown line kind ' + k)
    return classes, files


def attr_info(kind, enums, where):
    if kind.startswith('enum:'):
        st = kind[5:]
        if st not in enums:
            fail('%s: unknown enumeration %s' % (where, st))
        e = enums[st]
        return V + e.name, V + e.unset(), V + 'ReadEnum'
    return KINDS[kind]


def gen_classes(f, enums, data_rel):
    stem, ns = f['stem'], f['ns']
    classes = f['local']
    own = f['classes']
    h = [banner(data_rel), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <memory>\n'
         '#include <string>\n#include <vector>\n\n#include "schema/drawing/dmlenums.gen.h"\n'
         '#include "schema/drawing/dmlvalues.h"\n#include "schema/wml/qmtzeqdocx.h"\n\n']
    foreign, foreign_lists, foreign_heads = {}, set(), set()
    for c in own:
        for x in c.children + c.groups:
            other = classes.get(x['cls'])
            if other is None:
                fail('%s: unknown class %s' % (c.name, x['cls']))
            if other.stem == stem:
                continue
            foreign_heads.add(other.header or 'schema/drawing/%s.gen.h' % other.stem)
            foreign.setdefault(other.ns, set()).add(other.name)
            if x.get('mode') == 'list':
                foreign_lists.add(other.name)
    for n in sorted(foreign):
        if n:
            h.append('namespace %s {\n' % n)
        for name in sorted(foreign[n]):
            h.append('class %s;\n' % name)
            if name in foreign_lists:
                h.append('class %sQmtList;\n' % name)
        if n:
            h.append('}  // namespace %s\n' % n)
    h.append('\n')
    if ns:
        h.append('namespace %s {\n\n' % ns)
    for c in own:
        h.append('class %s;\n' % c.name)
        if c.with_list:
            h.append('class %sQmtList;\n' % c.name)
    h.append('\n')
    cpp = [banner(data_rel), '#include "schema/drawing/%s.gen.h"\n\n' % stem]
    for x in sorted(foreign_heads):
        cpp.append('#include "%s"\n' % x)
    if foreign_heads:
        cpp.append('\n')
    cpp.append('using qmtZEQDOCX::TAttrEntry;\nusing qmtZEQDOCX::TChildEntry;\nusing qmtZEQDOCX::TNs;\n\n')
    if ns:
        cpp.append('namespace %s {\n\n' % ns)
    cpp.append('namespace {\n\nusing qmtZEQCommon::TQMTBase;\n\n')
    bodies = []
    for c in own:
        for ch in c.children:
            if ch['mode'] == 'list' and not classes[ch['cls']].with_list:
                fail('%s: %s is used in a list; mark its class with "list"' % (c.name, ch['cls']))
        ecount = len(c.children) + len(c.groups)
        acount = len(c.attrs)
        h.append('class %s : public qmtZEQDOCX::TQMTBase {\n public:\n' % c.name)
        h.append('  explicit %s(qmtZEQDOCX::TQMTDocBase* AOwner);\n' % c.name)
        if c.owns():
            h.append('  ~%s() override;\n' % c.name)
        h.append('  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;\n')
        if c.custom:
            h.append('  // The generated dispatch: children, then groups; null when none takes the tag.\n'
                     '  qmtZEQCommon::TQMTBase* HandleGenerated(TQmtReadXML& AReader);\n')
        h.append('  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;\n')
        if c.text:
            h.append('  void AssignContent(std::u16string_view AText) override;\n')
        h.append('  // Back to the state after construction.\n  void Clear();\n')
        for x in c.extras:
            h.append('  %s\n' % x)
        h.append('\n')
        for a in c.attrs:
            if a['kind'] == 'ignore':
                continue
            typ, unset, _ = attr_info(a['kind'], enums, c.name)
            init = a['init'] or unset
            h.append('  %s %s = %s;\n' % (typ, a['field'], init) if init != '{}' else '  %s %s;\n' % (typ, a['field']))
        if c.text:
            typ, unset, _ = attr_info(c.text['kind'], enums, c.name)
            h.append('  %s %s = %s;  // the text content\n' % (typ, c.text['field'], unset) if unset != '{}'
                     else '  %s %s;  // the text content\n' % (typ, c.text['field']))
        for ch in c.children:
            t = classes[ch['cls']].q() + ('QmtList' if ch['mode'] == 'list' else '')
            h.append('  std::unique_ptr<%s> %s;\n' % (t, ch['field']))
        for g in c.groups:
            h.append('  std::unique_ptr<%s> %s;  // created with the object\n' % (classes[g['cls']].q(), g['field']))
        if c.order:
            h.append('  // Not owned: the children taken, in document order.\n'
                     '  std::vector<qmtZEQCommon::TQMTBase*> FOrder;\n')
        if c.owns():
            h.append('\n protected:\n  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;\n')
        h.append('};\n\n')

        if c.children:
            cpp.append('constexpr std::array<TChildEntry<%s>, %d> k%sChildren = {{\n' % (c.name, len(c.children), c.name))
            for ch in c.children:
                take = 'TakeItem' if ch['mode'] == 'list' else 'TakeOnce'
                guard = ''
                if ch['cap']:
                    guard = ('if (o.%s && o.%s->Count() >= int(zeq::Limits::%s)) return nullptr;\n       '
                             % (ch['field'], ch['field'], ch['cap']))
                cpp.append('    {"%s", zeq::HashA(std::string_view("%s")), TNs::%s,\n'
                           '     [](%s& o) -> TQMTBase* {\n       %sreturn qmtZEQDOCX::%s(o.%s, o.Owner());\n     }},\n'
                           % (ch['name'], ch['name'], ch['ns'], c.name, guard, take, ch['field']))
            cpp.append('}};\n\n')
        cpp.append('constexpr std::array<TAttrEntry<%s>, %d> k%sAttributes = {{\n' % (c.name, len(c.attrs), c.name))
        for a in c.attrs:
            if a['kind'] == 'ignore':
                cpp.append('    {"%s", zeq::HashA(std::string_view("%s")),\n'
                           '     [](%s&, std::u16string_view) { return true; }},\n' % (a['name'], a['name'], c.name))
                continue
            _, _, reader = attr_info(a['kind'], enums, c.name)
            cpp.append('    {"%s", zeq::HashA(std::string_view("%s")),\n'
                       '     [](%s& o, std::u16string_view v) { return %s(v, o.%s); }},\n'
                       % (a['name'], a['name'], c.name, reader, a['field']))
        cpp.append('}};\n\n')

        b = []
        inits = ['qmtZEQDOCX::TQMTBase(AOwner, %d, %d)' % (ecount, acount)]
        for g in c.groups:
            inits.append('%s(std::make_unique<%s>(AOwner))' % (g['field'], classes[g['cls']].q()))
        body = ''.join('\n  %s' % x for x in c.inits)
        b.append('%s::%s(qmtZEQDOCX::TQMTDocBase* AOwner)\n    : %s {%s%s}\n\n'
                 % (c.name, c.name, ',\n      '.join(inits), body, '\n' if body else ''))
        if c.owns():
            b.append('%s::~%s() { FreeChildren(); }\n\n' % (c.name, c.name))
        b.append('qmtZEQCommon::TQMTBase* %s::%s(TQmtReadXML& AReader) {\n'
                 % (c.name, 'HandleGenerated' if c.custom else 'HandleElement'))
        if c.children:
            b.append('  qmtZEQCommon::TQMTBase* r = qmtZEQDOCX::DispatchChild(*this, AReader, k%sChildren);\n' % c.name)
        else:
            b.append('  qmtZEQCommon::TQMTBase* r = nullptr;\n')
        for g in c.groups:
            b.append('  if (!r) r = qmtZEQDOCX::Offer(%s.get(), AReader);\n' % g['field'])
        if c.custom:
            b.append('  return r;\n}\n\n')
        else:
            if c.kind == 'ct':
                if c.absorb:
                    b.append('  if (!r) return nullptr;\n')
                else:
                    b.append('  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);\n')
            if c.order:
                b.append('  if (r) FOrder.push_back(r);\n')
            b.append('  return qmtZEQDOCX::MarkRead(r, this);\n}\n\n')
        b.append('void %s::AssignAttributes(TQmtXMLAttributeList& AAttributes) {\n'
                 '  qmtZEQDOCX::DispatchAttributes(*this, AAttributes, k%sAttributes);\n}\n\n' % (c.name, c.name))
        if c.text:
            _, _, reader = attr_info(c.text['kind'], enums, c.name)
            b.append('void %s::AssignContent(std::u16string_view AText) {\n'
                     '  if (%s(AText, %s))\n    FAssigneds.Include(xaContent);\n'
                     '  else\n    qmtZEQDOCX::ReportBadValue(FOwner, u"%s", AText);\n}\n\n'
                     % (c.name, reader, c.text['field'], c.name))
        b.append('void %s::Clear() {\n  FAssigneds.Clear();\n' % c.name)
        for a in c.attrs:
            if a['kind'] == 'ignore':
                continue
            typ, unset, _ = attr_info(a['kind'], enums, c.name)
            init = a['init'] or unset
            b.append('  %s = %s;\n' % (a['field'], init if init != '{}' else typ + '{}'))
        if c.text:
            typ, unset, _ = attr_info(c.text['kind'], enums, c.name)
            b.append('  %s = %s;\n' % (c.text['field'], unset if unset != '{}' else typ + '{}'))
        if c.order:
            b.append('  FOrder.clear();\n')
        for ch in c.children:
            if ch['mode'] == 'list':
                b.append('  if (%s) %s->FreeItems();\n  %s.reset();\n' % (ch['field'], ch['field'], ch['field']))
            else:
                b.append('  qmtZEQDOCX::FreeObject(%s);\n' % ch['field'])
        for g in c.groups:
            b.append('  %s->Clear();\n' % g['field'])
        b.append('}\n\n')
        if c.owns():
            b.append('void %s::ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) {\n' % c.name)
            if c.order:
                b.append('  FOrder.clear();\n')
            for ch in c.children:
                if ch['mode'] == 'list':
                    b.append('  if (%s) %s->ReleaseItems(AOut);\n' % (ch['field'], ch['field']))
                else:
                    b.append('  if (%s) AOut.push_back(std::move(%s));\n' % (ch['field'], ch['field']))
            for g in c.groups:
                b.append('  if (%s) AOut.push_back(std::move(%s));\n' % (g['field'], g['field']))
            b.append('}\n\n')
        bodies.append(''.join(b))
    for c in own:
        if c.with_list:
            h.append('class %sQmtList : public qmtZEQDOCX::TQmtList<%s> {\n public:\n'
                     '  using TQmtList::TQmtList;\n};\n\n' % (c.name, c.name))
    if ns:
        h.append('}  // namespace %s\n' % ns)
    cpp.append('}  // namespace\n\n')
    cpp.extend(bodies)
    if ns:
        cpp.append('}  // namespace %s\n' % ns)
    return ''.join(h).rstrip('\n') + '\n', ''.join(cpp).rstrip('\n') + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('mode', nargs='?', default='generate', choices=['generate', 'dump', 'check'])
    ap.add_argument('--out', default=os.path.join(ROOT, 'engine', 'schema', 'drawing'))
    ap.add_argument('--data', default=os.path.join(HERE, 'dml.tsv'))
    ap.add_argument('--schema-dir', default=os.path.join(HERE, 'data', 'ecma-376'))
    args = ap.parse_args()
    if args.mode in ('dump', 'check'):
        if not os.path.isdir(args.schema_dir):
            fail('schemas not found in ' + args.schema_dir)
        text = '# Generated by tools/gen/dml.py dump from the ECMA-376 schemas; do not edit.\n' + \
            '\n'.join(schema_lines(args.schema_dir)) + '\n'
        if args.mode == 'dump':
            os.makedirs(os.path.dirname(SCHEMA_DATA), exist_ok=True)
            with open(SCHEMA_DATA, 'w', encoding='utf-8', newline='\n') as out:
                out.write(text)
            return
        with open(SCHEMA_DATA, encoding='utf-8') as f:
            if f.read() != text:
                fail('%s differs from the schemas; run dml.py dump' % os.path.relpath(SCHEMA_DATA, ROOT))
        return
    data, transforms = read_schema_data()
    enums = schema_enums(data)
    by_st = {e.st: e for e in enums}
    _, files = read_data(args.data)
    rel = os.path.relpath(os.path.abspath(args.data), ROOT)
    outputs = {'dmlenums': gen_enums(enums, transforms)}
    for f in files:
        outputs[f['stem']] = gen_classes(f, by_st, rel)
    os.makedirs(args.out, exist_ok=True)
    for stem, (h, c) in outputs.items():
        for ext, text in (('.gen.h', h), ('.gen.cpp', c)):
            with open(os.path.join(args.out, stem + ext), 'w', encoding='utf-8', newline='\n') as out:
                out.write(text)


if __name__ == '__main__':
    main()
