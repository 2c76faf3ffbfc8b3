#!/usr/bin/env bash
# Configures the sanitizer build folder that scripts/sanitize.sh and scripts/fuzz.sh share (clang,
# AddressSanitizer, UndefinedBehaviorSanitizer, the fuzz programs):  scripts/configure-sanitize.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
bash "$top/scripts/install-deps.sh"
# -O1 with line tables only: quick to build, and every report still names its lines.
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DZOOBRIX_SANITIZE=ON -DZOOBRIX_FUZZ=ON -DZOOBRIX_TESTS=ON -DZOOBRIX_UNIT_TESTS=ON -DZOOBRIX_BENCH=OFF >/dev/null
