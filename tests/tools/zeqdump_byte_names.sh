#!/bin/sh
# zeqdump on documents whose names are GBK bytes, not UTF-8: each gives the text of
# the same document under a UTF-8 name; a failed one is named with U+FFFD. A
# name or a part name holding control characters is shown with U+FFFD for
# each: no escape sequence reaches the terminal and the message keeps its line.
# Usage: zeqdump_byte_names.sh ZEQDUMP DATA_FOLDER
set -u
dump=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
gbk=$(printf '\326\320\316\304')  # 中文 in GBK
for ext in docx doc; do
  cp "$data/chinese.$ext" "$work/$gbk.$ext"
  "$dump" "$data/chinese.$ext" > "$work/want" 2>&1
  if ! "$dump" "$work/$gbk.$ext" > "$work/got" 2> "$work/err"; then
    echo "FAIL: .$ext under a GBK name: $(cat "$work/err")"; fail=1
  elif ! cmp -s "$work/want" "$work/got" || ! grep -q '中文' "$work/got"; then
    echo "FAIL: .$ext under a GBK name gives another text"; fail=1
  fi
done
printf 'PK\003\004 not a package' > "$work/$gbk.docx"
"$dump" "$work/$gbk.docx" > /dev/null 2> "$work/err"
shown=$(printf '\357\277\275\357\277\275\357\277\275\357\277\275')
case $(cat "$work/err") in
  "$work/$shown.docx: "*) ;;
  *) echo "FAIL: a failed load is not named with U+FFFD: $(cat "$work/err")"; fail=1 ;;
esac
# ESC [31m, a newline, DEL and the C1 control CSI (U+009B) in a name.
ctl=$(printf 'a\033[31mb\nc\177d\302\233e')
printf 'PK\003\004 not a package' > "$work/$ctl.docx"
"$dump" "$work/$ctl.docx" > /dev/null 2> "$work/err"
shown=$(printf 'a\357\277\275[31mb\357\277\275c\357\277\275d\357\277\275e')
if [ "$(wc -l < "$work/err")" != 1 ] || grep -q "$(printf '\033')" "$work/err"; then
  echo "FAIL: a name with control characters is printed as it is: $(cat -v "$work/err")"; fail=1
else
  case $(cat "$work/err") in
    "$work/$shown.docx: "*) ;;
    *) echo "FAIL: control characters of a name are not shown as U+FFFD: $(cat -v "$work/err")"; fail=1 ;;
  esac
fi
# A part name from the package in the message: the main document's name
# holds ESC and a newline (its bytes damaged too, should it be found).
if command -v python3 > /dev/null; then
  python3 - "$work/part.docx" <<'PY'
import sys, zipfile
name = 'word/d\x1b[2Jo\nc.xml'
ct = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/></Types>')
rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="word/d&#27;[2Jo&#10;c.xml"/></Relationships>')
doc = ('<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
       '<w:body><w:p><w:r><w:t>text</w:t></w:r></w:p></w:body></w:document>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('_rels/.rels', rels)
    z.writestr(name, doc)
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'<w:t>text')
data[at + 5] ^= 0x20
open(sys.argv[1], 'wb').write(data)
PY
  "$dump" "$work/part.docx" > /dev/null 2> "$work/err"
  if [ "$(wc -l < "$work/err")" != 1 ] || grep -q "$(printf '\033')" "$work/err" \
      || ! grep -q "$(printf 'd\357\277\275\[2Jo\357\277\275c')" "$work/err"; then
    echo "FAIL: a part name with control characters is printed as it is: $(cat -v "$work/err")"; fail=1
  fi
fi
[ $fail = 0 ] && echo "zeqdump byte names: ok"
exit $fail
