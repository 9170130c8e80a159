#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test, including the
# check that the committed generated files match their generators.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash tools/gen/check.sh
bash scripts/build.sh
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
