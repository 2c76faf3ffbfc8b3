#!/usr/bin/env bash
# Screenshots of the child's window with a theme of eight favourites, as a child sees it: the favourites
# column with the mouse over a favourite (its square lit, its hint beside it), and the theme menu opened.
#
#     scripts/favourites-screenshot.sh [BUILD_FOLDER] [OUTPUT_FOLDER]
#
# Needs xvfb-run, xdotool and ImageMagick (convert, import). Writes into OUTPUT_FOLDER (default: the
# current folder) favourites-hover.png (the mouse over a favourite), favourites-open.png (the first
# favourite clicked), favourites-menu.png (the theme menu open) and favourites-theme.png (another theme
# chosen in the menu). The screen is 1280 x 800.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)
program="$build/bin/Glimmerwick"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT; echo "work: $work"
data="$work/common/zoobrix2"
mkdir -p "$data/gebruikers" "$data/themas" "$work/cache" "$work/config" "$work/share" "$work/runtime"
# A runtime folder of its own: the single-instance lock of a browser running elsewhere is not ours.
chmod 700 "$work/runtime"

crlf() { sed 's/$/\r/'; }

# The start page: the data folder's own local page.
cat > "$data/zoobrix.htm" <<'HTML'
<html><body style="font-family:sans-serif;background:#fffbe6;margin:40px">
<h1 style="color:#0071c0">Hello Anna!</h1><p style="font-size:22px">Pick a picture on the left.</p>
</body></html>
HTML

# The favourites' sites come from the test web server on 127.0.0.1, which the browser reaches as its
# proxy: nothing leaves the machine.
cat > "$work/site.json" <<'JSON'
{"http://zoo.example/": {"status": 200, "type": "text/html; charset=utf-8",
  "body": "<html><body style='font-family:sans-serif;background:#e6f7ff;margin:20px'><h1 style='color:#fc4a1a'>The zoo</h1><p style='font-size:20px'>Lions, elephants and giraffes.</p></body></html>"}}
JSON
python3 "$top/tests/support/testserver.py" --site "$work/site.json" --log "$work/server.log" \
    --port-file "$work/port" --lifetime 120 &
server=$!
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"; kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
proxy="http://127.0.0.1:$(cat "$work/port")"

printf 'anna\n' | crlf > "$data/start.zst"
{
    echo '[Beveiliging]'
    echo 'Kindvriendelijk=0'
    echo 'Kindonvriendelijk=1'
    echo '[Extra]'
    echo 'ToonHint=1'
    echo '[Favorieten]'
    echo "StartURL=file://$data/zoobrix.htm"
    echo 'gebruikfav=Animals*Games and puzzles*Music*'
} | crlf > "$data/gebruikers/anna.usr"

# Eight favourites: a picture of 70 x 70 pixels each, with a hint.
favourites=(
    "20240101080001|http://zoo.example/|The zoo|#f7b733|#fc4a1a|Z"
    "20240101080002|http://farm.example/|Farm animals|#56ab2f|#a8e063|F"
    "20240101080003|http://fish.example/|Fish in the sea|#2193b0|#6dd5ed|S"
    "20240101080004|http://birds.example/|Birds|#8e2de2|#4a00e0|B"
    "20240101080005|http://cats.example/|Cats and kittens|#f953c6|#b91d73|C"
    "20240101080006|http://dino.example/|Dinosaurs|#3a7bd5|#00d2ff|D"
    "20240101080007|http://bugs.example/|Bugs and beetles|#11998e|#38ef7d|K"
    "20240101080008|http://horse.example/|Horses|#cb356b|#bd3f32|H"
)
: > "$work/list"
for entry in "${favourites[@]}"; do
    IFS='|' read -r id url hint from to letter <<< "$entry"
    convert -size 70x70 "gradient:$from-$to" \
        -fill white -stroke 'rgba(0,0,0,0.35)' -strokewidth 2 -draw 'circle 35,35 35,8' \
        -fill "$to" -stroke none -font DejaVu-Sans-Bold -pointsize 34 -gravity center -annotate +0+1 "$letter" \
        -type TrueColor "BMP3:$data/themas/$id.bmp"
    {
        echo '[LinkProp]'
        echo "URL=$url"
        echo "ID=$id"
        echo "Hint=$hint"
        echo 'Beschrijving='
        # The zoo opens in a frame of its own size.
        if [ "$letter" = Z ]; then echo 'hoogte=300'; echo 'breedte=500'; else echo 'hoogte=-1'; echo 'breedte=-1'; fi
    } | crlf > "$data/themas/$id.zld"
    echo "$id" >> "$work/list"
done
crlf < "$work/list" > "$data/themas/Animals.llt"
printf '20240101080004\r\n20240101080006\r\n' > "$data/themas/Games and puzzles.llt"
: > "$data/themas/Music.llt"

cat > "$work/shoot.sh" <<'SHOOT'
set -euo pipefail
"$PROGRAM" > "$WORK/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    xdotool search --name '^Zoobrix 3\.0$' > /dev/null 2>&1 && break
    sleep 0.2
done
sleep 3
# The mouse over the third favourite: its place starts 160 pixels below the column's favourites area,
# which lies under the navigation tab (111 pixels) and the up arrow's strip (58 pixels).
xdotool mousemove 42 $((111 + 58 + 160 + 35))
sleep 1
import -window root "$OUT/favourites-hover.png"
# A click on the first favourite: its square turns yellow and its site opens in a frame of its size.
xdotool mousemove 42 $((111 + 58 + 35)) click 1
sleep 2
xdotool mousemove 640 700
sleep 0.5
import -window root "$OUT/favourites-open.png"
# The theme menu: a click on the theme picture at the right end of the navigation bar.
xdotool mousemove 1180 64 click 1
sleep 1
xdotool mousemove 1130 140
sleep 0.5
import -window root "$OUT/favourites-menu.png"
# Another theme chosen in the menu: its favourites, its name fitted into the theme picture.
xdotool mousemove 1120 113 click 1
sleep 1
xdotool mousemove 640 500
sleep 0.5
import -window root "$OUT/favourites-theme.png"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
SHOOT

env http_proxy="$proxy" https_proxy="$proxy" no_proxy= \
    ZOOBRIX_COMMON_APPDATA="$work/common" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/share" XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory \
    GST_PLUGIN_FEATURE_RANK=openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE \
    PROGRAM="$program" WORK="$work" OUT="$out" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/shoot.sh"
echo "written: $out/favourites-{hover,open,menu,theme}.png"
