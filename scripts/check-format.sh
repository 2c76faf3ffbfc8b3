#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says; prints the files that are not
# and exits 1 when there is any. `scripts/check-format.sh --fix` formats them in place.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v clang-format > /dev/null || { echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2; exit 2; }
cd "$top"
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One call for every file: clang-format names each place that differs as "file:line:column: error: ...".
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t bad < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
    printf '%s\n' "$report" >&2
    echo "clang-format failed" >&2
    exit 2
fi
if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "${#bad[@]} file(s) not formatted as .clang-format says: run scripts/check-format.sh --fix"
    exit 1
fi
echo "every C++ file is formatted"
