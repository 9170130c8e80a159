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
  attr    <xml name> <field> <kind> [initial value] [always] [rid=<member>] [digits=<n>]
              (genlib.attr_line)
  child   <xml name> <field> <class> <once|list> [namespace] [cap=<zeq::Limits member>]
          [geometry[=<zeq::Limits member>]] [build=new|existing|choice] [as=<builder name>]
              namespace a by default; a list child over its cap is reported and skipped;
              build: how Create_<field> answers (genlib.build_mode; new by default);
              as: the builder is also given under that name (Create_A_Glow for Create_Glow);
              geometry: each item counts against the part's geometry items and, with a
              member, against that cap for the custom geometry being read (TakeGeometryItem)
  group   <field> <class>
  text    <field> <kind>                          the element's text, converted
  keep    <field>                                 a tag no child takes is kept whole (TKeptElement,
                                                  dmlany.h) in the list <field> and written back in
                                                  its place (an order class) or after the children
  check   <statement>                             CheckAssigned runs it after the children (it adds
                                                  to e, the elements counted)
  write   <statement>                             Write runs it after the children
  clear   <statement>                             Clear runs it after the rest
  customwrite                                     Write is hand-written beside
  extra   <declaration>                           hand-written member, defined beside
  init    <statement>                             runs at the end of the constructor
  custom                                          HandleElement is hand-written; the
                                                  generated dispatch is HandleGenerated
  dumpextra                                       Dump also calls DumpExtra (hand-written:
                                                  what hand-written reading keeps)
  external <class> <namespace> <header> [list]    a hand-written class the data refers to
  include <header>                                a hand-written header the file's header
                                                  includes (for the types of extra members)
  drop    <ST_X> <value>...                       values of a later edition of the schemas
                                                  left out of the enumeration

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
import xml.etree.ElementTree as ET

from genlib import (build_mode, list_name, dump_attr, dump_body, dump_decls,
                    HERE, RELEASE_DECL, ROOT, SCHEMA_DIR, UNKNOWN_ELEMENT, XSD_NS, assign_attributes, attr_line,
                    builder_bodies, builder_decls, check_body, check_child_order, schema_order_keys, split_qualified,
                    write_attributes_body, write_body, write_decls, attr_written, read_bits, read_bits_decl,
                    read_bits_reset, schema_rules,
                    attr_table, banner, check_case, check_enumerator, check_list_class, child_mode, child_table,
                    class_head, constructor, data_lines, destructor, dispatch_head, dispatch_tail, enum_functions,
                    enum_functions_decl, enum_info_decl, enum_info_table, enum_templates, enum_type, enumerator,
                    fail, field_decl, field_reset, fill, forward_decl, free_field, list_class, member_line,
                    namespace, owned_field, read_by_index, rel, release_children, table_members, take_call,
                    text_array, values_array, write_outputs, write_text)
from genlib import write_name  # the write side's calls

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
    'adjcoord': (V + 'TST_AdjCoordinate', '{}', V + 'ParseAdjCoordinate'),
    'adjangle': (V + 'TST_AdjAngle', '{}', V + 'ParseAdjAngle'),
}

NAMESPACES = {'w': 'W', 'r': 'R', 'wp': 'WP', 'a': 'A', 'pic': 'Pic', 'wps': 'WPS'}
PREFIXES = {v: k for k, v in NAMESPACES.items()}

# Write side, by kind: (the condition under which a value x set through the
# API is written, given its initial value i; its text, a hexadecimal number
# with d digits; the condition that x holds a value, for a kind without a
# neutral text). An attribute is written when it was read, whatever its value
# (FAttrsRead), or when its value differs from the value after construction;
# always where the schema requires it or the line says always (an unset number
# as 0, an enumeration or union whenever it holds a value: genlib.attr_written),
# under its name as the data gives it ("r:embed"; no prefix otherwise).
# Children and groups are written in the order of their lines, an order
# class's children in their document order (FOrder).
_DEC = ('{x} != {i}', 'IntToXmlStr({x})', None)
WRITE_KINDS = {
    'string': ('!{x}.empty()', '{x}', None),
    'int': _DEC, 'long': _DEC, 'coord': _DEC, 'coord32': _DEC, 'poscoord': _DEC, 'poscoord32': _DEC,
    'angle': _DEC, 'fixedangle': _DEC, 'posfixedangle': _DEC, 'percent': _DEC, 'pospercent': _DEC,
    'fixedpercent': _DEC, 'posfixedpercent': _DEC,
    'bool': ('{x} != {i}', 'BoolToXmlStr({x} == 1)', None),
    'hex': ('{x} != {i}', 'IntToXmlHexDigits({x}, {d})', None),
    'adjcoord': ('{x}.nVal >= 0', '%sFormatAdjCoordinate({x})' % V, '{x}.nVal >= 0'),
    'adjangle': ('{x}.nVal >= 0', '%sFormatAdjAngle({x})' % V, '{x}.nVal >= 0'),
    'enum': ('{x} != {i}', '%sEnumValue({x})' % V, '{x} != {u}'),
}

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
    for _, t in data_lines(SCHEMA_DATA):
        if t[0] == 'EG_ColorTransform':
            transforms = t[2:]
        else:
            enums.append((t[0], t[1], t[2:]))
    return enums, transforms


# Values left out by drop lines, by simple type.
DROPS = {}


def schema_enums(data):
    out, members = [], set()
    for name, f, vals in data:
        drop = DROPS.get(name, set())
        if drop - set(vals):
            fail('%s: drop names values it does not have: %s' % (name, ' '.join(sorted(drop - set(vals)))))
        vals = [v for v in vals if v not in drop]
        e = Enum(name, f, vals)
        for v in vals:
            m = enumerator(e.prefix, v)
            while m in members:
                m += '1'
            check_enumerator(name, v, m)
            members.add(m)
            e.members.append(m)
        check_case(name, vals)
        out.append(e)
    return out


def color_transforms(schema_dir):
    root = ET.parse(os.path.join(schema_dir, SCHEMAS[0])).getroot()
    for grp in root.iter(XSD_NS + 'group'):
        if grp.get('name') == 'EG_ColorTransform':
            return [e.get('name') for e in grp.iter(XSD_NS + 'element')]
    fail('no EG_ColorTransform in the schema')


def gen_enums(enums, transforms):
    src = 'tools/gen/data/dml-schema.txt'
    names = [e.name for e in enums]
    h = [banner('dml.py', src), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <span>\n'
         '#include <string_view>\n\nnamespace qmtZEQDrawingCommon {\n\n']
    for e in enums:
        h.append('// %s (%s), %d values.\n' % (e.st, e.source, len(e.values)))
        h.append(enum_type(e.name, e.members))
    h.append(enum_info_decl('\n// One enumeration of the registry: its type, enumerator prefix and schema\n'
                            '// values by ordinal.\n', '// Every enumeration, in the schemas\' order.\n', len(enums)))
    h.append('// Indexes into kEnumInfos.\nenum class TEnumKind : uint16_t {\n')
    h.append(fill(['k' + e.st[3:] for e in enums], ' '))
    h.append('};\n\n')
    h.append('// The transforms of a colour (EG_ColorTransform), by ordinal.\n'
             'extern const std::array<std::u16string_view, %d> kColorTransformNames;\n\n' % len(transforms))
    h.append(enum_functions_decl(names))
    h.append('\n}  // namespace qmtZEQDrawingCommon\n')

    c = [banner('dml.py', src), '#include "schema/drawing/dmlenums.gen.h"\n\n#include "schema/wml/qmtzeqdocx.h"\n\n'
         'namespace qmtZEQDrawingCommon {\n\nnamespace {\n\n']
    for e in enums:
        c.append(values_array(e.name, e.values))
    c.append(enum_templates(read_by_index('qmtZEQDOCX::')))
    c.append(enum_info_table([(e.name, e.prefix) for e in enums]))
    c.append(text_array('const ', 'kColorTransformNames', transforms) + '\n')
    c.append(enum_functions(names))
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
        self.keep = None
        self.checks, self.writes, self.clears = [], [], []
        self.custom_write = False
        self.dump_extra = False
        self.header = None
        self.read_bits = None  # the type of FAttrsRead (genlib.read_bits)
        self.items = []  # ('child' | 'group', line) in data order: the write order

    def q(self):
        return '%s::%s' % (self.ns, self.name) if self.ns else self.name

    def owns(self):
        return bool(self.children or self.groups or self.keep)


def read_data(path):
    classes, files = {}, []
    cur_file = cur = None
    for where, t in data_lines(path):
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
            cur.attrs.append(split_qualified(attr_line(t, where, KINDS, ('ignore',)), None))
        elif k == 'child':
            mode = child_mode(t[4], where)
            ns = namespace(t[5] if len(t) > 5 and t[5] else 'a', NAMESPACES, where)
            cap = geometry = None
            for o in t[6:]:
                if o.startswith('cap=') and mode == 'list':
                    cap = o[4:]
                elif o.split('=')[0] == 'geometry' and mode == 'list':
                    geometry = 'zeq::Limits::' + o[9:] if '=' in o else '0'
                elif o.startswith('build=') or o.startswith('as='):
                    pass
                elif o:
                    fail(where + ': unknown option ' + o)
            cur.children.append({'name': t[1], 'field': t[2], 'cls': t[3], 'mode': mode, 'ns': ns, 'cap': cap,
                                 'geometry': geometry, 'build': build_mode(t[6:], where),
                                 'as': next((o[3:] for o in t[6:] if o.startswith('as=')), None)})
            cur.items.append(('child', cur.children[-1]))
        elif k == 'group':
            cur.groups.append({'field': t[1], 'cls': t[2]})
            cur.items.append(('group', cur.groups[-1]))
        elif k == 'text':
            cur.text = {'field': t[1], 'kind': t[2]}
        elif k == 'keep':
            cur.keep = t[1]
        elif k in ('check', 'write', 'clear'):
            {'check': cur.checks, 'write': cur.writes, 'clear': cur.clears}[k].append(t[1])
        elif k == 'customwrite':
            cur.custom_write = True
        elif member_line(cur, k, t):
            pass
        elif k == 'dumpextra':
            cur.dump_extra = True
        elif k == 'include':
            if cur_file is None:
                fail(where + ': include before file')
            cur_file.setdefault('includes', []).append(t[1])
        elif k == 'drop':
            DROPS.setdefault(t[1], set()).update(t[2:])
        elif k == 'external':
            x = Cls(t[1], 'ct', t[4:], None, '' if t[2] == '-' else t[2])
            x.header = t[3]
            if t[1] in cur_file['local']:
                fail(where + ': class %s twice' % t[1])
            cur_file['local'][t[1]] = x
        else:
            fail(where + ': unknown line kind ' + k)
    for f in files:
        for c in f['classes']:
            schema_rules(c.name, c.attrs, ['a', 'wp', 'pic'], '')
            c.read_bits = read_bits(c.attrs)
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
    h = [banner('dml.py', data_rel), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <memory>\n'
         '#include <string>\n#include <vector>\n\n#include "schema/drawing/dmlenums.gen.h"\n'
         '#include "schema/drawing/dmlvalues.h"\n#include "schema/wml/qmtzeqdocx.h"\n']
    h += ['#include "%s"\n' % i for i in f.get('includes', [])]
    if any(c.keep for c in f['classes']) and 'schema/drawing/dmlany.h' not in f.get('includes', []):
        h.append('#include "schema/drawing/dmlany.h"\n')
    h.append('\n')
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
            h.append(forward_decl(name, name in foreign_lists))
        if n:
            h.append('}  // namespace %s\n' % n)
    h.append('\n')
    if ns:
        h.append('namespace %s {\n\n' % ns)
    for c in own:
        h.append(forward_decl(c.name, c.with_list))
    h.append('\n')
    cpp = [banner('dml.py', data_rel), '#include "schema/drawing/%s.gen.h"\n\n' % stem]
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
            if ch['mode'] == 'list':
                check_list_class(c.name, ch['cls'], classes)
        ecount = len(c.children) + len(c.groups)
        acount = len(c.attrs)
        h.append(class_head(c.name, 'qmtZEQDOCX::TQMTBase', c.owns()))
        h.append(table_members(c.custom, c.text))
        wattrs = write_attrs(c, enums)
        witems = write_items(c, classes)
        h.append(write_decls(wattrs, False))
        h.append(builder_decls(witems_q(witems, classes), classes, {x['field']: x['build'] for x in c.children}))
        for ch in c.children:
            if ch['as']:
                typ = classes[ch['cls']].q()
                typ = typ[:-len(classes[ch['cls']].name)] + list_name(classes[ch['cls']].name) \
                    if ch['mode'] == 'list' else typ
                h.append('  // The same builder under its other name.\n  %s* %s() { return Create_%s(); }\n'
                         % (typ, ch['as'], ch['field'][1:] if ch['field'].startswith('F') else ch['field']))
        h.append(dump_decls(c.dump_extra))
        for x in c.extras:
            h.append('  %s\n' % x)
        h.append('\n')
        for typ, field, init, note in value_fields(c, enums):
            h.append(field_decl(typ, field, init, note))
        h.append(read_bits_decl(c.read_bits))
        for ch in c.children:
            h.append(owned_field(classes[ch['cls']].q(), ch['field'], ch['mode'] == 'list'))
        for grp in c.groups:
            h.append(owned_field(classes[grp['cls']].q(), grp['field'], False, '  // created with the object'))
        if c.keep:
            h.append('  // The tags no child takes, each kept whole.\n'
                     '  std::unique_ptr<qmtZEQDrawingCommon::TKeptElementQmtList> %s;\n' % c.keep)
        if c.order:
            h.append('  // Not owned: the children taken, in document order.\n'
                     '  qmtZEQCommon::TKeptVector<qmtZEQCommon::TQMTBase*> FOrder;\n')
        if c.owns():
            h.append(RELEASE_DECL)
        h.append('};\n\n')

        if c.children:
            cpp.append(child_table(c.name, c.children, lambda ch: child_factory(c.name, ch)))
        cpp.append(attr_table('TAttrEntry', c.name, c.attrs, lambda a: attr_take(a, enums, c.name)))

        b = []
        inits = ['qmtZEQDOCX::TQMTBase(AOwner, %d, %d)' % (ecount, acount)]
        for grp in c.groups:
            inits.append('%s(std::make_unique<%s>(AOwner))' % (grp['field'], classes[grp['cls']].q()))
        b.append(constructor(c.name, inits, c.inits))
        if c.owns():
            b.append(destructor(c.name))
        b.append(dispatch_head(c.name, c.custom, c.children))
        for grp in c.groups:
            b.append('  if (!r) r = qmtZEQDOCX::Offer(%s.get(), AReader);\n' % grp['field'])
        unknown = ''
        if c.kind == 'ct':
            unknown = '  if (!r) return nullptr;\n' if c.absorb else UNKNOWN_ELEMENT
            if c.keep:
                unknown = '  if (!r) r = qmtZEQDrawingCommon::KeepElement(%s, FOwner, AReader);\n' % c.keep
        b.append(dispatch_tail(c.custom, unknown, '  if (r) FOrder.push_back(r);\n' if c.order else ''))
        b.append(assign_attributes(c.name))
        if c.text:
            typ, _, reader = attr_info(c.text['kind'], enums, c.name)
            take = ('KeepText(%s, AText)' % c.text['field'] if typ == 'std::u16string'
                    else '%s(AText, %s)' % (reader, c.text['field']))
            b.append('void %s::AssignContent(std::u16string_view AText) {\n'
                     '  if (%s)\n    FAssigneds.Include(xaContent);\n'
                     '  else\n    qmtZEQDOCX::ReportBadValue(FOwner, u"%s", AText);\n}\n\n'
                     % (c.name, take, c.name))
        text = None
        if c.text:
            cond, fmt, _ = WRITE_KINDS[kind_of(c.text['kind'])]
            _, unset, _ = attr_info(c.text['kind'], enums, c.name)
            text = {'set': cond.format(x=c.text['field'], i=unset), 'fmt': fmt.format(x=c.text['field'], d=None)}
        extra_e = ''.join('  %s\n' % x for x in c.checks)
        if c.keep:
            extra_e += '  e += qmtZEQCommon::CheckList(%s.get());\n' % c.keep
        b.append(check_body(c.name, wattrs, witems, None, extra_elements=extra_e).replace(
            'return qmtZEQCommon::SetMarks(*this, a, e);', 'return qmtZEQCommon::SetMarks(*this, a, e, %s);'
            % (text['set'] if text else 'false')))
        before = '  if (%s) AWriter.AddText(%s);\n' % (text['set'], text['fmt']) if text else ''
        after = ''.join('  %s\n' % x for x in c.writes)
        if c.keep and not c.order:
            after = kept_after(c.keep) + after
        if c.custom_write:
            pass
        elif c.order:
            b.append(order_write_body(c.name, witems, before, c.keep, after))
        else:
            b.append(write_body(c.name, witems, None, before=before).replace(
                '  (void)AWriter;\n', '' if after else '  (void)AWriter;\n')[:-3] + after + '}\n\n')
        if wattrs:
            b.append(write_attributes_body(c.name, wattrs))
        b.append(builder_bodies(c.name, witems_q(witems, classes), {x['field']: x['build'] for x in c.children},
                                c.order))
        b.append(dump_class(c, enums))
        b.append('void %s::Clear() {\n  FAssigneds.Clear();\n' % c.name)
        b.append(read_bits_reset(c.read_bits))
        for typ, field, init, _ in value_fields(c, enums):
            b.append(field_reset(typ, field, init))
        if c.order:
            b.append('  FOrder.clear();\n')
        for ch in c.children:
            b.append(free_field(ch['field'], ch['mode'] == 'list'))
        for grp in c.groups:
            b.append('  %s->Clear();\n' % grp['field'])
        if c.keep:
            b.append(free_field(c.keep, True))
        for x in c.clears:
            b.append('  %s\n' % x)
        b.append('}\n\n')
        if c.owns():
            owned = [(ch['field'], ch['mode'] == 'list') for ch in c.children]
            owned += [(grp['field'], False) for grp in c.groups]
            if c.keep:
                owned.append((c.keep, True))
            b.append(release_children(c.name, owned, '  FOrder.clear();\n' if c.order else ''))
        bodies.append(''.join(b))
    for c in own:
        if c.with_list:
            h.append(list_class(c.name))
    if ns:
        h.append('}  // namespace %s\n' % ns)
    cpp.append('}  // namespace\n\n')
    cpp.extend(bodies)
    if ns:
        cpp.append('}  // namespace %s\n' % ns)
    return ''.join(h).rstrip('\n') + '\n', ''.join(cpp).rstrip('\n') + '\n'


def value_fields(c, enums):
    """(type, field, initial value, comment) of each attribute field, then of the text."""
    for a in c.attrs:
        if a['kind'] != 'ignore':
            typ, unset, _ = attr_info(a['kind'], enums, c.name)
            yield typ, a['field'], a['init'] or unset, ''
    if c.text:
        typ, unset, _ = attr_info(c.text['kind'], enums, c.name)
        yield typ, c.text['field'], unset, '  // the text content'


def kind_of(kind):
    return 'enum' if kind.startswith('enum:') else kind


def write_attrs(c, enums):
    out = []
    for a in c.attrs:
        if a['kind'] == 'ignore':
            continue
        _, unset, _ = attr_info(a['kind'], enums, c.name)
        cond, fmt, has_value = WRITE_KINDS[kind_of(a['kind'])]
        x = a['field']
        init = a['init'] or unset
        zero = None
        if init == unset and (fmt == _DEC[1] or a['kind'] == 'hex'):
            # written whatever it holds: an unset number as 0, not the unset mark
            zero = fmt.format(x='%s == %s ? 0 : %s' % (x, unset, x), d=a['digits'])
        w = attr_written(a, cond.format(x=x, i=init), fmt.format(x=x, d=a['digits']),
                         has_value and has_value.format(x=x, u=unset), zero)
        if a['rid']:
            w['set'] = '%s || %s' % (a['rid'], w['set'])
            w['fmt'] = '%s ? FOwner->GetRId(%s) : std::u16string(%s)' % (a['rid'], a['rid'], w['fmt'])
        out.append(w)
    return out


def write_items(c, classes):
    out = []
    for kind, x in c.items:
        if kind == 'child':
            out.append(('child', '%s:%s' % (PREFIXES[x['ns']], x['name']), x['field'], x['mode'], x['cls']))
        else:
            out.append(('group', x['field'], False))
    return out


def witems_q(witems, classes):
    """The items with each child's class qualified by its namespace (for the builders)."""
    return [(it[0], it[1], it[2], it[3], classes[it[4]].q()) if it[0] == 'child' else it for it in witems]


def kept_after(keep):
    """Write of the kept tags of a class that is not an order class: after its
    children (wp14:sizeRelH and sizeRelV stand after a wp:anchor's a:graphic)."""
    return ('  if (%s)\n    for (int i = 0; i < %s->Count(); ++i)\n'
            '      if (%s->GetItems(i)->Assigned()) %s->GetItems(i)->Write(AWriter);\n' % ((keep,) * 4))


def order_write_body(cls, witems, before, keep=None, after=''):
    """Write of an order class: the children taken, in document order (FOrder),
    each under the name of the field that holds it (a kept one as it was
    read); the lists are walked alongside, so the cost is linear."""
    b = ['void %s::Write(TQmtWriteXML& AWriter) {\n' % cls, before]
    lists = [it for it in witems if it[0] == 'child' and it[3] == 'list']
    if keep:
        lists = lists + [('child', None, keep, 'list', None)]
    for k, it in enumerate(lists):
        b.append('  int at%d = 0;\n' % k)
    # A once-only child read twice stands twice in FOrder: it is written at
    # its first place only, so a second save gives the bytes of the first.
    onces = [it for it in witems if it[0] == 'child' and it[3] == 'once']
    for k, it in enumerate(onces):
        b.append('  bool once%d = false;\n' % k)
    b.append('  for (qmtZEQCommon::TQMTBase* o : FOrder) {\n')
    for k, it in enumerate(onces):
        b.append('    if (o == %s.get()) {\n      if (!once%d) qmtZEQCommon::WriteElement(AWriter, %s, o);\n'
                 '      once%d = true;\n      continue;\n    }\n' % (it[2], k, write_name(it[1]), k))
    for k, it in enumerate(lists):
        call = ('qmtZEQCommon::WriteElement(AWriter, %s, o)' % write_name(it[1]) if it[1]
                else 'if (o->Assigned()) o->Write(AWriter)')
        b.append('    if (%s && at%d < %s->Count() && o == %s->GetItems(at%d)) {\n'
                 '      ++at%d;\n      %s;\n      continue;\n    }\n'
                 % (it[2], k, it[2], it[2], k, k, call))
    b.append('  }\n')
    for it in witems:
        if it[0] == 'group':
            b.append('  if (%s) %s->Write(AWriter);\n' % (it[1], it[1]))
    b.append(after + '}\n\n')
    return ''.join(b)


# kind: TQmtDump member; a value is dumped when it differs from its initial one
DUMP_KINDS = {
    'string': 'Attr', 'int': 'Attr', 'long': 'Attr', 'coord': 'Attr', 'coord32': 'Attr', 'poscoord': 'Attr',
    'poscoord32': 'Attr', 'angle': 'Attr', 'fixedangle': 'Attr', 'posfixedangle': 'Attr', 'percent': 'Attr',
    'pospercent': 'Attr', 'fixedpercent': 'Attr', 'posfixedpercent': 'Attr', 'bool': 'Attr', 'hex': 'AttrHex',
    'adjcoord': 'Attr', 'adjangle': 'Attr', 'enum': 'AttrEnum:%sEnumValue' % V,
}


def dump_value(kind, x, enums, cls):
    """(condition, TQmtDump member, argument) of a value x of the kind."""
    k = kind_of(kind)
    typ, unset, _ = attr_info(kind, enums, cls)
    if k in ('adjcoord', 'adjangle'):
        fmt = 'FormatAdjCoordinate' if k == 'adjcoord' else 'FormatAdjAngle'
        return '%s.nVal >= 0' % x, 'Attr', '%s%s(%s)' % (V, fmt, x)
    if typ == 'std::u16string':
        return '!%s.empty()' % x, 'Attr', x
    return None, DUMP_KINDS[k], x if k != 'bool' else 'int64_t(%s)' % x


def dump_class(c, enums):
    """Dump from the reading lines: attributes, text, then the items; an order
    class's children in their document order (FOrder; a once-only child read
    twice at its first place)."""
    dattrs = []
    for a in c.attrs:
        if a['kind'] == 'ignore':
            continue
        _, unset, _ = attr_info(a['kind'], enums, c.name)
        cond, how, value = dump_value(a['kind'], a['field'], enums, c.name)
        if cond is None or a['init']:
            cond = '%s != %s' % (a['field'], a['init'] or unset)
        dattrs.append(dump_attr(a['name'], value, how, cond))
    text = None
    if c.text:
        typ, unset, _ = attr_info(c.text['kind'], enums, c.name)
        cond, how, value = dump_value(c.text['kind'], c.text['field'], enums, c.name)
        if typ == 'std::u16string':
            text = (cond, value)
        else:
            dattrs.append(dump_attr('text', value, how, cond or '%s != %s' % (c.text['field'], unset)))
    ditems = [('child', '%s:%s' % (PREFIXES[x['ns']], x['name']), x['field'], x['mode']) if k == 'child'
              else ('group', x['field']) for k, x in c.items]
    if c.keep:
        ditems.append(('child', 'kept', c.keep, 'list'))
    if not c.order:
        return dump_body(c.name, dattrs, text, ditems, c.dump_extra)
    body = dump_body(c.name, dattrs, text, [it for it in ditems if it[0] == 'group'], c.dump_extra)
    walk = ['  {\n']
    lists = [it for it in ditems if it[0] == 'child' and it[3] == 'list']
    onces = [it for it in ditems if it[0] == 'child' and it[3] == 'once']
    for k, it in enumerate(lists):
        walk.append('    int at%d = 0;\n' % k)
    for k, it in enumerate(onces):
        walk.append('    bool once%d = false;\n' % k)
    walk.append('    for (const qmtZEQCommon::TQMTBase* o : FOrder) {\n')
    for k, it in enumerate(onces):
        walk.append('      if (o == %s.get()) {\n        if (!once%d) ADump.Child("%s", o);\n'
                    '        once%d = true;\n        continue;\n      }\n' % (it[2], k, it[1], k))
    for k, it in enumerate(lists):
        walk.append('      if (%s && at%d < %s->Count() && o == %s->GetItems(at%d)) {\n'
                    '        ++at%d;\n        ADump.Child("%s", o);\n        continue;\n      }\n'
                    % (it[2], k, it[2], it[2], k, k, it[1]))
    walk.append('    }\n  }\n')
    # the children before the groups, after the attributes and the text
    at = body.index('  ADump.Group(') if '  ADump.Group(' in body else body.index('}\n\n')
    if c.dump_extra and '  DumpExtra(ADump);\n' in body[:at]:
        at = body.index('  DumpExtra(ADump);\n')
    return body[:at] + ''.join(walk) + body[at:]


def child_factory(cls, ch):
    """A list child over its cap or the geometry's gives null: the tag is reported and skipped."""
    guard = ''
    if ch['cap']:
        guard = ('if (o.%s && o.%s->Count() >= int(zeq::Limits::%s)) return nullptr;\n       '
                 % (ch['field'], ch['field'], ch['cap']))
    if ch['geometry']:
        guard += ('if (!qmtZEQDrawingCommon::TakeGeometryItem(o.Owner(), %s)) return nullptr;\n       '
                  % ch['geometry'])
    return '[](%s& o) -> TQMTBase* {\n       %sreturn %s;\n     }' % (cls, guard, take_call(ch))


def attr_take(a, enums, cls):
    if a['kind'] == 'ignore':
        return None
    typ, _, reader = attr_info(a['kind'], enums, cls)
    if typ == 'std::u16string':
        return 'return o.KeepText(o.%s, v);' % a['field']  # its bytes count against the load's budget
    return 'return %s(v, o.%s);' % (reader, a['field'])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('mode', nargs='?', default='generate', choices=['generate', 'dump', 'check', 'check-order'])
    ap.add_argument('--out', default=os.path.join(ROOT, 'engine', 'schema', 'drawing'))
    ap.add_argument('--data', default=os.path.join(HERE, 'dml.tsv'))
    ap.add_argument('--schema-dir', default=SCHEMA_DIR)
    args = ap.parse_args()
    if args.mode == 'check-order':
        # The write order is the order of the data lines; it must be the schemas'.
        keys = schema_order_keys([os.path.join(args.schema_dir, x) for x in SCHEMAS])
        _, files = read_data(args.data)
        bad = [m for f in files for c in f['classes']
               for m in [check_child_order(keys, c.name, [x['name'] if k == 'child' else x['cls']
                                                          for k, x in c.items])] if m]
        if bad:
            fail('children out of the schemas\' order (the write order):\n  ' + '\n  '.join(bad))
        return
    if args.mode in ('dump', 'check'):
        if not os.path.isdir(args.schema_dir):
            fail('schemas not found in ' + args.schema_dir)
        text = '# Generated by tools/gen/dml.py dump from the ECMA-376 schemas; do not edit.\n' + \
            '\n'.join(schema_lines(args.schema_dir)) + '\n'
        if args.mode == 'dump':
            os.makedirs(os.path.dirname(SCHEMA_DATA), exist_ok=True)
            write_text(SCHEMA_DATA, text)
            return
        with open(SCHEMA_DATA, encoding='utf-8') as f:
            if f.read() != text:
                fail('%s differs from the schemas; run dml.py dump' % rel(SCHEMA_DATA))
        return
    data, transforms = read_schema_data()
    _, files = read_data(args.data)
    enums = schema_enums(data)
    by_st = {e.st: e for e in enums}
    data_rel = rel(args.data)
    outputs = {'dmlenums': gen_enums(enums, transforms)}
    for f in files:
        outputs[f['stem']] = gen_classes(f, by_st, data_rel)
    write_outputs(args.out, outputs)


if __name__ == '__main__':
    main()
