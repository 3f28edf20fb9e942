#!/usr/bin/python3
"""Makes the browser version's fonts: each face the game draws with, cut down to the
characters its texts can show, named as the bundled-font lookup expects
(NotoSansCJKTC-Bold.otf, ...).

    subset_fonts.py ASSET_DIR OUT_DIR

The characters come from every text in the assets (string tables, scenes, prefabs). A face
for one language (Japanese, Korean, Simplified Chinese) keeps that language's characters and
everything outside the CJK blocks; the face most languages use (Traditional Chinese) keeps
every character, since a glyph missing in a label's own face is looked for there first.
The faces are found with the build machine's fontconfig (Debian's fonts-noto-cjk and
fonts-noto-core)."""
import glob
import json
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

# family, the string tables whose CJK characters it keeps (None: all of them)
FACES = [
    ("Noto Sans CJK TC", None),
    ("Noto Sans CJK JP", ["ja"]),
    ("Noto Sans CJK KR", ["ko"]),
    ("Noto Sans CJK SC", ["zh"]),
    ("Noto Sans Arabic", None),
    ("Noto Sans", None),
]

# Characters the game makes itself rather than reading from a text: digits and signs of number
# formats (group and decimal separators, Arabic-Indic digits), the ellipsis of cut texts.
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00a0\u202f\u2009\u2026\u00b7\u00d7" + \
    "".join(chr(c) for c in range(0x0660, 0x066E)) + "\u061f\u060c\u200f\u200e"


def texts(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, dict):
        for v in value.values():
            texts(v, out)
    elif isinstance(value, list):
        for v in value:
            texts(v, out)


def chars_of(paths):
    out = set()
    for p in paths:
        with open(p, encoding="utf-8") as f:
            texts(json.load(f), out)
    return out


def is_cjk(c):
    return ord(c) >= 0x2E80 and not (0xFE70 <= ord(c) <= 0xFEFF) and not (0xFB50 <= ord(c) <= 0xFDFF)


def file_name(family, bold):
    return family.replace(" ", "") + ("-Bold.otf" if bold else "-Regular.otf")


def find(family, bold):
    style = ":weight=bold" if bold else ":weight=regular"
    r = subprocess.run(["fc-match", "-f", "%{file}\n%{index}\n%{family}\n%{weight}", family + style + ":slant=0"],
                       capture_output=True, text=True, check=True)
    path, index, families, weight = r.stdout.split("\n")
    if family not in families.split(","):
        sys.exit(f"subset_fonts: font '{family}' is not installed (Debian: fonts-noto-cjk, fonts-noto-core)")
    if bold != (int(weight) >= 180):
        return None
    return path, int(index)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    tables = {os.path.basename(d): glob.glob(os.path.join(d, "*.json"))
              for d in glob.glob(os.path.join(assets, "strings", "*")) if os.path.isdir(d)}
    per_table = {k: chars_of(v) for k, v in tables.items()}
    others = chars_of(glob.glob(os.path.join(assets, "scenes", "**", "*.json"), recursive=True) +
                      glob.glob(os.path.join(assets, "prefabs", "**", "*.json"), recursive=True))
    everything = set(EXTRA) | others
    for s in per_table.values():
        everything |= s
    non_cjk = {c for c in everything if not is_cjk(c)}
    total = 0
    for family, languages in FACES:
        if languages is None:
            keep = everything
        else:
            keep = set(non_cjk)
            for lang in languages:
                keep |= per_table.get(lang, set())
        for bold in (False, True):
            found = find(family, bold)
            if not found:
                continue
            path, index = found
            font = TTFont(path, fontNumber=index, lazy=False) if path.endswith((".ttc", ".otc")) else TTFont(path)
            options = subset.Options()
            options.layout_features = ["*"]  # Arabic joining, CJK forms and ligatures stay
            options.name_IDs = ["*"]
            options.notdef_outline = True
            options.hinting = False
            options.desubroutinize = False
            sub = subset.Subsetter(options)
            sub.populate(unicodes=[ord(c) for c in keep])
            sub.subset(font)
            dest = os.path.join(out_dir, file_name(family, bold))
            font.save(dest)
            total += os.path.getsize(dest)
            print(f"subset_fonts: {os.path.basename(dest)} {len(keep)} characters, "
                  f"{os.path.getsize(dest) // 1024} KiB")
    print(f"subset_fonts: {total // 1024} KiB in all")


if __name__ == "__main__":
    main()
