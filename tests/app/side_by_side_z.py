#!/usr/bin/python3
"""Do two engravings of one depth map cut the same depths?

    side_by_side_z.py CANON_A CANON_B COLUMNS ROWS PIXEL_MM MARGIN_MM DX DY [EVERY]

CANON_A and CANON_B are rs274's canonical output of two programs that cut
a picture of COLUMNS x ROWS pixels, PIXEL_MM apart, by rows along x. In
A's frame the pixel in column j and row i (row 0 at the top) stands at
x = j * PIXEL_MM, y = (ROWS - 1 - i) * PIXEL_MM; B's point (x, y) stands for
A's (x + DX, y + DY). Along every EVERY-th row of B (default 5), at B's
pixel steps, at least MARGIN_MM inside the picture, the deepest Z of B's
feed moves is compared with A's there, which is taken between A's rows on
either side (linear in y; the rows need not meet). Arcs in the XZ plane
are followed on their circle. Prints "compared N within W beyond B largest
D missing M" (W: the share within 0.05 mm, B: the count beyond 0.2 mm, D
the largest difference, M the points one of the programs does not cut),
exit 0; exit 2 on bad input.
"""
import math
import re
import sys

MOVE = re.compile(r"(SELECT_PLANE|STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\)")


def row_cuts(canon_text, ys, tolerance):
    """For each wanted y, the feed pieces along it: (x0, x1, z(x))."""
    cuts = {y: [] for y in ys}
    x = y = z = 0.0
    plane = "CANON_PLANE_XY"
    for kind, args in MOVE.findall(canon_text):
        if kind == "SELECT_PLANE":
            plane = args.strip()
            continue
        v = [float(a) for a in args.split(",")]
        if kind == "ARC_FEED" and plane == "CANON_PLANE_XZ":
            nz, nx, cz, cx, ny = v[0], v[1], v[2], v[3], v[5]
        elif kind == "ARC_FEED":
            nx, ny, nz, cx, cz = v[0], v[1], v[5], None, None
        else:
            nx, ny, nz, cx, cz = v[0], v[1], v[2], None, None
        if kind != "STRAIGHT_TRAVERSE" and abs(ny - y) < tolerance and abs(nx - x) > 1e-9:
            row = min(ys, key=lambda w: abs(w - ny))
            if abs(row - ny) < tolerance:
                cuts[row].append(piece(x, z, nx, nz, cx, cz, v[4] if kind == "ARC_FEED" else 0))
        x, y, z = nx, ny, nz
    return cuts


def piece(x0, z0, x1, z1, cx, cz, rotation):
    lo, hi = min(x0, x1), max(x0, x1)
    if cx is None:
        return (lo, hi, lambda x: z0 + (z1 - z0) * (x - x0) / (x1 - x0))
    r = math.hypot(x0 - cx, z0 - cz)
    # The arc between its ends: the half of the circle (above or below the
    # centre) that holds the chord's midpoint side.
    mid = (z0 + z1) / 2.0
    below = mid < cz

    def on_circle(x):
        d = r * r - (x - cx) ** 2
        h = math.sqrt(d) if d > 0 else 0.0
        return cz - h if below else cz + h

    return (lo, hi, on_circle)


def depth_at(pieces, x):
    zs = [f(x) for lo, hi, f in pieces if lo - 1e-6 <= x <= hi + 1e-6]
    return min(zs) if zs else None


def rows_of(canon_text, tolerance):
    """The y of every feed move along x."""
    ys = set()
    x = y = 0.0
    for kind, args in MOVE.findall(canon_text):
        if kind in ("SELECT_PLANE", "ARC_FEED"):
            continue
        v = [float(a) for a in args.split(",")]
        if kind == "STRAIGHT_FEED" and abs(v[1] - y) < tolerance and abs(v[0] - x) > 1e-9:
            ys.add(round(v[1], 3))
        x, y = v[0], v[1]
    return sorted(ys)


def depth_between_rows(cuts, below, above, y, x):
    """Z at (x, y) from the rows just below and above y, linear in y."""
    zb, za = depth_at(cuts[below], x), depth_at(cuts[above], x)
    if zb is None or za is None:
        return None
    if above == below:
        return zb
    return zb + (za - zb) * (y - below) / (above - below)


def main():
    if len(sys.argv) < 9:
        sys.exit(2)
    try:
        a, b = (open(n, encoding="latin-1").read() for n in sys.argv[1:3])
        cols, rows = int(sys.argv[3]), int(sys.argv[4])
        pixel, margin, dx, dy = (float(v) for v in sys.argv[5:9])
        every = int(sys.argv[9]) if len(sys.argv) > 9 else 5
    except (OSError, ValueError):
        sys.exit(2)
    tolerance = pixel / 100.0
    rows_a, rows_b = rows_of(a, tolerance), rows_of(b, tolerance)
    if not rows_a or not rows_b:
        sys.exit(2)
    top, right = (rows - 1) * pixel - margin, (cols - 1) * pixel - margin
    ys = [y for y in rows_b[::every] if margin <= y + dy <= top]
    xs = [j * pixel for j in range(-cols, 2 * cols) if margin <= j * pixel + dx <= right]
    around = {}
    for y in ys:
        below = max([r for r in rows_a if r <= y + dy + 1e-6], default=rows_a[0])
        above = min([r for r in rows_a if r >= y + dy - 1e-6], default=rows_a[-1])
        around[y] = (below, above)
    ca = row_cuts(a, sorted({r for pair in around.values() for r in pair}), tolerance)
    cb = row_cuts(b, ys, tolerance)
    compared = within = beyond = missing = 0
    largest = 0.0
    for y in ys:
        for x in xs:
            za = depth_between_rows(ca, around[y][0], around[y][1], y + dy, x + dx)
            zb = depth_at(cb[y], x)
            if za is None or zb is None:
                missing += 1
                continue
            d = abs(za - zb)
            compared += 1
            within += d <= 0.05
            beyond += d > 0.2
            largest = max(largest, d)
    share = within / compared if compared else 0.0
    print("compared %d within %.4f beyond %d largest %.4f missing %d" % (compared, share, beyond, largest, missing))


if __name__ == "__main__":
    main()
