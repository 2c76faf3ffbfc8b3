#!/usr/bin/env bash
# Builds the fuzz programs (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a
# while:  scripts/fuzz.sh [SECONDS [TARGET...]]   (default: 20 seconds, every target).
# A target starts from its seeds (fuzz/corpus/<target>) and what earlier runs kept (<build>/corpus/<target>).
# An input that crashes, trips a sanitizer, leaks or hangs is saved in <build>/findings/ and makes the
# script fail; add it to the ordinary tests once fixed. Prints per target the runs and the coverage reached.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOOBRIX_SANITIZE_DIR:-$top/build-sanitize}
seconds=${1:-20}
[ $# -gt 0 ] && shift
bash "$top/scripts/configure-sanitize.sh" "$build"
cmake --build "$build" --target fuzz_targets -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for exe in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$exe")"); done
fi
mkdir -p "$build/findings" "$build/fuzz-logs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
    local target=$1 build=$2 top=$3 seconds=$4
    mkdir -p "$build/corpus/$target" "$top/fuzz/corpus/$target"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$top/fuzz/corpus/$target" \
        >"$build/fuzz-logs/$target.log" 2>&1
}
export -f run_one
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$build" "$top" "$seconds" ||
    status=1

for target in "${targets[@]}"; do
    log="$build/fuzz-logs/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    if grep -qE '^==[0-9]+==ERROR|runtime error|deadly signal|ALARM: working on the last Unit' "$log"; then
        echo "$target: FINDING after ${runs:-?} runs; see $log and $build/findings/"
        status=1
    else
        echo "$target: ${runs:-?} runs in ${seconds} s, ${cov:-no coverage reported}"
    fi
done
exit $status
