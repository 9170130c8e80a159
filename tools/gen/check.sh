#!/usr/bin/env bash
# Regenerates the generated sources into a temporary directory and fails when
# the committed files differ from what the generators produce.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

compare() {  # compare <generated dir> <committed dir> <files...>
  local gen=$1 dir=$2
  shift 2
  for f in "$@"; do
    if ! cmp -s "$gen/$f" "$dir/$f"; then
      echo "check.sh: $dir/$f differs from its generator's output" >&2
      diff -u "$dir/$f" "$gen/$f" | head -20 >&2 || true
      status=1
    fi
  done
}

mkdir -p "$tmp/wml" "$tmp/fixture" "$tmp/engine"
python3 tools/gen/wml.py --out "$tmp/wml" --engine "$tmp/engine"
compare "$tmp/wml" engine/schema/wml $(cd "$tmp/wml" && ls)
compare "$tmp/engine" engine $(cd "$tmp/engine" && find . -type f | sed 's#^\./##')
bases=()
for f in tools/gen/wml.tsv tools/gen/wml_*.tsv; do
  [ -e "$f" ] && bases+=(--base "$f")
done
python3 tools/gen/wml.py "${bases[@]}" --data tests/engine/schema/wml/fixture.tsv --out "$tmp/fixture"
compare "$tmp/fixture" tests/engine/schema/wml $(cd "$tmp/fixture" && ls)
mkdir -p "$tmp/runfixture"
python3 tools/gen/wml.py "${bases[@]}" --data tests/engine/schema/wmlrun/fixture.tsv --out "$tmp/runfixture"
compare "$tmp/runfixture" tests/engine/schema/wmlrun $(cd "$tmp/runfixture" && ls)

mkdir -p "$tmp/vml"
python3 tools/gen/vml.py --out "$tmp/vml"
compare "$tmp/vml" engine/schema/vml $(cd "$tmp/vml" && ls)
for f in engine/schema/vml/*.gen.*; do
  [ -e "$tmp/vml/$(basename "$f")" ] || { echo "check.sh: $f is not produced by any generator" >&2; status=1; }
done

mkdir -p "$tmp/dml"
python3 tools/gen/dml.py --out "$tmp/dml"
python3 tools/gen/dml.py check || status=1
compare "$tmp/dml" engine/schema/drawing $(cd "$tmp/dml" && ls)

# Every committed generated file of these folders must come from a generator.
for f in engine/schema/wml/*.gen.* tests/engine/schema/wml/*.gen.* tests/engine/schema/wmlrun/*.gen.* \
    engine/schema/drawing/*.gen.*; do
  base=$(basename "$f")
  if [ ! -e "$tmp/wml/$base" ] && [ ! -e "$tmp/fixture/$base" ] && [ ! -e "$tmp/runfixture/$base" ] &&
      [ ! -e "$tmp/dml/$base" ]; then
    echo "check.sh: $f is not produced by any generator" >&2
    status=1
  fi
done
mkdir -p "$tmp/sample"
python3 tools/gen/sample.py --out "$tmp/sample"
compare "$tmp/sample" tests/data/write $(cd "$tmp/sample" && ls)
# The write side writes children in the order of the data lines: the schemas' order.
python3 tools/gen/wml.py --check-order || status=1
python3 tools/gen/vml.py --check-order || status=1
python3 tools/gen/dml.py check-order || status=1
python3 tools/gen/unicode_categories.py check || status=1
exit $status
