#!/usr/bin/env bash
# Builds the libraries without GTK and their tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) and runs those tests (ctest label "sanitize"). Any report fails the run. Reports that come from
# inside the toolkit's or the system's own libraries are suppressed by tests/sanitize/*.supp, each entry
# with its reason.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOOBRIX_SANITIZE_DIR:-$top/build-sanitize}
bash "$top/scripts/configure-sanitize.sh" "$build"
cmake --build "$build" --target sanitize_tests -j"$(nproc)"

supp=$top/tests/sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
cd "$build"
# Two cases read a 100 MB list and unpack a package of 10,000 entries through the same code as their smaller
# neighbours; under the sanitizers they would take minutes, so they run in the ordinary build only.
ctest -L sanitize -E 'HundredMegabyteListIsReadInOnePass|TenThousandEntriesAreAllUnpacked' --output-on-failure \
    --timeout 300 -j"$(nproc)"
