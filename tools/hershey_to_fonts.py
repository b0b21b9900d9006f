#!/usr/bin/python3
"""Converts Hershey faces (".jhf" of the Debian package hershey-fonts-data)
into the engraving-font sources of data/fonts/, once; the build reads only
data/fonts/. Run from the project root:

    tools/hershey_to_fonts.py [/usr/share/hershey-fonts] [data/fonts]

A .jhf line holds a glyph: a 5-character number, a 3-character count of
coordinate pairs, then the pairs as letters ('R' = 0): the first pair is
the left and right bound, " R" lifts the pen. y grows downwards; capitals
run from -12 to the baseline at 9. The 96 lines are the codes 32..126 and a
small ring, which becomes the degree sign.

Font units: 10/21 of a Hershey unit, so capitals are 10 units high; the
baseline is y = 0 and the origin the glyph's left bound. Accented letters
of code page 437 are composed from a base letter and an accent drawn here,
and so are the German sharp s and the degree sign (when a face lacks one).
"""
import os
import sys

SCALE = 10.0 / 21.0
BASELINE = 9

# (face, file stem, description, kerned)
FACES = [
    ("rowmans", "G1500010", "Antiqua einfach", True),
    ("rowmand", "G1500020", "Antiqua doppelt", True),
    ("scripts", "G1500030", "Schreibschrift", False),
    ("greeks", "G1500040", "Griechisch einfach", False),
]

ACKNOWLEDGEMENTS = """\
The glyphs of codes 32..126 come from the Hershey Fonts.
- The Hershey Fonts were originally created by Dr. A. V. Hershey while
  working at the U. S. National Bureau of Standards.
- The format of the Font data in this distribution was originally created by
    James Hurt
    Cognition, Inc.
    900 Technology Park Drive
    Billerica, MA 01821
    (mit-eddie!ci-dandelion!hurt)
The font data may be converted into any other format except the format
distributed by the U.S. NTIS; this is not that format."""

# Pair amounts in font units for the pairs the font format lists.
KERNS = [
    ("A", "T", -0.6), ("A", "V", -0.8), ("A", "W", -0.5), ("A", "Y", -0.8), ("A", "v", -0.4),
    ("A", "w", -0.3), ("A", "y", -0.4), ("F", ",", -1.0), ("F", ".", -1.0), ("F", "A", -0.6),
    ("L", "T", -0.8), ("L", "V", -0.8), ("L", "W", -0.5), ("L", "Y", -0.8), ("L", "y", -0.4),
    ("P", ",", -1.2), ("P", ".", -1.2), ("P", "A", -0.6), ("R", "T", -0.3), ("R", "V", -0.3),
    ("R", "Y", -0.3), ("T", ",", -1.0), ("T", "-", -0.8), ("T", ".", -1.0), ("T", "A", -0.6),
    ("T", "a", -1.0), ("T", "c", -1.0), ("T", "e", -1.0), ("T", "o", -1.0), ("T", "r", -0.6),
    ("T", "s", -0.8), ("T", "u", -0.6), ("T", "w", -0.6), ("T", "y", -0.6), ("V", ",", -1.0),
    ("V", ".", -1.0), ("V", "A", -0.8), ("V", "a", -0.8), ("V", "e", -0.8), ("V", "o", -0.8),
    ("V", "u", -0.4), ("W", "A", -0.5), ("W", "a", -0.5), ("W", "e", -0.5), ("W", "o", -0.5),
    ("Y", ",", -1.0), ("Y", ".", -1.0), ("Y", "A", -0.8), ("Y", "a", -1.0), ("Y", "e", -1.0),
    ("Y", "o", -1.0), ("r", ",", -0.6), ("r", ".", -0.6), ("v", ",", -0.6), ("v", ".", -0.6),
    ("w", ",", -0.4), ("w", ".", -0.4), ("y", ",", -0.6), ("y", ".", -0.6),
]

# Accents in font units, centred on x = 0, standing on y = 0.
PARTS = {
    "dieresis": ["move -0.98 0.45", "arc 0.45 0 360", "move 1.88 0.45", "arc 0.45 0 360"],
    "acute": ["path -0.5 0 0.9 1.6"],
    "grave": ["path 0.5 0 -0.9 1.6"],
    "circumflex": ["path -1.4 0 0 1.3 1.4 0"],
    "tilde": ["move -1.6 0.2", "bezier1 -0.8 1.6", "bezier2 0.8 -0.6", "bezier3 1.6 0.8"],
    "ring": ["move 0.8 0.8", "arc 0.8 0 360"],
    "cedilla": ["path 0 0 -0.4 -0.9 0.5 -1.1 0.6 -1.7 -0.1 -2.1 -0.9 -1.9"],
}

LOWER, UPPER, BELOW = "lower", "upper", "below"
ACCENT_HEIGHT = {LOWER: 7.6, UPPER: 11.0, BELOW: 0.0}

# Accented letters of code page 437: (code, base, accent, placement).
COMPOSED = [
    (0x80, "'C'", "cedilla", BELOW), (0x81, "'u'", "dieresis", LOWER), (0x82, "'e'", "acute", LOWER),
    (0x83, "'a'", "circumflex", LOWER), (0x84, "'a'", "dieresis", LOWER), (0x85, "'a'", "grave", LOWER),
    (0x86, "'a'", "ring", LOWER), (0x87, "'c'", "cedilla", BELOW), (0x88, "'e'", "circumflex", LOWER),
    (0x89, "'e'", "dieresis", LOWER), (0x8A, "'e'", "grave", LOWER), (0x8B, "dotless_i", "dieresis", LOWER),
    (0x8C, "dotless_i", "circumflex", LOWER), (0x8D, "dotless_i", "grave", LOWER),
    (0x8E, "'A'", "dieresis", UPPER), (0x8F, "'A'", "ring", UPPER), (0x90, "'E'", "acute", UPPER),
    (0x93, "'o'", "circumflex", LOWER), (0x94, "'o'", "dieresis", LOWER), (0x95, "'o'", "grave", LOWER),
    (0x96, "'u'", "circumflex", LOWER), (0x97, "'u'", "grave", LOWER), (0x98, "'y'", "dieresis", LOWER),
    (0x99, "'O'", "dieresis", UPPER), (0x9A, "'U'", "dieresis", UPPER), (0xA0, "'a'", "acute", LOWER),
    (0xA1, "dotless_i", "acute", LOWER), (0xA2, "'o'", "acute", LOWER), (0xA3, "'u'", "acute", LOWER),
    (0xA4, "'n'", "tilde", LOWER), (0xA5, "'N'", "tilde", UPPER),
]

# The sharp s (code page 437: 0xE1), drawn with two splines.
SHARP_S = [
    "move 1.4 0",
    "line 1.4 7.4",
    "spline 1.4 8.4",
    "through 2.4 9.6",
    "through 4.0 9.9",
    "through 5.3 8.9",
    "through 5.2 7.2",
    "through 3.6 5.9",
    "spline 3.0 5.6",
    "spline 4.4 5.9",
    "through 6.0 5.0",
    "through 6.5 3.0",
    "through 5.5 0.6",
    "through 3.6 0.0",
    "spline 2.8 0.2",
]
SHARP_S_ADVANCE = 8.1


def read_glyphs(path):
    """The glyphs of a .jhf file as (left, right, strokes in Hershey units)."""
    text = open(path, encoding="ascii").read().split("\n")
    glyphs, pending = [], ""
    for line in text:
        pending += line
        if len(pending) < 8:
            continue
        count = int(pending[5:8])
        if len(pending) < 8 + 2 * count:
            continue  # a long glyph continues on the next line
        data = pending[8:8 + 2 * count]
        pending = ""
        left, right = ord(data[0]) - 82, ord(data[1]) - 82
        strokes, stroke = [], []
        for i in range(2, len(data), 2):
            pair = data[i:i + 2]
            if pair == " R":
                strokes.append(stroke)
                stroke = []
            else:
                stroke.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
        strokes.append(stroke)
        glyphs.append((left, right, [s for s in strokes if s]))
    return glyphs


def fmt(v):
    s = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def glyph_lines(left, right, strokes):
    out = []
    for stroke in strokes:
        pts = [(x - left, BASELINE - y) for x, y in stroke]
        if len(pts) == 1:
            pts = pts * 2  # a lone point is drawn as a line of no length
        out.append("path " + " ".join(fmt(x * SCALE) + " " + fmt(y * SCALE) for x, y in pts))
    return out


def code_token(code):
    c = chr(code)
    return "'%s'" % c if 33 <= code < 127 and c != "#" else str(code)


def dotless_i(glyphs):
    left, right, strokes = glyphs[ord("i") - 32]
    x_height = 7.2 / SCALE
    kept = [s for s in strokes if min(BASELINE - y for _, y in s) < x_height]
    return left, right, kept


def advance_of(glyph):
    return (glyph[1] - glyph[0]) * SCALE


def write_font(jhf, stem, description, kerned, out_folder):
    glyphs = read_glyphs(jhf)
    lines = ["# " + stem + ".VZE: " + description + ", from the Hershey face " + os.path.basename(jhf) + ","]
    lines.append("# made by tools/hershey_to_fonts.py.")
    lines += ["# " + l if l else "#" for l in ACKNOWLEDGEMENTS.split("\n")]
    lines += ["", "description " + description]
    if kerned:
        lines += ["kern %s %s %s" % (code_token(ord(a)), code_token(ord(b)), fmt(v)) for a, b, v in KERNS]
    for i, (left, right, strokes) in enumerate(glyphs[:95]):
        lines += ["", "# " + repr(chr(32 + i)), "glyph %s %s" % (code_token(32 + i), fmt(advance_of(glyphs[i])))]
        lines += glyph_lines(left, right, strokes)
    if len(glyphs) > 95:
        left, right, strokes = glyphs[95]
        lines += ["", "# degree sign", "glyph 248 %s" % fmt(advance_of(glyphs[95]))]
        lines += glyph_lines(left, right, strokes)
    lines += ["", "# sharp s", "glyph 225 %s" % fmt(SHARP_S_ADVANCE)] + SHARP_S
    dl = dotless_i(glyphs)
    lines += ["", "part dotless_i %s" % fmt(advance_of(dl))] + glyph_lines(*dl)
    for name, strokes in PARTS.items():
        lines += ["", "part %s 0" % name] + strokes
    lines.append("")
    for code, base, accent, placement in COMPOSED:
        base_code = ord("i") if base == "dotless_i" else ord(base[1])
        dx = -glyphs[base_code - 32][0] * SCALE  # Hershey glyphs are centred on x = 0
        lines.append("compose %d %s %s %s %s" % (code, base, accent, fmt(dx), fmt(ACCENT_HEIGHT[placement])))
    with open(os.path.join(out_folder, stem + ".txt"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hershey-fonts"
    out = sys.argv[2] if len(sys.argv) > 2 else "data/fonts"
    os.makedirs(out, exist_ok=True)
    for face, stem, description, kerned in FACES:
        write_font(os.path.join(source, face + ".jhf"), stem, description, kerned, out)
    with open(os.path.join(out, "HERSHEY.TXT"), "w", encoding="ascii") as f:
        f.write(ACKNOWLEDGEMENTS.replace("\n", "\r\n") + "\r\n")


if __name__ == "__main__":
    main()
