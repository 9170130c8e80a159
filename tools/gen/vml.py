#!/usr/bin/env python3
"""Generates the VML element classes and enumerations (namespace qmtZEQVML).

Reads tools/gen/vml.tsv (format in its header; the comment lines right above
a class line become the class's comment in the header). Enumeration values
come from the ECMA-376 schemas (--schema-dir, default tools/gen/data/ecma-376),
in the schema's order. Writes vmlenums.gen.h/.cpp and vmlelements.gen.h/.cpp.

Usage: vml.py [--data FILE] [--out DIR] [--schema-dir DIR]
"""

import argparse
import os
import xml.etree.ElementTree as ET

from genlib import (build_mode, dump_attr,
                    HERE, RELEASE_DECL, ROOT, SCHEMA_DIR, XSD_NS, attr_line, attr_table, banner, builder_bodies,
                    builder_decls, check_body, check_child_order, check_enumerator, schema_order_keys, write_body,
                    child_mode, child_table, class_head, constructor, data_lines, destructor, enum_functions,
                    enum_functions_decl, enum_templates, enum_type, enumerator, fail, field_decl, forward_decl,
                    list_class, namespace, owned_field, rel, release_children, take_call, values_array,
                    write_outputs)
from genlib import add_attribute_call, attr_written, read_bits, read_bits_decl, schema_rules  # the write side's

KINDS = {
    # kind: (C++ type, unset value, reader)
    'string': ('std::u16string', '{}', 'ReadText'),
    'bool': ('bool', 'false', 'ReadBool'),
    'lbool': ('bool', 'false', 'ReadLenientBool'),
    'int': ('int32_t', 'kUnsetInt', 'ReadInt'),
    'number': ('double', 'kUnsetNumber', 'ReadNumber'),
}

NAMESPACES = {'v': 'V', 'o': 'O', 'w10': 'W10'}

# Write side, by kind: (the condition under which a value x set through the
# API is written, given its initial value i; its text; the condition that x
# holds a value, for a kind without a neutral text). An attribute is written
# under its qualified name when it was read, whatever its value (FAttrsRead),
# or when its value differs from the value after construction; always where
# the schema requires it (genlib.attr_written). A setter's value is written
# always, through the getter named like the setter without "Set" (SetStrFrom:
# StrFrom()).
WRITE_KINDS = {
    'string': ('!{x}.empty()', '{x}', None),
    'bool': ('{x} != {i}', '{x} ? std::u16string_view(u"t") : std::u16string_view(u"f")', None),
    'lbool': ('{x} != {i}', '{x} ? std::u16string_view(u"t") : std::u16string_view(u"f")', None),
    'int': ('{x} != {i}', 'IntToXmlStr({x})', None),
    'number': ('!std::isnan({x})', 'FloatToXmlStr({x})', '!std::isnan({x})'),
    'enum': ('{x} != {i}', 'EnumValue({x})', '{x} != {u}'),
}


class Enum:
    def __init__(self, name, prefix, st, xsd, order=None):
        self.name, self.prefix, self.st, self.xsd = name, prefix, st, xsd
        self.values = []
        # order=: the schema's values in this order, each value[:Member] naming
        # its enumerator where it is not the prefix and the capitalised value.
        self.order = [o.split(':')[0] for o in order] if order else None
        self.names = dict(o.split(':') for o in order if ':' in o) if order else {}

    def member(self, value):
        return self.names.get(value) or enumerator(self.prefix, value)


class Cls:
    def __init__(self, name, opts):
        self.name = name
        self.base = None
        self.custom = 'custom' in opts
        self.with_list = 'list' in opts
        self.quiet = 'quiet' in opts
        self.release = 'release' in opts
        for o in opts:
            if o.startswith('base='):
                self.base = o[5:]
        self.attrs, self.children, self.extras = [], [], []
        self.read_bits = None  # the type of FAttrsRead (genlib.read_bits)
        self.comment = []  # the data file's comment lines right above the class line


def class_comments(path):
    """The comment lines right above each class line (no blank line between),
    by class name: the opening comment of the class in the header."""
    out, block = {}, []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('#'):
                block.append(line[1:].strip())
                continue
            t = line.split('\t')
            if t[0] == 'class' and len(t) > 1 and block:
                out[t[1]] = block
            block = []
    return out


def read_data(path):
    enums, classes = [], []
    cur = None
    comments = class_comments(path)
    for where, t in data_lines(path):
        k = t[0]
        if k == 'enum':
            if len(t) not in (5, 6) or (len(t) == 6 and not t[5].startswith('order=')):
                fail(where + ': enum needs name, prefix, schema type and schema file, then order= or nothing')
            enums.append(Enum(t[1], t[2], t[3], t[4], t[5][6:].split(',') if len(t) == 6 else None))
        elif k == 'class':
            cur = Cls(t[1], t[2:])
            cur.comment = comments.get(t[1], [])
            classes.append(cur)
        elif k == 'attr':
            cur.attrs.append(attr_line(t, where, KINDS, ('tf', 'setter', 'ignore')))
        elif k == 'child':
            ns = namespace(t[2], NAMESPACES, where)
            cur.children.append({'name': t[1], 'ns': ns, 'field': t[3], 'cls': t[4], 'mode': child_mode(t[5], where),
                                 'build': build_mode(t[6:], where)})
        elif k == 'extra':
            cur.extras.append(t[1])
        else:
            fail(where + ': unknown line kind ' + k)
    for c in classes:
        # VML's attributes are unqualified or of other vocabularies, and a base
        # class serves several schema types: no check of the names
        schema_rules(c.name, c.attrs, ['v', 'o', 'w10'])
        c.read_bits = read_bits(c.attrs)
    return enums, classes


def load_values(enums, schema_dir):
    for e in enums:
        path = os.path.join(schema_dir, e.xsd)
        if not os.path.exists(path):
            fail('%s: schema %s not found' % (e.name, path))
        for st in ET.parse(path).getroot().iter(XSD_NS + 'simpleType'):
            if st.get('name') == e.st:
                e.values = [x.get('value') for x in st.iter(XSD_NS + 'enumeration')]
                break
        if not e.values:
            fail('%s: no enumeration %s in %s' % (e.name, e.st, e.xsd))
        if e.order is not None:
            if sorted(e.order) != sorted(e.values):
                fail('%s: order= does not list the values of %s' % (e.name, e.st))
            e.values = e.order
        for v in e.values:
            check_enumerator(e.name, v, e.member(v))


# The ordinal of a value: the first schema value equal to the trimmed text.
READ_BY_TEXT = ('  std::u16string_view text = zeq::TrimBlanks(AText);\n'
                '  for (size_t i = 0; i < N; ++i)\n'
                '    if (zeq::SameTextAscii(AValues[i], text)) {\n'
                '      AValue = E(i);\n'
                '      return true;\n'
                '    }\n'
                '  return false;\n')


def gen_enums(enums, data_rel):
    names = [e.name for e in enums]
    h = [banner('vml.py', data_rel),
         '#pragma once\n\n#include <cstdint>\n#include <string_view>\n\nnamespace qmtZEQVML {\n\n']
    for e in enums:
        h.append('// %s (%s)\n' % (e.st, e.xsd))
        h.append(enum_type(e.name, [e.member(v) for v in e.values]) + '\n')
    h.append(enum_functions_decl(names))
    h.append('\n}  // namespace qmtZEQVML\n')

    c = [banner('vml.py', data_rel), '#include "schema/vml/vmlenums.gen.h"\n\n#include <array>\n\n'
         '#include "base/zeqcore.h"\n\nnamespace qmtZEQVML {\n\nnamespace {\n\n']
    for e in enums:
        c.append(values_array(e.name, e.values))
    c.append(enum_templates(READ_BY_TEXT))
    c.append(enum_functions(names))
    c.append('\n}  // namespace qmtZEQVML\n')
    return ''.join(h), ''.join(c)


def attr_type(a, enums):
    kind = a['kind']
    if kind == 'tf':
        kind = 'enum:TST_TrueFalse'
    if kind.startswith('enum:'):
        en = kind[5:]
        if en not in enums:
            fail('unknown enumeration ' + en)
        return en, '%s(kUnsetEnum)' % en, 'ReadEnumValue'
    return KINDS[kind]


def has_fields(c):
    return any(a['kind'] not in ('setter', 'ignore') for a in c.attrs)


def gen_classes(classes, enums, data_rel):
    by_name = {c.name: c for c in classes}
    h = [banner('vml.py', data_rel), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <memory>\n'
         '#include <string>\n#include <string_view>\n#include <vector>\n\n'
         '#include "schema/vml/vmlbase.h"\n#include "schema/vml/vmlenums.gen.h"\n\n'
         'class TCT_TextBox;\n\nnamespace qmtZEQVML {\n\n']
    for c in classes:
        h.append(forward_decl(c.name, c.with_list))
    h.append('\n')
    cpp = [banner('vml.py', data_rel), '#include "schema/vml/vmlelements.gen.h"\n\n'
           'namespace qmtZEQVML {\n\nusing TObj = qmtZEQCommon::TQMTBase;\nusing qmtZEQDOCX::TChildEntry;\n'
           'using qmtZEQDOCX::TNs;\n\nnamespace {\n\n']
    bodies = []
    listed = set()  # each list class follows its class, once
    for c in classes:
        base = c.base or None
        if base and base not in by_name:
            fail('%s: unknown base %s' % (c.name, base))
        for ch in c.children:
            if ch['cls'] not in by_name:
                fail('%s: unknown child class %s' % (c.name, ch['cls']))
        owns = bool(c.children) or c.release
        gen_handle = not c.custom and (not base or c.children)
        h.extend('// %s\n' % x if x else '//\n' for x in c.comment)
        h.append(class_head(c.name, base or 'qmtZEQDOCX::TQMTBase', owns))
        if gen_handle or c.custom:
            h.append('  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;\n')
        if c.custom and c.children:
            h.append('  // The generated dispatch of the children; null when none takes the tag.\n'
                     '  qmtZEQCommon::TQMTBase* HandleGenerated(TQmtReadXML& AReader);\n')
        h.append('  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;\n')
        h.append('  // Takes one attribute by its qualified name; Unknown when no field has it.\n')
        h.append('  TAttrResult TakeAttribute(std::u16string_view AName, std::u16string_view AValue);\n')
        for x in c.extras:
            h.append(' %s\n' % x if x in ('public:', 'protected:', 'private:') else '  %s\n' % x)
        witems = [('child', '%s:%s' % ({'V': 'v', 'O': 'o', 'W10': 'w10'}[ch['ns']], ch['name']), ch['field'],
                   ch['mode'], ch['cls']) for ch in c.children]
        h.append('  // Write side: the attributes of the class and its bases, counted / written.\n'
                 '  %s\n  void WriteAttributes(TQmtWriteXML& AWriter) override;\n'
                 % ('int CountAttributes() override;' if base else 'virtual int CountAttributes();'))
        if not base or c.custom or c.children:
            if c.custom:
                h.append('  int CheckAssigned() override;  // hand-written\n'
                         '  void Write(TQmtWriteXML& AWriter) override;  // hand-written\n')
                if c.children:
                    h.append('  // The generated parts of CheckAssigned and Write: the children.\n'
                             '  int CheckGenerated();\n  void WriteGenerated(TQmtWriteXML& AWriter);\n')
            else:
                h.append('  int CheckAssigned() override;\n  void Write(TQmtWriteXML& AWriter) override;\n')
        h.append(builder_decls(witems, by_name, {x['field']: x['build'] for x in c.children}))
        h.append(dump_decls(c))
        if has_fields(c) or c.children:
            h.append('\n')
        for a in c.attrs:
            if a['kind'] in ('setter', 'ignore'):
                continue
            typ, unset, _ = attr_type(a, enums)
            h.append(field_decl(typ, a['field'], a['init'] or unset))
        h.append(read_bits_decl(c.read_bits))
        for ch in c.children:
            h.append(owned_field(ch['cls'], ch['field'], ch['mode'] == 'list'))
        if owns:
            h.append(RELEASE_DECL)
            if c.release:
                h.append('  // The hand-written owned fields (vmlshapes.cpp).\n'
                         '  void ReleaseExtra(qmtZEQDOCX::TOwnedObjects& AOut);\n')
        h.append('};\n\n')
        if c.with_list and c.name not in listed:
            listed.add(c.name)
            h.append(list_class(c.name))

        # tables
        if c.children:
            cpp.append(child_table(c.name, c.children,
                                   lambda ch: '[](%s& o) -> TObj* { return %s; }' % (c.name, take_call(ch))))
        if c.attrs:
            cpp.append(attr_table('TVmlAttr', c.name, c.attrs, lambda a: attr_take(a, enums)))

        b = []
        b.append(constructor(c.name, ['%s(AOwner)' % base if base
                                      else 'qmtZEQDOCX::TQMTBase(AOwner, %d, %d)' % (len(c.children), len(c.attrs))]))
        if owns:
            b.append(destructor(c.name))
        if gen_handle:
            b.append('qmtZEQCommon::TQMTBase* %s::HandleElement(TQmtReadXML& AReader) {\n' % c.name)
            if c.children:
                b.append('  if (TObj* r = qmtZEQDOCX::DispatchChild(*this, AReader, k%sChildren))\n'
                         '    return qmtZEQDOCX::MarkRead(r, this);\n' % c.name)
            b.append('  return qmtZEQDOCX::UnknownElement(FOwner, AReader);\n}\n\n')
        if c.custom and c.children:
            b.append('qmtZEQCommon::TQMTBase* %s::HandleGenerated(TQmtReadXML& AReader) {\n'
                     '  return qmtZEQDOCX::DispatchChild(*this, AReader, k%sChildren);\n}\n\n' % (c.name, c.name))
        b.append('TAttrResult %s::TakeAttribute(std::u16string_view AName, std::u16string_view AValue) {\n' % c.name)
        if c.attrs:
            b.append('  TAttrResult r = FindAttribute(*this, AName, AValue, k%sAttributes);\n' % c.name)
            if base:
                b.append('  if (r == TAttrResult::Unknown) r = %s::TakeAttribute(AName, AValue);\n' % base)
            b.append('  return r;\n}\n\n')
        elif base:
            b.append('  return %s::TakeAttribute(AName, AValue);\n}\n\n' % base)
        else:
            b.append('  (void)AName;\n  (void)AValue;\n  return TAttrResult::Unknown;\n}\n\n')
        b.append('void %s::AssignAttributes(TQmtXMLAttributeList& AAttributes) {\n'
                 '  for (int i = 0; i < AAttributes.Count(); ++i)\n'
                 '    KeepUntaken(*this, AAttributes.GetAttributes(i), AAttributes.GetValues(i),\n'
                 '                    TakeAttribute(AAttributes.GetAttributes(i), AAttributes.GetValues(i)), %s);\n'
                 '  FAssigneds.Include(xaAttributes);\n}\n\n' % (c.name, 'true' if c.quiet else 'false'))
        b.append(write_side(c, base, enums, witems))
        b.append(builder_bodies(c.name, witems, {x['field']: x['build'] for x in c.children}))
        b.append(dump_bodies(c, base, enums))
        if owns:
            first = '  %s::ReleaseChildren(AOut);\n' % base if base and owns_chain(by_name, base) else ''
            b.append(release_children(c.name, [(ch['field'], ch['mode'] == 'list') for ch in c.children], first,
                                      '  ReleaseExtra(AOut);\n' if c.release else ''))
        bodies.append(''.join(b))
    h.append('}  // namespace qmtZEQVML\n')
    cpp.append('}  // namespace\n\n')
    cpp.extend(bodies)
    cpp.append('}  // namespace qmtZEQVML\n')
    return ''.join(h), ''.join(cpp)


def write_attrs(c, enums):
    out = []
    for a in c.attrs:
        if a['kind'] == 'ignore':
            continue
        if a['kind'] == 'setter':
            getter = a['field'][3:] if a['field'].startswith('Set') else a['field']
            out.append({'wname': a['name'], 'always': True, 'set': 'true', 'fmt': '%s()' % getter})
            continue
        _, unset, _ = attr_type(a, enums)
        kind = 'enum' if a['kind'] == 'tf' or a['kind'].startswith('enum:') else a['kind']
        cond, fmt, has_value = WRITE_KINDS[kind]
        x = a['field']
        init = a['init'] or unset
        zero = fmt.format(x='%s == %s ? 0 : %s' % (x, unset, x)) if kind == 'int' and init == unset else None
        out.append(attr_written(a, cond.format(x=x, i=init), fmt.format(x=x),
                                has_value and has_value.format(x=x, u=unset), zero))
    return out


def write_side(c, base, enums, witems):
    wattrs = write_attrs(c, enums)
    b = ['int %s::CountAttributes() {\n  int a = %s;\n' % (c.name, '%s::CountAttributes()' % base if base else '0')]
    for a in wattrs:
        b.append('  ++a;\n' if a['always'] else '  if (%s) ++a;\n' % a['set'])
    b.append('  return a;\n}\n\n')
    b.append('void %s::WriteAttributes(TQmtWriteXML& AWriter) {\n' % c.name)
    if base:
        b.append('  %s::WriteAttributes(AWriter);\n' % base)
    for a in wattrs:
        add = add_attribute_call(a['wname'], a['fmt'])
        b.append('  %s\n' % add if a['always'] else '  if (%s) %s\n' % (a['set'], add))
    if not base and not wattrs:
        b.append('  (void)AWriter;\n')
    b.append('}\n\n')
    if c.custom and c.children:
        b.append(check_body(c.name, [], witems, None, 'CheckGenerated'))
        b.append(write_body(c.name, witems, None, 'WriteGenerated'))
    elif (not base or c.children) and not c.custom:
        body = check_body(c.name, [], witems, None)
        b.append(body.replace('  (void)a;\n', '  a = CountAttributes();\n'))
        b.append(write_body(c.name, witems, None))
    return ''.join(b)


# kind: (TQmtDump member, the condition under which a value x is dumped, given its initial value i)
DUMP_KINDS = {
    'string': ('Attr', '!{x}.empty()'),
    'bool': ('Attr', '{x} != {i}'),
    'lbool': ('Attr', '{x} != {i}'),
    'int': ('Attr', '{x} != {i}'),
    'number': ('AttrFloat', '!std::isnan({x})'),
    'enum': ('AttrEnum:EnumValue', '{x} != {i}'),
}


def dump_decls(c):
    """Dump, and the two halves a derived class runs after its base's: the
    attributes (all on the element's line), then the children; a class that
    owns hand-written fields (release) dumps them after its children (DumpExtra)."""
    h = ('  // The canonical dump of what reading filled (qmtzeqdump.h): the class, the\n'
         '  // attributes of the class and its bases, then their children.\n'
         '  void Dump(TQmtDump& ADump) const override;\n'
         '  void DumpAttributes(TQmtDump& ADump) const;\n  void DumpChildren(TQmtDump& ADump) const;\n')
    if c.release:
        h += '  // The hand-written owned fields (vmlshapes.cpp).\n  void DumpExtra(TQmtDump& ADump) const;\n'
    return h


def dump_bodies(c, base, enums):
    b = ['void %s::Dump(TQmtDump& ADump) const {\n  ADump.Class("%s");\n  DumpAttributes(ADump);\n'
         '  DumpChildren(ADump);\n}\n\n' % (c.name, c.name)]
    b.append('void %s::DumpAttributes(TQmtDump& ADump) const {\n' % c.name)
    if base:
        b.append('  %s::DumpAttributes(ADump);\n' % base)
    n = 0
    for a in c.attrs:
        if a['kind'] == 'ignore':
            continue
        n += 1
        if a['kind'] == 'setter':
            getter = a['field'][3:] if a['field'].startswith('Set') else a['field']
            b.append('  ADump.Attr("%s", %s());\n' % (a['name'], getter))
            continue
        _, unset, _ = attr_type(a, enums)
        kind = 'enum' if a['kind'] == 'tf' or a['kind'].startswith('enum:') else a['kind']
        how, cond = DUMP_KINDS[kind]
        x = a['field']
        d = dump_attr(a['name'], x if kind not in ('bool', 'lbool') else 'int64_t(%s)' % x, how,
                      cond.format(x=x, i=a['init'] or unset))
        b.append('  if (%s) ADump.%s("%s", %s);\n' % (d['set'], d['call'], d['name'], d['value']))
    if not base and not n:
        b.append('  (void)ADump;\n')
    b.append('}\n\nvoid %s::DumpChildren(TQmtDump& ADump) const {\n' % c.name)
    if base:
        b.append('  %s::DumpChildren(ADump);\n' % base)
    for ch in c.children:
        name = '%s:%s' % ({'V': 'v', 'O': 'o', 'W10': 'w10'}[ch['ns']], ch['name'])
        b.append('  ADump.%s("%s", %s.get());\n' % ('List' if ch['mode'] == 'list' else 'Child', name, ch['field']))
    if c.release:
        b.append('  DumpExtra(ADump);\n')
    if not base and not c.children and not c.release:
        b.append('  (void)ADump;\n')
    b.append('}\n\n')
    return ''.join(b)


def attr_take(a, enums):
    if a['kind'] == 'ignore':
        return None
    if a['kind'] == 'setter':
        return 'o.%s(v);\n       return true;' % a['field']
    typ, _, reader = attr_type(a, enums)
    if typ == 'std::u16string':
        return 'return o.KeepText(o.%s, v);' % a['field']  # its bytes count against the load's budget
    return 'return %s(v, o.%s);' % (reader, a['field'])


def owns_chain(by_name, name):
    c = by_name.get(name)
    while c:
        if c.children or c.release:
            return True
        c = by_name.get(c.base) if c.base else None
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', default=os.path.join(HERE, 'vml.tsv'))
    ap.add_argument('--out', default=os.path.join(ROOT, 'engine', 'schema', 'vml'))
    ap.add_argument('--schema-dir', default=SCHEMA_DIR)
    ap.add_argument('--check-order', action='store_true',
                    help='only check the order of each class\'s children against the schemas')
    args = ap.parse_args()
    enums, classes = read_data(args.data)
    if args.check_order:
        keys = schema_order_keys([os.path.join(args.schema_dir, x) for x in
                                  ('vml-main.xsd', 'vml-officeDrawing.xsd', 'vml-wordprocessingDrawing.xsd')])
        bad = [m for c in classes for m in [check_child_order(keys, c.name, [x['name'] for x in c.children])] if m]
        if bad:
            fail('children out of the schemas\' order (the write order):\n  ' + '\n  '.join(bad))
        return
    load_values(enums, args.schema_dir)
    names = {e.name for e in enums}
    data_rel = rel(args.data)
    write_outputs(args.out, {'vmlenums': gen_enums(enums, data_rel),
                             'vmlelements': gen_classes(classes, names, data_rel)})


if __name__ == '__main__':
    main()
