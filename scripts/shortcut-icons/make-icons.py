#!/usr/bin/env python3
"""Draws the six shortcut icons (a friendly "Z" badge in six colours) into data/: Z<colour>2.ico with its
PNG twin Z<colour>2.png. Needs gcc and the gdk-pixbuf development files (with the SVG loader)."""
import pathlib
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data"
SIZE = 128

# name, main colour, dark rim, light highlight
COLOURS = [
    ("Zblauw2", "#2f74e0", "#1a4699", "#8cc0ff"),
    ("Zgeel2", "#f7c815", "#b58a00", "#fff2a0"),
    ("Zpaars2", "#9147cf", "#5d2390", "#d7b0ff"),
    ("Zrood2", "#e3342f", "#9c1714", "#ffa09a"),
    ("Zoranje2", "#f6891d", "#b0560a", "#ffc98a"),
    ("Zgroen2", "#33ad4f", "#1b7031", "#a6f0b5"),
]

SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <radialGradient id="shine" cx="40%" cy="32%" r="70%">
      <stop offset="0" stop-color="{light}"/>
      <stop offset="0.55" stop-color="{main}"/>
      <stop offset="1" stop-color="{dark}"/>
    </radialGradient>
  </defs>
  <circle cx="64" cy="66" r="58" fill="#000000" opacity="0.18"/>
  <circle cx="64" cy="62" r="58" fill="url(#shine)" stroke="{dark}" stroke-width="4"/>
  <circle cx="64" cy="62" r="49" fill="none" stroke="#ffffff" stroke-width="4" opacity="0.85"/>
  <path d="M38 34 H90 V46 L56 80 H91 V93 H37 V81 L71 47 H38 Z" fill="#ffffff" stroke="{dark}"
        stroke-width="4" stroke-linejoin="round"/>
  <path d="M100 16 l4 9 10 1 -7.5 6.5 2.5 10 -9 -5.5 -9 5.5 2.5 -10 -7.5 -6.5 10 -1 z" fill="#ffe14d"
        stroke="#c79a00" stroke-width="2" stroke-linejoin="round"/>
  <ellipse cx="44" cy="30" rx="16" ry="7" fill="#ffffff" opacity="0.35" transform="rotate(-25 44 30)"/>
</svg>
"""


def main():
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        renderer = scratch / "render"
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gdk-pixbuf-2.0"], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run(["gcc", "-O1", "-o", str(renderer), str(HERE / "render.c"), *flags], check=True)
        for name, main_colour, dark, light in COLOURS:
            svg = scratch / (name + ".svg")
            svg.write_text(SVG.format(main=main_colour, dark=dark, light=light))
            subprocess.run([str(renderer), str(svg), str(SIZE), str(DATA / (name + ".png")),
                            str(DATA / (name + ".ico"))], check=True)


if __name__ == "__main__":
    main()
