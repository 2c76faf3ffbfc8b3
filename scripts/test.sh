#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and runs the whole test suite
# headless (tests that need a display get a virtual one).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"
export ZOOBRIX_BUILD_DIR=${ZOOBRIX_BUILD_DIR:-$top/build-test}
# Line tables are all the debug information a failure report needs, and they keep the build short. The tests of
# the libraries without GTK are built and run by the sanitizer build below, not twice.
bash "$top/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DZOOBRIX_WERROR=ON -DZOOBRIX_TESTS=ON -DZOOBRIX_UNIT_TESTS=OFF \
    -DZOOBRIX_BENCH=ON

# Keep the tests away from the machine's own settings, caches and folders.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export GSETTINGS_BACKEND=memory
export GST_PLUGIN_FEATURE_RANK=openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE
unset ZOOBRIX_COMMON_APPDATA

(cd "$ZOOBRIX_BUILD_DIR" && xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure --timeout 300 -j2)

# A second build folder (clang): the libraries without GTK and their tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz program for 20 seconds.
export ZOOBRIX_SANITIZE_DIR=${ZOOBRIX_SANITIZE_DIR:-$top/build-sanitize}
bash "$top/scripts/sanitize.sh"
bash "$top/scripts/fuzz.sh" 20
# Every address the address fuzzer kept, read by our parser and by the engine's own: where both accept one,
# they must read the same scheme, host, port, path, query and fragment.
xvfb-run -a -s "-screen 0 1280x800x24" "$ZOOBRIX_BUILD_DIR/tests/filter/url_differential" \
    "$ZOOBRIX_SANITIZE_DIR/corpus/url_fuzz"

