#!/bin/sh
# zeqdump on documents whose names are GBK bytes, not UTF-8: each gives the text of
# the same document under a UTF-8 name; a failed one is named with U+FFFD.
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
[ $fail = 0 ] && echo "zeqdump byte names: ok"
exit $fail
