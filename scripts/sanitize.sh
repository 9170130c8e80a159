#!/usr/bin/env bash
# Engine tests under AddressSanitizer + UndefinedBehaviorSanitizer, then each
# libFuzzer target for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-asan bash scripts/build.sh -DZEQ_SANITIZE=ON -DZEQ_ENGINE_ONLY=ON -DZEQ_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)")
BUILD_DIR=build-fuzz CC=clang CXX=clang++ bash scripts/build.sh -DZEQ_FUZZ=ON -DZEQ_SANITIZE=ON -DZEQ_ENGINE_ONLY=ON -DZEQ_BENCH=OFF
for f in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=tests/fuzz/corpus/${name#fuzz_}
  dict=tests/fuzz/${name#fuzz_}.dict
  args=(-max_total_time=30 -rss_limit_mb=2048 -timeout=10)
  [ -f "$dict" ] && args+=(-dict="$dict")
  mkdir -p "build-fuzz/corpus/$name"
  [ -d "$corpus" ] && cp -r "$corpus"/. "build-fuzz/corpus/$name/"
  echo "fuzz: $name"
  "$f" "${args[@]}" "build-fuzz/corpus/$name"
done
