#!/usr/bin/env bash
# Whole-process comparison of writing a package again: `zeqdump --resave`
# against python-docx's open and save, on the generated novel of
# bench/docx_peer.sh (24 000 Chinese paragraphs, no tables), side by side in
# one run: medians of 10 runs each (goal: zeqdump at most 0.2x python-docx's
# time) and the peak RSS of each, the median of 5 runs (goal: at most 0.15x
# python-docx's). Both outputs are checked to open again (zeqdump reads its
# own, python-docx its own). Needs Debian's python3-docx (run by
# /usr/bin/python3), hyperfine and GNU time (not needed by CI).
# Usage: bench/roundtrip_peer.sh [build dir] [work dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
py=${PYTHON_DOCX:-/usr/bin/python3}
. bench/peer_common.sh
peer_workdir "${2:-}"
in=$work/novel0.docx
[ -s "$in" ] || make_novel_docx "$in" 0
zeq=("$build/tools/zeqdump" --resave "$work/zeq.docx" "$in")
peer=("$py" -c "import docx, sys; docx.Document(sys.argv[1]).save(sys.argv[2])" "$in" "$work/peer.docx")
"${zeq[@]}"
"${peer[@]}"
"$build/tools/zeqdump" "$work/zeq.docx" | cmp -s - <("$build/tools/zeqdump" "$in") ||
  { echo "the package written again reads to another text" >&2; exit 1; }
"$py" -c "import docx, sys; docx.Document(sys.argv[1])" "$work/zeq.docx"
zrss=$(peak_rss_kib "${zeq[@]}")
prss=$(peak_rss_kib "${peer[@]}")
echo "peak RSS (median of 5): zeqdump --resave ${zrss} KiB, python-docx ${prss} KiB:" \
  "$(awk -v a="$zrss" -v b="$prss" 'BEGIN { printf "%.2f", a / b }')x (goal <= 0.15)"
hyperfine -N --warmup 1 --runs 10 --export-json "$work/times.json" \
  "$build/tools/zeqdump --resave $work/zeq.docx $in" \
  "$py -c 'import docx, sys; docx.Document(sys.argv[1]).save(sys.argv[2])' $in $work/peer.docx"
peer_ratio "$work/times.json" "zeqdump --resave" "python-docx" 0.2
