#!/usr/bin/env bash
# Whole-process comparison on a generated Chinese .docx of 24 000 paragraphs
# (about 33 MB of document.xml), plain and with 240 tables among them: zeqdump
# against `unzip -p` of document.xml, medians of 15 runs each (goal: at most
# 1.0x its time), and zeqdump's peak RSS, the median of 5 runs (goal: at most
# 1.4x document.xml). Needs python3, unzip,
# hyperfine and GNU time (not needed by CI).
# Usage: bench/docx_peer.sh [build dir] [work dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. bench/peer_common.sh
peer_workdir "${2:-}"
for tables in 0 240; do
  [ -s "$work/novel$tables.docx" ] || make_novel_docx "$work/novel$tables.docx" "$tables"
done
for tables in 0 240; do
  f=$work/novel$tables.docx
  xml=$(unzip -p "$f" word/document.xml | wc -c)
  # Peak RSS: the median of five runs.
  rss=$(peak_rss_kib "$build/tools/zeqdump" "$f")
  echo "novel$tables.docx: document.xml $xml bytes; zeqdump peak RSS ${rss} KiB (median of 5)," \
    "$(awk -v r="$rss" -v x="$xml" 'BEGIN { printf "%.2f", r * 1024 / x }')x document.xml (goal <= 1.4)"
  hyperfine -N --warmup 2 --runs 15 --export-json "$work/times$tables.json" \
    "$build/tools/zeqdump $f" \
    "unzip -p $f word/document.xml"
  peer_ratio "$work/times$tables.json" zeqdump "unzip -p" 1.0
done
