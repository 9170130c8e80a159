#!/usr/bin/env python3
"""Generates the WordprocessingML element classes and enumerations.

Reads the data files tools/gen/wml.tsv and tools/gen/wml_*.tsv (tab-separated,
'#' starts a comment line). Classes and enumerations of all files see one
another; each file line gives its own output pair <stem>.gen.h/.cpp, and a
class of another file is forward-declared in the header and its header
included by the source, so files may refer to each other in a cycle. The
enumerations of all files go into the one file named by the enums line.

  enums   <stem>                                  file of the enumerations
  enum    <TST_X> <prefix> <ST_X> list <-|decl=header> <value>...
  schemadiff <TST_X> [+value|-value]...           the recorded differences from the
                                                  schema's <ST_X>: +only here, -only there
  displayname <TST_X> <value> <name>             the display name of a decl= enumeration's
                                                  value, where it is not the enumerator
                                                  without its prefix
  file    <stem> [uses=<stem>,...]                file of the classes below
  declare <class>                                 forward-declared in the file's header
  class   <TCT_X|TEG_X> <ct|eg> [list|listname=<name>] [quietattrs]
                                                  eg: unknown tags give null; list: its
                                                  list class <class>QmtList is made,
                                                  listname= names it otherwise;
                                                  quietattrs: unknown attributes are
                                                  dropped without a report
  attr    <xml name> <field> <kind> [initial value] [always] [digits=<n>]
  part    <field> <class>                         owned object, never current
  child   <xml name> <field> <class> <once|list> [namespace] [hook=<member>] [write=<member>]
          [build=new|existing|choice]
                                                  write=: the child is written by that
                                                  member (void Member(TQmtWriteXML&));
                                                  build=: how Create_<field> answers
                                                  (genlib.build_mode; new by default)
  group   <field> <class> [hook=<member>] [lazy] [made=<member>]
                                                  lazy: made when a tag needs it, not with
                                                  the object; made= runs on the new group
  groups  <field> <class>                         a new group object per tag it takes
  text    <field>                                 keeps the element's text content
  extra   <declaration>                           hand-written member, defined beside
  init    <statement>                             runs at the end of the constructor
  clear   <statement>                             runs at the end of Clear
  custom                                          HandleElement is hand-written; the
                                                  generated dispatch is HandleGenerated
  writecustom                                     Write is hand-written; the generated
                                                  one is WriteGenerated (the children,
                                                  without the text)
  checkcustom                                     CheckAssigned is hand-written; the
                                                  generated one is CheckGenerated
  dumpextra                                       Dump also calls DumpExtra (hand-written:
                                                  what hand-written reading keeps)
  preserve                                        the text is written with
                                                  xml:space="preserve" when it begins or
                                                  ends with a blank
  listextra <declaration>                         hand-written member of the list class
  eachchild                                       EachChild is generated: every child with the
                                                  name it is written under, in data order,
                                                  then those of the groups (for hand-written
                                                  writers that walk the children in another
                                                  order; the groups must have it too)
  external <TCT_X> <header> [list]                a hand-written class the data refers to;
                                                  a class of the same name in a data file
                                                  takes its place

A hook member takes the object a child or group gave and returns the result
(qmtZEQCommon::TQMTBase* Hook(qmtZEQCommon::TQMTBase*)): it records or adjusts
the new object. The generator declares every hook the data names (hook= is the
one place), and every made= member (void Made(TEG_X&)); only their definitions
are hand-written.

Attribute kinds: string, int, hex, date, hexcolor, lang, onoff, enum:<TST_X>, and
ignore (field "-": the attribute is taken without a field and without a report),
keep (field "-": taken without a field and written back as read). A value that
does not convert is written back as read too.
An attribute field "FColor.FVal" writes into a part object. An attribute is
read by its local name; its name is written with the prefix "w" unless the data
gives one ("r:id", "w14:paraId"). It is written when it was read (whatever its
value, FAttrsRead), when its value differs from the value after construction
(set through the API), and always where the schema type CT_X of the class
requires it or the line says always (after the initial value; an unset number
is then written as 0, an enumeration or union whenever it holds a value):
genlib.schema_rules, which also fails on a w: name the schema type does not
declare. A hexadecimal number is written at its schema type's length
(digits=<n> where the schema does not know it). Children, groups and group
lists are written in the order of their lines (the schema's order, which
check.sh checks against the schema).

An enumeration with decl=<header> belongs to another layer (the border styles
of base/zeqborderstyle.h): its enumerators go to <header stem>.gen.h beside
that header, which includes them.

Usage: wml.py [--data FILE]... [--base FILE]... [--out DIR] [--schema XSD]
Defaults: tools/gen/wml.tsv and tools/gen/wml_*.tsv, engine/schema/wml.
--base files are read for their classes and enumerations only (no output). The
enumerations are compared with the ECMA-376 schema's simple types (the lists
here follow the edition Word's documents use; the schema may be later): a
difference not recorded by a schemadiff line, or a recorded one that no longer
holds, fails the run.
"""

import argparse
import os
import re
import xml.etree.ElementTree as ET

from genlib import (build_mode, dump_attr, dump_body, dump_decls,
                    HERE, LIST_NAMES, RELEASE_DECL, ROOT, SCHEMA_DIR, UNKNOWN_ELEMENT, XSD_NS, assign_attributes, attr_line,
                    builder_bodies, builder_decls, check_body, check_child_order, schema_order_keys, split_qualified,
                    write_attributes_body, write_body, write_decls, write_name, attr_written, read_bits, read_bits_decl,
                    read_bits_reset, schema_rules,
                    attr_table, banner, check_case, check_enumerator, check_list_class, child_mode, child_table,
                    class_head, constructor, data_lines, destructor, dispatch_head, dispatch_tail, enum_functions,
                    enum_functions_decl, enum_info_decl, enum_info_table, enum_templates, enum_type, enumerator,
                    fail, field_decl, field_reset, forward_decl, free_field, list_class, member_line, namespace,
                    owned_field, read_by_index, rel, release_children, table_members, take_call, text_array,
                    values_array, write_outputs, write_text)

# kind: (the condition under which a value x set through the API is written,
# given its initial value i; its text, a hexadecimal number with d digits;
# the condition that x holds a value, for a kind without a neutral text)
WRITE_KINDS = {
    'string': ('!{x}.empty()', '{x}', None),
    'int': ('{x} != {i}', 'IntToXmlStr({x})', None),
    'hex': ('{x} != {i}', 'IntToXmlHexDigits({x}, {d})', None),
    'date': ('{x} != {i}', 'DateTimeToXmlStr({x})', None),
    'hexcolor': ('{x}.nVal >= 0', 'FormatHexColor({x})', '{x}.nVal >= 0'),
    'lang': ('{x}.nVal >= 0', 'FormatLang({x})', '{x}.nVal >= 0'),
    'enum': ('{x} != {i}', 'qmtZEQDOCX::EnumValue({x})', '{x} != {u}'),
}
# The unset value of a number, written as 0 where the attribute is always written.
UNSET_NUMBERS = {'int': 'qmtZEQDOCX::kUnsetInt', 'hex': 'qmtZEQDOCX::kUnsetHex'}

KINDS = {
    'string': ('!{x}.empty()', '{x}'),
    'int': ('{x} != {i}', 'IntToXmlStr({x})'),
    'hex': ('{x} != {i}', 'IntToXmlHex({x})'),
    'date': ('{x} != {i}', 'DateTimeToXmlStr({x})'),
    'hexcolor': ('{x}.nVal >= 0', 'FormatHexColor({x})'),
    'lang': ('{x}.nVal >= 0', 'FormatLang({x})'),
    'enum': ('{x} != {i}', 'qmtZEQDOCX::EnumValue({x})'),
}

KINDS = {
    # kind: (C++ type, unset value, reader)
    'string': ('std::u16string', '{}', 'qmtZEQDOCX::ReadString'),
    'int': ('int32_t', 'qmtZEQDOCX::kUnsetInt', 'qmtZEQDOCX::ReadDecimal'),
    'hex': ('int32_t', 'qmtZEQDOCX::kUnsetHex', 'qmtZEQDOCX::ReadHex'),
    'date': ('zeq::TDateTime', '0', 'qmtZEQDOCX::ReadDate'),
    'hexcolor': ('TST_HexColor', '{}', 'ReadHexColor'),
    'lang': ('TST_Lang', '{}', 'ReadLang'),
}

NAMESPACES = {'w': 'W', 'mc': 'MC', 'r': 'R', 'm': 'M', 'wp': 'WP', 'a': 'A',
              'pic': 'Pic', 'v': 'V', 'o': 'O', 'w10': 'W10', 'w14': 'W14'}


class Enum:
    def __init__(self, name, prefix, st, source, decl, values):
        self.name, self.prefix, self.st = name, prefix, st
        self.source, self.decl, self.values = source, decl, values
        self.width = 8 if decl else 16

    def member(self, value):
        return enumerator(self.prefix, value)

    def unset(self):
        return '%s(%s)' % (self.name, 'qmtZEQDOCX::kUnsetEnum8' if self.width == 8 else 'qmtZEQDOCX::kUnsetEnum')


class Cls:
    def __init__(self, name, kind, with_list, stem):
        self.name, self.kind, self.with_list, self.stem = name, kind, with_list, stem
        self.attrs, self.parts, self.children, self.groups, self.extras = [], [], [], [], []
        self.text = None
        self.grouplists = []
        self.inits, self.clears, self.listextras = [], [], []
        self.read_bits = None  # the type of FAttrsRead (genlib.read_bits)
        self.custom = False
        self.quiet_attrs = False
        self.header = None  # hand-written classes: the header that declares them
        self.items = []  # ('child' | 'group' | 'groups', line) in data order: the write order
        self.write_custom = self.check_custom = self.preserve = False
        self.dump_extra = False
        self.each_child = False

    def owns(self):
        return bool(self.children or self.groups or self.grouplists)


# Recorded differences from the schema, by enumeration: (where, sorted +/- values).
SCHEMA_DIFFS = {}

# Display names given by displayname lines, by (enumeration, value).
DISPLAY_NAMES = {}


def read_data(path):
    enums, classes, files, order = {}, {}, [], []
    diffs = SCHEMA_DIFFS
    enum_stem = None
    cur_file = None
    cur = None
    for where, t in data_lines(path):
        k = t[0]
        if k == 'enums':
            enum_stem = t[1]
        elif k == 'enum':
            if len(t) < 7:
                fail(where + ': enum needs a value')
            decl = t[5][5:] if t[5].startswith('decl=') else None
            if t[1] in enums:
                fail(where + ': enum %s twice' % t[1])
            enums[t[1]] = Enum(t[1], t[2], t[3], t[4], decl, t[6:])
            enums[t[1]].source_path = path
            order.append(t[1])
        elif k == 'schemadiff':
            diffs[t[1]] = (where, sorted(x for x in t[2:] if x))
        elif k == 'displayname':
            DISPLAY_NAMES[(t[1], t[2])] = t[3]
        elif k == 'file':
            uses = []
            for opt in t[2:]:
                if opt.startswith('uses='):
                    uses = [u for u in opt[5:].split(',') if u]
            cur_file = {'stem': t[1], 'uses': uses, 'classes': [], 'data': path, 'declare': []}
            files.append(cur_file)
        elif k == 'class':
            if cur_file is None:
                fail(where + ': class before file')
            if t[1] in classes:
                fail(where + ': class %s twice' % t[1])
            if t[2] not in ('ct', 'eg'):
                fail(where + ': class kind must be ct or eg')
            names = [o[9:] for o in t[3:] if o.startswith('listname=')]
            if names:
                LIST_NAMES[t[1]] = names[0]
            cur = Cls(t[1], t[2], 'list' in t[3:] or bool(names), cur_file['stem'])
            cur.quiet_attrs = 'quietattrs' in t[3:]
            classes[t[1]] = cur
            cur_file['classes'].append(cur)
        elif k == 'attr':
            cur.attrs.append(keep_attr(split_qualified(attr_line(t, where, KINDS, ('onoff', 'ignore', 'keep')), 'w')))
        elif k == 'part':
            cur.parts.append({'field': t[1], 'cls': t[2]})
        elif k == 'child':
            mode = child_mode(t[4], where)
            ns = namespace(t[5] if len(t) > 5 and t[5] else 'w', NAMESPACES, where)
            opts = [o for o in t[6:] if not o.startswith(('write=', 'build='))]
            writer = [o[6:] for o in t[6:] if o.startswith('write=')]
            cur.children.append({'name': t[1], 'field': t[2], 'cls': t[3], 'mode': mode, 'ns': ns,
                                 'prefix': t[5] if len(t) > 5 and t[5] else 'w', 'hook': hook_of(opts, where),
                                 'writer': writer[0] if writer else None, 'build': build_mode(t[6:], where)})
            cur.items.append(('child', cur.children[-1]))
        elif k == 'group':
            opts = [o for o in t[3:] if o]
            lazy = 'lazy' in opts
            made = [o[5:] for o in opts if o.startswith('made=')]
            if made and not lazy:
                fail(where + ': made= needs lazy')
            rest = [o for o in opts if o != 'lazy' and not o.startswith('made=')]
            cur.groups.append({'field': t[1], 'cls': t[2], 'hook': hook_of(rest, where), 'lazy': lazy,
                               'made': made[0] if made else None})
            cur.items.append(('group', cur.groups[-1]))
        elif k == 'groups':
            cur.grouplists.append({'field': t[1], 'cls': t[2]})
            cur.items.append(('groups', cur.grouplists[-1]))
        elif k == 'writecustom':
            cur.write_custom = True
        elif k == 'checkcustom':
            cur.check_custom = True
        elif k == 'preserve':
            cur.preserve = True
        elif k == 'dumpextra':
            cur.dump_extra = True
        elif k == 'eachchild':
            cur.each_child = True
        elif k == 'text':
            cur.text = t[1]
        elif member_line(cur, k, t):
            pass
        elif k == 'clear':
            cur.clears.append(t[1])
        elif k == 'declare':
            cur_file['declare'].append(t[1])
        elif k == 'external':
            if t[1] in classes:
                fail(where + ': class %s twice' % t[1])
            x = Cls(t[1], 'ct', 'list' in t[3:], None)
            x.header = t[2]
            classes[t[1]] = x
        elif k == 'listextra':
            cur.listextras.append(t[1])
        else:
            fail(where + ': unknown line kind ' + k)
    return enum_stem, [enums[n] for n in order], classes, files


def hook_of(opts, where):
    for o in opts:
        if o.startswith('hook='):
            return o[5:]
        if o:
            fail(where + ': unknown option ' + o)
    return None


def schema_enums(xsd):
    if not os.path.exists(xsd):
        fail('schema %s not found' % xsd)
    out = {}
    for st in ET.parse(xsd).getroot().iter(XSD_NS + 'simpleType'):
        name = st.get('name')
        vals = [e.get('value') for e in st.iter(XSD_NS + 'enumeration')]
        if name and vals:
            out[name] = vals
    return out


def check_enums(enums, schema):
    members = {}
    for e in enums:
        for v in e.values:
            m = e.member(v)
            check_enumerator(e.name, v, m)
            if m in members:
                fail('%s: member %s also in %s' % (e.name, m, members[m]))
            members[m] = e.name
        check_case(e.name, e.values)
        where, recorded = SCHEMA_DIFFS.get(e.name, (None, []))
        if e.st not in schema:
            if where:
                fail('%s: schemadiff for %s, which the schema does not define' % (where, e.st))
            continue
        sv = schema[e.st]
        found = sorted(['+' + v for v in e.values if v not in sv] + ['-' + v for v in sv if v not in e.values])
        if found != recorded:
            fail('%s differs from %s by %s; recorded: %s (add or fix its schemadiff line)'
                 % (e.name, e.st, ' '.join(found) or 'nothing', ' '.join(recorded) or 'nothing'))
    for name, (where, _) in SCHEMA_DIFFS.items():
        if name not in {e.name for e in enums}:
            fail('%s: schemadiff for unknown enumeration %s' % (where, name))


# ---- enumerations -----------------------------------------------------------------

def gen_decl_enum(e, data_rel):
    """The header of an enumeration that another layer declares (decl=<header>):
    <header stem>.gen.h with the enumerators, their count, schema values and display names."""
    n = len(e.values)
    h = [banner('wml.py', data_rel),
         '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <string_view>\n\n']
    h.append(enum_type(e.name, [e.member(v) for v in e.values], e.width))
    h.append('\ninline constexpr int %sCount = %d;\n\n' % (e.name, n))
    for title, name, vals in (('schema values', 'Values', e.values),
                              ('display names (the enumerator without its prefix)', 'DisplayNames',
                               [DISPLAY_NAMES.get((e.name, v), e.member(v)[len(e.prefix):]) for v in e.values])):
        h.append('// The %s by ordinal.\n' % title)
        h.append(text_array('inline constexpr ', 'k%s%s' % (e.name, name), vals) + '\n')
    return ''.join(h).rstrip('\n') + '\n'


def gen_enums(stem, enums, data_rel):
    names = [e.name for e in enums]
    h = [banner('wml.py', data_rel), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <span>\n'
         '#include <string_view>\n\n']
    for d in sorted(set(e.decl for e in enums if e.decl)):
        h.append('#include "%s"\n' % d)
    h.append('\n')
    for e in enums:
        if e.decl:
            h.append('// %s is declared in %s.\n' % (e.name, e.decl))
            continue
        h.append(enum_type(e.name, [e.member(v) for v in e.values]))
    h.append('\nnamespace qmtZEQDOCX {\n\n')
    h.append(enum_info_decl('// One enumeration: its name, enumerator prefix and schema values by ordinal.\n',
                            '// In registration order.\n', len(enums)))
    h.append(enum_functions_decl(names))
    h.append('\n}  // namespace qmtZEQDOCX\n')

    c = [banner('wml.py', data_rel), '#include "%s.gen.h"\n\n#include "schema/wml/qmtzeqdocx.h"\n'
         '#include "xml/qmtzeqcommon.h"\n\nnamespace qmtZEQDOCX {\n\nnamespace {\n\n' % stem]
    for e in enums:
        if e.decl:
            c.append('// k%sValues comes with %s.\n' % (e.name, e.decl))
            continue
        c.append(values_array(e.name, e.values))
    c.append(enum_templates(read_by_index()))
    c.append(enum_info_table([(e.name, e.prefix) for e in enums]))
    c.append(enum_functions(names))
    c.append('\nvoid RegisterEnumNames() {\n'
             '  static const bool registered = [] {\n'
             '    zeq::TSharedEnumNames& names = zeq::SharedEnumNames();\n'
             '    std::u16string name;\n'
             '    for (const TEnumInfo& e : kEnumInfos)\n'
             '      for (size_t i = 0; i < e.Values.size(); ++i) {\n'
             '        name.assign(e.Prefix);\n'
             '        name += e.Values[i];\n'
             '        name[e.Prefix.size()] = zeq::AsciiUpper(name[e.Prefix.size()]);\n'
             '        names.Add(name, int32_t(i));\n'
             '      }\n'
             '    return true;\n'
             '  }();\n'
             '  (void)registered;\n'
             '}\n\n}  // namespace qmtZEQDOCX\n')
    return ''.join(h), ''.join(c)


# ---- classes ---------------------------------------------------------------------

def attr_info(a, enums, classes, cls):
    kind = a['kind']
    if kind == 'onoff':
        kind = 'enum:TST_OnOff'
    if kind.startswith('enum:'):
        en = kind[5:]
        if en not in enums:
            fail('%s.%s: unknown enumeration %s' % (cls.name, a['field'], en))
        e = enums[en]
        return e.name, e.unset(), 'qmtZEQDOCX::ReadEnum'
    return KINDS[kind]


def gen_classes(f, enums, classes, enum_stem, data_rel, engine_prefix):
    stem = f['stem']
    own = f['classes']
    h = [banner('wml.py', data_rel), '#pragma once\n\n#include <array>\n#include <cstdint>\n#include <memory>\n'
         '#include <string>\n\n#include "schema/wml/qmtzeqdocx.h"\n#include "schema/wml/%s.gen.h"\n' % enum_stem]
    for u in f['uses']:
        h.append('#include "%s%s.gen.h"\n' % (engine_prefix.get(u, ''), u))
    h.append('\n')
    # classes of other files: declared here, their headers included by the source
    foreign, foreign_lists, foreign_stems = set(), set(), set()
    for c in own:
        refs = [(x['cls'], x['mode'] == 'list') for x in c.children]
        refs += [(x['cls'], False) for x in c.groups + c.parts]
        refs += [(x['cls'], True) for x in c.grouplists]
        for name, is_list in refs:
            other = classes.get(name)
            if other is None or other.stem == stem:
                continue
            foreign_stems.add(other.header or other.stem)
            if other.stem in f['uses']:
                continue
            foreign.add(name)
            if is_list:
                foreign_lists.add(name)
    foreign.update(f['declare'])
    if foreign:
        for name in sorted(foreign):
            h.append(forward_decl(name, name in foreign_lists))
        h.append('\n')
    for c in own:
        h.append(forward_decl(c.name, c.with_list))
    h.append('\n')
    cpp = [banner('wml.py', data_rel), '#include "%s.gen.h"\n\n' % stem]
    extra_inc = sorted(u for u in foreign_stems if u not in f['uses'])
    for u in extra_inc:
        if u.endswith('.h'):
            cpp.append('#include "%s"\n' % u)
        else:
            cpp.append('#include "%s%s.gen.h"\n' % (engine_prefix.get(u, ''), u))
    if extra_inc:
        cpp.append('\n')
    cpp += [
           'using qmtZEQCommon::TQMTBase;\nusing qmtZEQDOCX::TAttrEntry;\nusing qmtZEQDOCX::TChildEntry;\n'
           'using qmtZEQDOCX::TNs;\n\nnamespace {\n\n']
    bodies = []
    for c in own:
        for ch in c.children:
            if ch['cls'] not in classes:
                fail('%s: unknown child class %s' % (c.name, ch['cls']))
            if ch['mode'] == 'list':
                check_list_class(c.name, ch['cls'], classes)
        for g in c.groups + c.parts + c.grouplists:
            if g['cls'] not in classes:
                fail('%s: unknown class %s' % (c.name, g['cls']))
        for g in c.grouplists:
            check_list_class(c.name, g['cls'], classes)
        ecount = len(c.children) + len(c.groups) + len(c.grouplists)
        acount = len(c.attrs)
        h.append(class_head(c.name, 'qmtZEQDOCX::TQMTBase', c.owns() or c.parts))
        h.append(table_members(c.custom, c.text))
        wattrs = write_attrs(c, enums, classes)
        witems = write_items(c)
        h.append(write_decls(wattrs, c.write_custom, c.check_custom))
        h.append(builder_decls(witems, classes, build_modes(c)))
        h.append(dump_decls(c.dump_extra))
        if c.each_child:
            h.append(EACH_CHILD_DECL)
        for x in c.children:
            if x['writer']:
                h.append('  // Writes the child %s (written by hand beside).\n  void %s(TQmtWriteXML& AWriter);\n'
                         % (x['name'], x['writer']))
        hooks = []
        for x in c.children + c.groups:
            if x['hook'] and x['hook'] not in hooks:
                hooks.append(x['hook'])
        if hooks:
            h.append('  // Called by the generated dispatch with each object a child or group gave;\n'
                     '  // records or adjusts it and returns the result (written by hand beside).\n')
        for k in hooks:
            if any(re.search(r'\b%s\s*\(' % k, x) for x in c.extras):
                fail('%s: hook %s is declared by the generator; drop its extra line' % (c.name, k))
            h.append('  qmtZEQCommon::TQMTBase* %s(qmtZEQCommon::TQMTBase* AObject);\n' % k)
        for g in c.groups:
            if g['made']:
                if any(re.search(r'\b%s\s*\(' % g['made'], x) for x in c.extras):
                    fail('%s: %s is declared by the generator; drop its extra line' % (c.name, g['made']))
                h.append('  // Called with the lazy group %s when it is made (written by hand beside).\n'
                         '  void %s(%s& AGroup);\n' % (g['field'], g['made'], g['cls']))
        for x in c.extras:
            h.append('  %s\n' % x)
        h.append('\n')
        for typ, field, init in value_fields(c, enums, classes):
            h.append(field_decl(typ, field, init))
        h.append(read_bits_decl(c.read_bits))
        if c.text:
            h.append('  std::u16string %s;  // the text content\n' % c.text)
        for p in c.parts:
            h.append(owned_field(p['cls'], p['field'], False, '  // created with the object'))
        for ch in c.children:
            h.append(owned_field(ch['cls'], ch['field'], ch['mode'] == 'list'))
        for g in c.groups:
            h.append(owned_field(g['cls'], g['field'], False, '  // null until a tag needs it' if g['lazy']
                                 else '  // created with the object'))
        for g in c.grouplists:
            h.append(owned_field(g['cls'], g['field'], True, '  // one group object per tag taken'))
        if c.owns():
            h.append(RELEASE_DECL)
        h.append('};\n\n')

        # tables
        if c.children:
            cpp.append(child_table(c.name, c.children, lambda ch: child_factory(c.name, ch)))
        cpp.append(attr_table('TAttrEntry', c.name, c.attrs, lambda a: attr_take(a, enums, classes, c)))

        b = []
        inits = ['qmtZEQDOCX::TQMTBase(AOwner, %d, %d)' % (ecount, acount)]
        for p in c.parts:
            inits.append('%s(std::make_unique<%s>(nullptr))' % (p['field'], p['cls']))
        for g in c.groups:
            if not g['lazy']:
                inits.append('%s(std::make_unique<%s>(AOwner))' % (g['field'], g['cls']))
        b.append(constructor(c.name, inits, c.inits))
        if c.owns() or c.parts:
            b.append(destructor(c.name, c.owns()))
        b.append(dispatch_head(c.name, c.custom, c.children))
        for g in c.groups:
            if g['lazy']:
                made = ('[this](%s& AGroup) { %s(AGroup); }' % (g['cls'], g['made'])) if g['made'] \
                    else '[](%s&) {}' % g['cls']
                offer = 'qmtZEQDOCX::OfferLazy(%s, FOwner, AReader, %s)' % (g['field'], made)
            else:
                offer = 'qmtZEQDOCX::Offer(%s.get(), AReader)' % g['field']
            if g['hook']:
                b.append('  if (!r)\n    if ((r = %s)) r = %s(r);\n' % (offer, g['hook']))
            else:
                b.append('  if (!r) r = %s;\n' % offer)
        for g in c.grouplists:
            b.append('  if (!r) r = qmtZEQDOCX::OfferNewItem(%s, FOwner, AReader);\n' % g['field'])
        b.append(dispatch_tail(c.custom, UNKNOWN_ELEMENT if c.kind == 'ct' else ''))
        b.append(assign_attributes(c.name, c.quiet_attrs))
        if c.text:
            b.append('void %s::AssignContent(std::u16string_view AText) {\n  KeepText(%s, AText);\n'
                     '  FAssigneds.Include(xaContent);\n}\n\n' % (c.name, c.text))
        b.append('void %s::Clear() {\n  FAssigneds.Clear();\n' % c.name)
        if c.text:
            b.append('  %s.clear();\n' % c.text)
        b.append(read_bits_reset(c.read_bits))
        for typ, field, init in value_fields(c, enums, classes):
            b.append(field_reset(typ, field, init))
        for p in c.parts:
            b.append('  %s->Clear();\n' % p['field'])
        for ch in c.children:
            b.append(free_field(ch['field'], ch['mode'] == 'list'))
        for g in c.groups:
            b.append(free_field(g['field'], False) if g['lazy'] else '  %s->Clear();\n' % g['field'])
        for g in c.grouplists:
            b.append(free_field(g['field'], True))
        for x in c.clears:
            b.append('  %s\n' % x)
        b.append('}\n\n')
        b.append(check_body(c.name, wattrs, witems, c.text, 'CheckGenerated' if c.check_custom else 'CheckAssigned'))
        # a hand-written Write writes the text itself; the generated one, its children
        b.append(write_body(c.name, witems, None if c.write_custom else c.text,
                            'WriteGenerated' if c.write_custom else 'Write'))
        if wattrs:
            b.append(write_attributes_body(c.name, wattrs))
        b.append(builder_bodies(c.name, witems, build_modes(c)))
        if c.each_child:
            b.append(each_child_body(c, classes))
        b.append(dump_class(c, enums, classes))
        if c.owns():
            owned = [(ch['field'], ch['mode'] == 'list') for ch in c.children]
            owned += [(g['field'], False) for g in c.groups] + [(g['field'], True) for g in c.grouplists]
            b.append(release_children(c.name, owned))
        bodies.append(''.join(b))
    for c in own:
        if c.with_list:
            h.append(list_class(c.name, built_add(c) + c.listextras))
    cpp.append('}  // namespace\n\n')
    cpp.extend(bodies)
    return ''.join(h).rstrip('\n') + '\n', ''.join(cpp).rstrip('\n') + '\n'


def keep_attr(a):
    """An attribute of kind keep has no field: it is taken like one of kind
    ignore, and kept as read (attr_take)."""
    if a['kind'] == 'keep':
        a['kind'], a['keep'] = 'ignore', True
    return a


def built_add(c):
    """The Add of an element list: its item marked built, as a builder's child
    is (reading marks the items it takes read); a group list's items have no
    tag of their own, and a list with a hand-written Add keeps it."""
    if c.kind != 'ct' or any(re.search(r'\bAdd\s*\(', x) for x in c.listextras):
        return []
    return ['// A new item, marked built: written whatever it holds.',
            '%s* Add() { return qmtZEQCommon::MarkBuilt(TQmtList::Add()); }' % c.name]


def value_fields(c, enums, classes):
    """(type, field, initial value) of each attribute field of the class itself."""
    for a in c.attrs:
        if '.' not in a['field'] and a['kind'] != 'ignore':
            typ, unset, _ = attr_info(a, enums, classes, c)
            yield typ, a['field'], a['init'] or unset


def write_attrs(c, enums, classes):
    """The write side of the attributes (genlib's wattr): each is written when
    it was read or set, or always where the schema requires it."""
    out = []
    if c.preserve:
        out.append({'wname': 'xml:space', 'always': False, 'fmt': 'u"preserve"',
                    'set': 'qmtZEQDOCX::NeedsPreserve(%s)' % c.text})
    for a in c.attrs:
        if a['kind'] == 'ignore':
            continue
        typ, unset, _ = attr_info(a, enums, classes, c)
        x = a['field'].replace('.', '->')
        init = (a['init'] or unset) if '.' not in a['field'] else unset
        kind = 'enum' if a['kind'] == 'onoff' or a['kind'].startswith('enum:') else a['kind']
        cond, fmt, has_value = WRITE_KINDS[kind]
        if kind == 'string' and a['init']:
            cond = '{x} != %s' % a['init']
        value = fmt.format(x=x, d=a['digits'])
        zero = None
        if kind in UNSET_NUMBERS and init == UNSET_NUMBERS[kind]:
            # written whatever it holds: an unset number as 0, not the unset mark
            zero = fmt.format(x='%s == %s ? 0 : %s' % (x, UNSET_NUMBERS[kind], x), d=a['digits'])
        out.append(attr_written(a, cond.format(x=x, i=init), value,
                                has_value and has_value.format(x=x, u=unset), zero))
    return out


# kind: (TQmtDump member, the condition under which a value x is dumped, given its initial value i)
DUMP_KINDS = {
    'string': ('Attr', '{x} != {i}'),
    'int': ('Attr', '{x} != {i}'),
    'hex': ('AttrHex', '{x} != {i}'),
    'date': ('AttrFloat', '{x} != {i}'),
    'hexcolor': ('Attr', '{x}.nVal >= 0'),
    'lang': ('Attr', '{x}.nVal >= 0'),
    'enum': ('AttrEnum:qmtZEQDOCX::EnumValue', '{x} != {i}'),
}


def dump_class(c, enums, classes):
    """Dump from the reading lines: attributes, text, then the items."""
    dattrs = []
    for a in c.attrs:
        if a['kind'] == 'ignore':
            continue
        typ, unset, _ = attr_info(a, enums, classes, c)
        x = a['field'].replace('.', '->')
        init = (a['init'] or unset) if '.' not in a['field'] else unset
        kind = 'enum' if a['kind'] == 'onoff' or a['kind'].startswith('enum:') else a['kind']
        how, cond = DUMP_KINDS[kind]
        if init == '{}':
            cond = '!{x}.empty()' if kind == 'string' else cond
            init = typ + '{}'
        value = {'hexcolor': 'FormatHexColor(%s)', 'lang': 'FormatLang(%s)'}.get(kind, '%s') % x
        dattrs.append(dump_attr(a['name'], value, how, cond.format(x=x, i=init)))
    text = ('!%s.empty()' % c.text, c.text) if c.text else None
    ditems = []
    for kind, x in c.items:
        if kind == 'child':
            name = x['name'] if x['prefix'] == 'w' else '%s:%s' % (x['prefix'], x['name'])
            ditems.append(('child', name, x['field'], x['mode']))
        else:
            ditems.append((kind, x['field']))
    return dump_body(c.name, dattrs, text, ditems, c.dump_extra)


def build_modes(c):
    return {x['field']: x['build'] for x in c.children}


def write_items(c):
    """The write side of the children and groups (genlib's witem), in data order."""
    out = []
    for kind, x in c.items:
        if kind == 'child':
            name = x['name'] if x['prefix'] == 'w' else '%s:%s' % (x['prefix'], x['name'])
            out.append(('child', name, x['field'], x['mode'], x['cls']) + ((x['writer'],) if x['writer'] else ()))
        elif kind == 'group':
            out.append(('group', x['field'], x['lazy'], x['cls'], x['made']))
        else:
            out.append(('groups', x['field']))
    return out


EACH_CHILD_DECL = ('  // Each child in data order with the name it is written under (a list as\n'
                   '  // its list, a once-only child as its object), then those of the groups.\n'
                   '  void EachChild(std::vector<qmtZEQDOCX::TNamedChild>& AOut) const;\n')


def each_child_body(c, classes):
    """EachChild: the children of the write side's lines, in their order; a
    group gives its own (a lazy one only once it is made)."""
    b = ['void %s::EachChild(std::vector<qmtZEQDOCX::TNamedChild>& AOut) const {\n' % c.name]
    for kind, x in c.items:
        if kind == 'child':
            if x['writer']:
                fail('%s: eachchild with the child %s, which its own member writes' % (c.name, x['name']))
            name = write_name(x['name'] if x['prefix'] == 'w' else '%s:%s' % (x['prefix'], x['name']))
            if x['mode'] == 'list':
                b.append('  AOut.push_back({%s, %s.get(), nullptr});\n' % (name, x['field']))
            else:
                b.append('  AOut.push_back({%s, nullptr, %s.get()});\n' % (name, x['field']))
        elif kind == 'group':
            if not classes[x['cls']].each_child:
                fail('%s: eachchild with the group %s, whose class %s lacks it' % (c.name, x['field'], x['cls']))
            b.append('  if (%s) %s->EachChild(AOut);\n' % (x['field'], x['field']))
        else:
            fail('%s: eachchild with the group list %s' % (c.name, x['field']))
    b.append('}\n\n')
    return ''.join(b)


def child_factory(cls, ch):
    call = take_call(ch)
    if ch['hook']:
        call = 'o.%s(%s)' % (ch['hook'], call)
    return '[](%s& o) -> TQMTBase* { return %s; }' % (cls, call)


def attr_take(a, enums, classes, cls):
    """An attribute field "FColor.FVal" is read into the part object FColor.
    A value that does not convert is kept as read under the attribute's
    written name (qmtZEQDOCX::KeepIfBad), and so is an attribute of kind keep."""
    if a.get('keep'):
        return 'return qmtZEQDOCX::KeepAsRead(o, u"%s", v);' % a['wname']
    if a['kind'] == 'ignore':
        return None
    typ, _, reader = attr_info(a, enums, classes, cls)
    field = a['field'].replace('.', '->')
    if typ == 'std::u16string':
        return 'return o.KeepText(o.%s, v);' % field  # its bytes count against the load's budget
    return 'return qmtZEQDOCX::KeepIfBad(o, u"%s", v, %s(v, o.%s));' % (a['wname'], reader, field)


def default_data():
    extra = sorted(n for n in os.listdir(HERE) if n.startswith('wml_') and n.endswith('.tsv'))
    return [os.path.join(HERE, 'wml.tsv')] + [os.path.join(HERE, n) for n in extra]


def read_all(paths):
    """Enumeration stem, enumerations, classes and files of several data files."""
    enum_stem, enums, classes, files = None, [], {}, []
    seen = set()
    for path in paths:
        stem, e, c, fl = read_data(path)
        if stem and enum_stem and stem != enum_stem:
            fail('%s: a second enums file %s' % (path, stem))
        enum_stem = enum_stem or stem
        for x in e:
            if x.name in seen:
                fail('%s: enum %s also in another file' % (path, x.name))
            seen.add(x.name)
        enums += e
        for k, v in c.items():
            if k in classes:
                if v.header:
                    continue  # a stand-in for a class another file defines
                if not classes[k].header:
                    fail('%s: class %s also in %s' % (path, k, classes[k].stem))
            classes[k] = v
        for x in fl:
            if any(y['stem'] == x['stem'] for y in files):
                fail('%s: file %s twice' % (path, x['stem']))
        files += fl
    for c in classes.values():
        if not c.header:
            schema_rules(c.name, c.attrs, ['w'], 'w')
            c.read_bits = read_bits(c.attrs)
    return enum_stem, enums, classes, files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', action='append', default=None)
    ap.add_argument('--out', default=os.path.join(ROOT, 'engine', 'schema', 'wml'))
    ap.add_argument('--schema', default=os.path.join(SCHEMA_DIR, 'wml.xsd'))
    ap.add_argument('--engine', default=os.path.join(ROOT, 'engine'),
                    help='engine folder the headers of decl= enumerations are written under')
    ap.add_argument('--check-order', action='store_true',
                    help='only check the order of each class\'s children against the schema')
    ap.add_argument('--base', action='append', default=None,
                    help='data file whose enumerations and classes are referenced')
    args = ap.parse_args()

    data = args.data or default_data()
    enum_stem, enums, classes, files = read_all(data)
    engine_prefix = {}
    gen_enum_file = not args.base
    if args.base:
        b_stem, b_enums, b_classes, b_files = read_all(args.base)
        enum_stem = enum_stem or b_stem
        enums = b_enums + enums
        for k, v in b_classes.items():
            if k in classes and not v.header and not classes[k].header:
                fail('class %s in a data and a base file' % k)
            if k not in classes or classes[k].header:
                classes[k] = v
        for bf in b_files:
            engine_prefix[bf['stem']] = 'schema/wml/'
    else:
        for f in files:
            engine_prefix[f['stem']] = 'schema/wml/'
    if not enum_stem:
        fail('no enums line')
    check_enums(enums, schema_enums(args.schema))
    if args.check_order:
        keys = schema_order_keys([args.schema])
        bad = [m for f in files for c in f['classes']
               for m in [check_child_order(keys, c.name, order_names(c))] if m]
        if bad:
            fail('children out of the schema\'s order (the write order):\n  ' + '\n  '.join(bad))
        return
    by_name = {e.name: e for e in enums}
    outputs = {}
    if gen_enum_file:
        outputs[enum_stem] = gen_enums(enum_stem, enums, ', '.join(rel(p) for p in enum_sources(data)))
    for f in files:
        outputs[f['stem']] = gen_classes(f, by_name, classes, enum_stem, rel(f['data']), engine_prefix)
    if gen_enum_file:
        for e in enums:
            if e.decl:
                path = os.path.join(args.engine, e.decl[:-2] + '.gen.h')
                os.makedirs(os.path.dirname(path), exist_ok=True)
                write_text(path, gen_decl_enum(e, rel(e.source_path)))
    write_outputs(args.out, outputs)


def order_names(c):
    """The names of a class's items in write order: children by tag, groups by class."""
    return [x['name'] if k == 'child' else x['cls'] for k, x in c.items]


def enum_sources(paths):
    """The data files that hold enumerations (named in the banner of the enumeration file)."""
    return [p for p in paths if any(t[0] in ('enum', 'enums') and len(t) > 1 for _, t in data_lines(p))]


if __name__ == '__main__':
    main()
