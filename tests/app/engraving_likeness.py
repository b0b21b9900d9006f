#!/usr/bin/python3
"""Does an engraving look like its picture?

    engraving_likeness.py PICTURE CANON WIDTH_MM HEIGHT_MM [area|depth [BLOCK_MM]]

A 90-degree V cutter (a cone whose radius is its depth) is run along every
feed move of rs274's canonical output (CANON) into a height grid at the
picture's cell size; the picture covers WIDTH_MM x HEIGHT_MM from the origin,
its first row at the top. The share of each block of about BLOCK_MM (2 mm)
that the cut opens (area: halftones of separate dots) or the mean depth of
the cut in it (depth: where cuts overlap) is correlated with the picture's
darkness (255 - grey) in the same blocks, and again with the picture mirrored in X, which a true
engraving must not resemble. Prints "r R mirrored M cut C" (C: the share of
the area the cut opens), exit 0; exit 2 on bad input.
"""
import re
import sys

import numpy as np
from PIL import Image

MOVE = re.compile(r"(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\)")


def feed_segments(canon_text):
    """The feed moves as (x0, y0, z0, x1, y1, z1); arcs by their chords."""
    x = y = z = 0.0
    segments = []
    for kind, args in MOVE.findall(canon_text):
        v = [float(a) for a in args.split(",")]
        nx, ny, nz = (v[0], v[1], v[5]) if kind == "ARC_FEED" else (v[0], v[1], v[2])
        if kind != "STRAIGHT_TRAVERSE":
            segments.append((x, y, z, nx, ny, nz))
        x, y, z = nx, ny, nz
    return segments


def carve(segments, rows, cols, cell):
    """The depth the cone leaves in every cell (0 where it never cut)."""
    depth = np.zeros((rows, cols))
    centres_x = (np.arange(cols) + 0.5) * cell
    centres_y = (rows - np.arange(rows) - 0.5) * cell  # row 0 at the top
    for x0, y0, z0, x1, y1, z1 in segments:
        if min(z0, z1) >= 0.0:
            continue
        steps = max(1, int(np.ceil(np.hypot(x1 - x0, y1 - y0) / (cell / 2))))
        for t in np.linspace(0.0, 1.0, steps + 1):
            d = -(z0 + (z1 - z0) * t)
            if d <= 0.0:
                continue
            px, py = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            c0 = max(0, int((px - d) / cell))
            c1 = min(cols, int((px + d) / cell) + 2)
            r0 = max(0, int((rows * cell - py - d) / cell))
            r1 = min(rows, int((rows * cell - py + d) / cell) + 2)
            if c0 >= c1 or r0 >= r1:
                continue
            dx = centres_x[c0:c1][None, :] - px
            dy = centres_y[r0:r1][:, None] - py
            cut = d - np.sqrt(dx * dx + dy * dy)
            np.maximum(depth[r0:r1, c0:c1], cut, out=depth[r0:r1, c0:c1])
    return depth


def block_means(values, block):
    rows, cols = (values.shape[0] // block) * block, (values.shape[1] // block) * block
    v = values[:rows, :cols]
    return v.reshape(rows // block, block, cols // block, block).mean(axis=(1, 3))


def main():
    if len(sys.argv) not in (5, 6, 7) or (len(sys.argv) > 5 and sys.argv[5] not in ("area", "depth")):
        print(__doc__, file=sys.stderr)
        return 2
    picture, canon, width_mm, height_mm = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    measure = sys.argv[5] if len(sys.argv) > 5 else "area"
    block_mm = float(sys.argv[6]) if len(sys.argv) > 6 else 2.0
    grey = np.asarray(Image.open(picture).convert("L"), dtype=float)
    rows, cols = grey.shape
    cell = width_mm / cols
    if abs(rows * cell - height_mm) > 2 * cell:
        print(f"the picture's {cols} x {rows} pixels do not fit {width_mm} x {height_mm} mm", file=sys.stderr)
        return 2
    with open(canon, encoding="latin-1") as f:
        segments = feed_segments(f.read())
    depth = carve(segments, rows, cols, cell)
    opened = (depth > 0.0).astype(float)
    block = max(1, int(round(block_mm / cell)))
    cut = block_means(opened if measure == "area" else depth, block).ravel()
    dark = block_means(255.0 - grey, block).ravel()
    mirrored = block_means(255.0 - grey[:, ::-1], block).ravel()
    if cut.std() == 0.0 or dark.std() == 0.0:
        print("r 0 mirrored 0 cut %.4f" % opened.mean())
        return 0
    r = np.corrcoef(cut, dark)[0, 1]
    rm = np.corrcoef(cut, mirrored)[0, 1]
    print("r %.4f mirrored %.4f cut %.4f" % (r, rm, opened.mean()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
