#!/usr/bin/env bash
# Engine tests under AddressSanitizer + UndefinedBehaviorSanitizer (clang, with
# coverage instrumentation), then each libFuzzer target of the same build for a
# short run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-asan CC=clang CXX=clang++ bash scripts/build.sh \
  -DZEQ_SANITIZE=ON -DZEQ_FUZZ=ON -DZEQ_ENGINE_ONLY=ON -DZEQ_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)")
# The package layer inflates large entries on threads of their own and
# deflates the chunks of large entries on worker threads: its tests once more
# under ThreadSanitizer.
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DZEQ_ENGINE_ONLY=ON -DZEQ_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target engine_package_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine_package_tests
seconds=${FUZZ_SECONDS:-20}
for f in build-asan/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=tests/fuzz/corpus/${name#fuzz_}
  dict=tests/fuzz/${name#fuzz_}.dict
  args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10)
  [ -f "$dict" ] && args+=(-dict="$dict")
  # The readers of whole documents need room for tables, fields and nesting.
  case "$name" in fuzz_import | fuzz_package) args+=(-max_len=65536) ;; esac
  # Each input runs the whole .docx reader: the entropic schedule's feature
  # counts would take most of a short run (five times fewer executions, less
  # coverage in the same time).
  case "$name" in fuzz_import) args+=(-entropic=0) ;; esac
  work="build-asan/corpus/$name"
  mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work/"
  echo "fuzz: $name"
  "$f" "${args[@]}" "$work"
done
