#!/usr/bin/env python3
"""The generators' attribute rules taken from the ECMA-376 schemas
(tools/gen/genlib.py schema_rules): which attributes are required, the
length of each hexadecimal type, and the data lines the run refuses."""
import contextlib
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'gen'))
import genlib  # noqa: E402


def attr(wname, kind='string', digits=None):
    return {'name': wname.split(':')[-1], 'wname': wname, 'field': 'F', 'kind': kind, 'init': None,
            'always': False, 'rid': None, 'digits': digits, 'required': False, 'where': 'data:1'}


def rules(cls, attrs, prefixes=('w',), own='w'):
    genlib.schema_rules(cls, attrs, list(prefixes), own)
    return attrs


class SchemaRules(unittest.TestCase):
    def test_required_and_hex_lengths(self):
        # the other lines a class needs: the attributes its type requires
        others = {'TCT_Bookmark': [attr('w:name'), attr('w:id', 'int')], 'TCT_Color': [attr('w:val', 'hexcolor')],
                  'TCT_HdrFtrRef': [attr('w:type', 'enum:TST_HdrFtr')], 'TCT_Point2D': [attr('x', 'coord'),
                                                                                      attr('y', 'coord')]}
        cases = [
            # class, prefix, own, attribute, kind, required, digits
            ('TCT_Bookmark', 'w', 'w', 'w:name', 'string', True, None),
            ('TCT_Bookmark', 'w', 'w', 'w:colFirst', 'int', False, None),
            ('TCT_MarkupRange', 'w', 'w', 'w:id', 'int', True, None),  # from CT_Markup, its base
            ('TCT_Shd', 'w', 'w', 'w:val', 'enum:TST_Shd', True, None),
            ('TCT_HdrFtrRef', 'w', 'w', 'r:id', 'string', True, None),  # a ref to r:id
            ('TCT_P', 'w', 'w', 'w:rsidR', 'hex', False, 8),  # an attribute group's ST_LongHexNumber
            ('TCT_TblLook', 'w', 'w', 'w:val', 'hex', False, 4),
            ('TCT_Color', 'w', 'w', 'w:themeTint', 'hex', False, 2),
            ('TCT_SRgbColor', 'a', '', 'val', 'hex', True, 6),  # s:ST_HexColorRGB of another schema
            ('TCT_Point2D', 'a', '', 'y', 'coord', True, None),
            ('TCT_ClipPath', 'o', None, 'o:v', 'string', True, None),
        ]
        for cls, prefix, own, name, kind, required, digits in cases:
            a = attr(name, kind)
            rules(cls, [a] + [o for o in others.get(cls, []) if o['wname'] != name], (prefix,), own)
            self.assertEqual((a['required'], a['digits']), (required, digits), '%s %s' % (cls, name))

    def test_refused_lines(self):
        cases = [
            ('an attribute of the schema namespace the type lacks', 'TCT_HdrFtrRef',
             [attr('w:type', 'enum:TST_HdrFtr'), attr('w:id')], 'w:id is not an attribute of CT_HdrFtrRef'),
            ('a required attribute without a line', 'TCT_Bookmark', [attr('w:name')], 'CT_Bookmark requires'),
            ('a hexadecimal number of unknown length', 'TCT_P', [attr('w14:paraId', 'hex')], 'add digits=<n>'),
            ('a length against the schema', 'TCT_P', [attr('w:rsidR', 'hex', 6)], 'the schema gives 8'),
        ]
        for name, cls, attrs, message in cases:
            err = io.StringIO()
            with self.assertRaises(SystemExit, msg=name), contextlib.redirect_stderr(err):
                rules(cls, attrs)
            self.assertIn(message, err.getvalue(), name)

    def test_length_where_the_schema_does_not_know(self):
        a = rules('TCT_P', [attr('w14:paraId', 'hex', 8)])[0]
        self.assertEqual((a['required'], a['digits']), (False, 8))


if __name__ == '__main__':
    unittest.main()
