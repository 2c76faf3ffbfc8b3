#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser (under a virtual display when there is none).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOOBRIX_TESTS=OFF -DZOOBRIX_BENCH=OFF
program="${ZOOBRIX_BUILD_DIR:-$top/build}/bin/Glimmerwick"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under xvfb-run."
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$program" "$@"
fi
exec "$program" "$@"
