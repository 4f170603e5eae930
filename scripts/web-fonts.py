#!/usr/bin/python3
"""Subsets the fonts of the web build to the characters the game can show.

The characters: printable ASCII (digits among them), and every other
character written in the configuration and the view templates (the JSON of
the asset tree) and in the game's code (string literals of src/). Those the
colour emoji font has and the text font lacks, and the emoji, go to the
emoji font's subset; the rest to the text font's.

    web-fonts.py --main FONT --emoji FONT --out DIR SOURCE_DIR...

writes DIR/main.ttf and DIR/emoji.ttf and prints their sizes. Needs
fontTools (Debian's python3-fonttools).
"""
import argparse
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection

TEXT_SUFFIXES = (".json", ".cpp", ".h", ".txt", ".html")
# Joiners and variation selectors that emoji sequences are written with.
EMOJI_EXTRA = {0x200D, 0xFE0E, 0xFE0F, 0x20E3}


def characters(roots):
    found = set(range(0x20, 0x7F))
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if not name.endswith(TEXT_SUFFIXES):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    found.update(ord(c) for c in f.read() if ord(c) >= 0x80)
    return found


def open_font(path):
    if path.endswith((".ttc", ".otc")):
        return TTCollection(path).fonts[0]
    return TTFont(path)


def write_subset(font, codepoints, out):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = False
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=sorted(codepoints))
    subsetter.subset(font)
    font.save(out)
    return os.path.getsize(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--main", required=True)
    parser.add_argument("--emoji", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()

    wanted = characters(args.sources)
    main_font = open_font(args.main)
    emoji_font = open_font(args.emoji)
    main_has = set(main_font.getBestCmap())
    emoji_has = set(emoji_font.getBestCmap())
    emoji = {c for c in wanted if c in emoji_has and (c not in main_has or c >= 0x1F000)}
    emoji |= EMOJI_EXTRA & emoji_has
    text = {c for c in wanted if c in main_has}
    os.makedirs(args.out, exist_ok=True)
    main_size = write_subset(main_font, text, os.path.join(args.out, "main.ttf"))
    emoji_size = write_subset(emoji_font, emoji, os.path.join(args.out, "emoji.ttf"))
    missing = sorted(c for c in wanted if c not in main_has and c not in emoji_has and c >= 0x80)
    print("fonts: text %d characters, %d bytes; emoji %d characters, %d bytes" %
          (len(text), main_size, len(emoji), emoji_size))
    if missing:
        print("fonts: no font has %d characters: %s" %
              (len(missing), " ".join("U+%04X" % c for c in missing[:20])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
