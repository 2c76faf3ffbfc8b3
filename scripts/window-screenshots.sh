#!/usr/bin/env bash
# Screenshots of the main window as a child and a parent see it, from a data folder made afresh: the child's
# window at its start page, the parents' menu bar after the password, and the theme area opened from the bar.
# Meant for comparing two builds picture by picture (`compare -metric AE a.png b.png null:` says 0 when they
# are the same).
#
#     scripts/window-screenshots.sh [BUILD_FOLDER] [OUTPUT_FOLDER]
#
# Needs xvfb-run, xdotool and ImageMagick (import). Writes child.png, parents-bar.png and theme-area.png into
# OUTPUT_FOLDER (default: the current folder). The screen is 1280 x 800; the mouse rests in a corner that
# nothing lights up.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)
program="$build/bin/Glimmerwick"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }

# The same folder every time: its path shows in the address boxes, and two runs must draw the same pixels.
work=${TMPDIR:-/tmp}/zoobrix-window-screenshots
rm -rf "$work"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
data="$work/common/zoobrix2"
mkdir -p "$data/gebruikers" "$data/themas" "$work/cache" "$work/config" "$work/share" "$work/runtime"
# A runtime folder of its own: the single-instance lock of a browser running elsewhere is not ours.
chmod 700 "$work/runtime"

crlf() { sed 's/$/\r/'; }

# The start page: the data folder's own local page, so that no network is needed.
cat > "$data/zoobrix.htm" <<'HTML'
<html><body style="font-family:sans-serif;background:#fffbe6;margin:40px">
<h1 style="color:#0071c0">Hello Anna!</h1><p style="font-size:22px">Pick a picture on the left.</p>
</body></html>
HTML

# Not the first run: the new-user wizard stays closed.
printf 'ja\r\n' > "$data/gestart.zst"
printf 'anna\n' | crlf > "$data/start.zst"
{
    echo '[Beveiliging]'
    echo 'Kindvriendelijk=0'
    echo 'Kindonvriendelijk=1'
    echo '[Favorieten]'
    echo "StartURL=file://$data/zoobrix.htm"
} | crlf > "$data/gebruikers/anna.usr"
# The parents' password "Mama zegt Ja" (PBKDF2-HMAC-SHA256, 1000 iterations, the salt 00 01 ... 0F).
printf '%s\r\n' '$pbkdf2-sha256$i=1000$AAECAwQFBgcICQoLDA0ODw$ywzuffoGEqS9Fte3CYBnqqgB7YrJ3sLTcAgYE476qLw' \
    > "$data/temp0201.zwr"

cat > "$work/shoot.sh" <<'SHOOT'
set -euo pipefail
"$PROGRAM" > "$WORK/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
waitFor() {
    for _ in $(seq 1 150); do
        grep -q "$1" "$WORK/program.log" && return 0
        sleep 0.2
    done
    echo "never seen: $1" >&2
    return 1
}
# The start page is complete once the address boxes show its address.
waitFor "address boxes: file://"
sleep 2
xdotool mousemove 1279 799
sleep 0.5
import -window root "$OUT/child.png"
# The parents' button, then the password.
xdotool mousemove $((1280 - 304)) 53 click 1
for _ in $(seq 1 50); do
    xdotool search --name '^Unlock menu\?$' > /dev/null 2>&1 && break
    sleep 0.2
done
sleep 0.5
xdotool type --delay 20 'Mama zegt Ja'
xdotool key Return
waitFor "the parents' menu bar is drawn"
xdotool mousemove 1279 799
sleep 1
import -window root "$OUT/parents-bar.png"
# The theme area: the bar's first entry.
left=$(grep -o "Theme's at [0-9]*" "$WORK/program.log" | head -1 | grep -o '[0-9]*$')
xdotool mousemove $((left + 12)) 12 click 1
sleep 2
xdotool mousemove 1279 799
sleep 0.5
import -window root "$OUT/theme-area.png"
SHOOT

env ZOOBRIX_COMMON_APPDATA="$work/common" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/share" XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory \
    GST_PLUGIN_FEATURE_RANK=openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE G_MESSAGES_DEBUG=Zoobrix \
    PROGRAM="$program" WORK="$work" OUT="$out" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/shoot.sh"
echo "written: $out/child.png $out/parents-bar.png $out/theme-area.png"
