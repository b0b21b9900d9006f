#!/usr/bin/python3
"""Prints the strokes of a Hershey .jhf face in engraving-font units: one
line per code 32..126, "code strokes", then per stroke "points x y ...".
Font units are 10/21 of a Hershey unit, the baseline (Hershey y = 9) is
y = 0, y grows upwards, x starts at the glyph's left bound."""
import sys

rows = [l for l in open(sys.argv[1], encoding="ascii").read().split("\n") if l]
for code, row in zip(range(32, 127), rows):
    data = row[8:8 + 2 * int(row[5:8])]
    left = ord(data[0]) - 82
    strokes, stroke = [], []
    for i in range(2, len(data), 2):
        if data[i:i + 2] == " R":
            strokes.append(stroke)
            stroke = []
            continue
        x, y = ord(data[i]) - 82, ord(data[i + 1]) - 82
        stroke.append(((x - left) * 10.0 / 21.0, (9 - y) * 10.0 / 21.0))
    strokes = [s for s in strokes + [stroke] if s]
    out = [str(code), str(len(strokes))]
    for s in strokes:
        out.append(str(len(s)))
        out += ["%.6f %.6f" % p for p in s]
    print(" ".join(out))
