#!/usr/bin/python3
"""Does an engraving look like its picture?

    engraving_likeness.py PICTURE CANON WIDTH_MM HEIGHT_MM [area|depth [BLOCK_MM]]

A 90-degree V cutter (a cone whose radius is its depth) is run along every
feed move of rs274's canonical output (CANON; arcs read in the plane it
selected, as image-to-gcode's G18 rows need) into a height grid at the
picture's cell size; the picture covers WIDTH_MM x HEIGHT_MM from the origin,
its first row at the top. The share of each block of about BLOCK_MM (2 mm)
that the cut opens (area: halftones of separate dots) or the mean depth of
the cut in it (depth: where cuts overlap) is correlated with the picture's
darkness (255 - grey) in the same blocks, and again with the picture mirrored in X, which a true
engraving must not resemble. Prints "r R mirrored M cut C" (C: the share of
the area the cut opens), exit 0; exit 2 on bad input.
"""
import math
import re
import sys

import numpy as np
from PIL import Image

MOVE = re.compile(r"(SELECT_PLANE|STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\)")

# rs274 names an arc's ends and centre in its plane's order: (first, second,
# axis) are the indices of x, y, z (0, 1, 2).
PLANE_AXES = {"CANON_PLANE_XY": (0, 1, 2), "CANON_PLANE_XZ": (2, 0, 1), "CANON_PLANE_YZ": (1, 2, 0)}


def arc_points(start, args, axes, chord):
    """The points along an arc from start (x, y, z), at most chord apart."""
    first, second, axis = axes
    end = [0.0, 0.0, 0.0]
    end[first], end[second], end[axis] = args[0], args[1], args[5]
    c1, c2, turn = args[2], args[3], int(args[4])
    a0 = math.atan2(start[second] - c2, start[first] - c1)
    a1 = math.atan2(end[second] - c2, end[first] - c1)
    radius = math.hypot(start[first] - c1, start[second] - c2)
    sweep = a1 - a0
    if turn > 0:
        while sweep <= 0.0:
            sweep += 2 * math.pi
        sweep += 2 * math.pi * (turn - 1)
    else:
        while sweep >= 0.0:
            sweep -= 2 * math.pi
        sweep -= 2 * math.pi * (-turn - 1)
    steps = max(1, int(math.ceil(abs(sweep) * radius / chord)))
    points = []
    for i in range(1, steps + 1):
        t = i / steps
        p = [0.0, 0.0, 0.0]
        p[first] = c1 + radius * math.cos(a0 + sweep * t)
        p[second] = c2 + radius * math.sin(a0 + sweep * t)
        p[axis] = start[axis] + (end[axis] - start[axis]) * t
        points.append(tuple(p))
    points[-1] = tuple(end)
    return points


def feed_segments(canon_text, chord=0.05):
    """The feed moves as (x0, y0, z0, x1, y1, z1); arcs on their circle, in
    the plane rs274 selected, by pieces at most chord long."""
    position = (0.0, 0.0, 0.0)
    axes = PLANE_AXES["CANON_PLANE_XY"]
    segments = []
    for kind, args in MOVE.findall(canon_text):
        if kind == "SELECT_PLANE":
            axes = PLANE_AXES.get(args.strip(), axes)
            continue
        v = [float(a) for a in args.split(",")]
        points = arc_points(position, v, axes, chord) if kind == "ARC_FEED" else [(v[0], v[1], v[2])]
        for p in points:
            if kind != "STRAIGHT_TRAVERSE":
                segments.append(position + p)
            position = p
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
