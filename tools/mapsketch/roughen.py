#!/usr/bin/env python3
"""Gives the ground patches of a hand-drawn map source ragged, natural edges.

    python3 tools/mapsketch/roughen.py <source.txt> <salt> [families] [copses] > new.txt

Patches drawn as rectangles and octagons read as pasted shapes. This warps
them by a smooth value noise, so that their edges bulge and bend by a few
cells, lets lakes grow bays and points, and leaves alone every cell where the map's play needs
its ground: roads, walls and the other items of play with the cells round
them (trees, bushes and boulders may stand on any land), the cells of objects
and a margin round them. Water only ever grows (gunship loops and hulls keep
their water) and never into a cell near an item. Objects and comments are
copied unchanged. With a copse share above 0, trees and bushes gather in
copses on open grass well away from objects, starts, roads and the items of
play, where the noise is high. The written map still has to pass `mapc --strict --check`, and the script refuses to write
one whose player starts no longer reach each other.
"""

import math
import sys

# Cells an object covers from its record cell (cols, rows); others cover one.
FOOTPRINT = {
    "player": (2, 2), "turret": (2, 2), "monster": (2, 2), "den": (4, 4),
    "helicopter": (3, 3), "helipad": (3, 3), "teleport": (3, 3), "repair": (3, 3),
    "decoration": (3, 3), "gunship": (5, 5), "wreck": (2, 2), "carcass": (2, 2),
}


def h32(x, y, s):
    v = (x * 374761393 + y * 668265263 + s * 2246822519) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return (v ^ (v >> 16)) & 0xFFFFFFFF


def value_noise(x, y, scale, s):
    gx, gy = x / scale, y / scale
    x0, y0 = math.floor(gx), math.floor(gy)
    fx, fy = gx - x0, gy - y0
    fx = fx * fx * (3 - 2 * fx)
    fy = fy * fy * (3 - 2 * fy)
    r = lambda a, b: h32(a, b, s) / 4294967296.0
    return ((r(x0, y0) * (1 - fx) + r(x0 + 1, y0) * fx) * (1 - fy) +
            (r(x0, y0 + 1) * (1 - fx) + r(x0 + 1, y0 + 1) * fx) * fy)


def noise(x, y, s):
    return (value_noise(x, y, 9, s) * 0.75 + value_noise(x, y, 4, s + 1) * 0.25) * 2 - 1


def main():
    path, salt = sys.argv[1], int(sys.argv[2])
    families = sys.argv[3] if len(sys.argv) > 3 else "dsmg^~"
    copses = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
    lines = open(path).read().split("\n")
    g0 = lines.index("ground") + 1
    g1 = lines.index("end", g0)
    i0 = lines.index("items") + 1
    i1 = lines.index("end", i0)
    ground = [list(l) for l in lines[g0:g1]]
    items = [list(l) for l in lines[i0:i1]]
    rows, cols = len(ground), len(ground[0])

    keep = [[False] * cols for _ in range(rows)]

    def protect(c0, r0, w, h, margin):
        for r in range(r0 - margin, r0 + h + margin):
            for c in range(c0 - margin, c0 + w + margin):
                if 0 <= r < rows and 0 <= c < cols:
                    keep[r][c] = True

    for r in range(rows):
        for c in range(cols):
            if items[r][c] not in ". " and items[r][c] not in "TtYbo":
                protect(c, r, 1, 1, 1)  # walls, barrels, mines, flags keep their ground
            if ground[r][c] == "=":
                keep[r][c] = True
    starts = []
    for line in lines[i1 + 1:]:
        parts = line.split("#")[0].split()
        if len(parts) >= 3 and parts[1].isdigit() and parts[2].isdigit():
            w, h = FOOTPRINT.get(parts[0], (1, 1))
            protect(int(parts[1]), int(parts[2]), w, h, 2)
            if parts[0] == "player":
                starts.append((int(parts[1]), int(parts[2])))
    for r in range(rows):
        for c in range(cols):
            if items[r][c] in "1234":
                starts.append((c, r))
                protect(c, r, 2, 2, 2)

    def inside(c, r):
        return 0 <= c < cols and 0 <= r < rows

    # Lakes grow out from their drawn shores by up to four cells along a
    # smooth noise, so a rectangle of water gets bays and points. A beach of
    # sand that only framed the water goes back to grass.
    water = [(c, r) for r in range(rows) for c in range(cols) if ground[r][c] == "~"]
    near_item = lambda c, r: any(inside(c + x, r + y) and items[r + y][c + x] not in ". "
                                 for x in (-2, -1, 0, 1, 2) for y in (-2, -1, 0, 1, 2))
    if water and "~" in families:
        # each body of water grows alone: a cell that more than one body
        # would reach stays land, so lakes never run into each other
        body = {}
        for start in water:
            if start in body:
                continue
            body[start] = len(body)
            todo = [start]
            while todo:
                c, r = todo.pop()
                for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
                    q = (c + dc, r + dr)
                    if inside(*q) and q not in body and ground[q[1]][q[0]] == "~":
                        body[q] = body[start]
                        todo.append(q)
        owner = [[-1] * cols for _ in range(rows)]
        dist = [[99.0] * cols for _ in range(rows)]
        for (wc, wr) in water:
            for r in range(max(0, wr - 9), min(rows, wr + 10)):
                for c in range(max(0, wc - 9), min(cols, wc + 10)):
                    d = math.hypot(c - wc, r - wr)
                    if d <= 9 and owner[r][c] not in (-1, body[(wc, wr)]):
                        owner[r][c] = -2  # reached by two bodies
                    elif owner[r][c] == -1:
                        owner[r][c] = body[(wc, wr)]
                    if d < dist[r][c]:
                        dist[r][c] = d
        for (wc, wr) in water:
            for r in range(max(0, wr - 3), min(rows, wr + 4)):
                for c in range(max(0, wc - 3), min(cols, wc + 4)):
                    if ground[r][c] == "s" and dist[r][c] <= 3:
                        ground[r][c] = "."
        for r in range(rows):
            for c in range(cols):
                reach = 0.5 + 1.8 * (noise(c, r, salt + 5) + 1)
                if ground[r][c] != "~" and not keep[r][c] and not near_item(c, r) and \
                        owner[r][c] >= 0 and 0 < dist[r][c] <= reach and ground[r][c] in ".s":
                    ground[r][c] = "~"

    # Every other patch is warped: a cell takes the ground the source drew a
    # few cells away, in a direction and distance that vary smoothly over the
    # map, so straight and octagonal outlines turn into bulges and bays while
    # a patch keeps its place and size. Roads, protected cells, water (which
    # the warp neither moves nor removes) and grounds not named stay as drawn.
    before = [row[:] for row in ground]
    original_ground = [row[:] for row in before]
    amp = 3.0
    for r in range(rows):
        for c in range(cols):
            if keep[r][c] or before[r][c] == "~":
                continue
            dx = amp * noise(c, r, salt + 101) * 1.6
            dy = amp * noise(c, r, salt + 202) * 1.6
            sc = min(cols - 1, max(0, int(round(c + dx))))
            sr = min(rows - 1, max(0, int(round(r + dy))))
            src = before[sr][sc]
            a = before[r][c]
            if src == a or src in "=~":
                continue
            if (src != "." and src not in families) or (a != "." and a not in families):
                continue
            if src == "^" and items[r][c] not in ". ":
                continue
            ground[r][c] = src

    # Scraps the warp cut off from their patch (fewer than a dozen cells of a
    # ground the source did not have there) go back to grass.
    seen = set()
    for r in range(rows):
        for c in range(cols):
            f = ground[r][c]
            if f == "." or f == "~" or (c, r) in seen:
                continue
            part, todo = [(c, r)], [(c, r)]
            seen.add((c, r))
            while todo:
                x, y = todo.pop()
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    q = (x + dx, y + dy)
                    if inside(*q) and q not in seen and ground[q[1]][q[0]] == f:
                        seen.add(q)
                        part.append(q)
                        todo.append(q)
            if len(part) < 12 and all(original_ground[y][x] != f for (x, y) in part):
                for (x, y) in part:
                    ground[y][x] = "."

    # One-cell strips have no tile: a strip of land goes back to grass; where
    # that cannot be (water, protected cells) the cells round it go back to
    # how the source drew them.
    original = [list(l) for l in lines[g0:g1]]

    def strips():
        out = []
        for r in range(rows):
            for c in range(cols):
                f = ground[r][c]
                if f == ".":
                    continue
                same = lambda dc, dr: not inside(c + dc, r + dr) or ground[r + dr][c + dc] == f
                if (not same(0, -1) and not same(0, 1)) or (not same(-1, 0) and not same(1, 0)):
                    out.append((c, r))
        return out

    for _ in range(50):
        bad = strips()
        if not bad:
            break
        for (c, r) in bad:
            if ground[r][c] != "~" and not keep[r][c] and original[r][c] != ground[r][c]:
                ground[r][c] = "."
            else:
                for y in range(r - 1, r + 2):
                    for x in range(c - 1, c + 2):
                        if inside(x, y):
                            ground[y][x] = original[y][x]
    else:
        raise SystemExit("one-cell strips are left")

    if copses > 0:
        far = [[False] * cols for _ in range(rows)]
        for line in lines[i1 + 1:]:
            parts = line.split("#")[0].split()
            if len(parts) >= 3 and parts[1].isdigit() and parts[2].isdigit():
                w, h = FOOTPRINT.get(parts[0], (1, 1))
                c0, r0 = int(parts[1]), int(parts[2])
                for r in range(r0 - 5, r0 + h + 5):
                    for c in range(c0 - 5, c0 + w + 5):
                        if inside(c, r):
                            far[r][c] = True
        for r in range(rows):
            for c in range(cols):
                if items[r][c] not in ". " or ground[r][c] in "=~^":
                    for y in range(r - 2, r + 3):
                        for x in range(c - 2, c + 3):
                            if inside(x, y) and (items[r][c] not in ". " and items[r][c] not in "ToYbt" or
                                                 ground[r][c] == "="):
                                far[y][x] = True
        for (sc, sr) in starts:
            for r in range(sr - 6, sr + 8):
                for c in range(sc - 6, sc + 8):
                    if inside(c, r):
                        far[r][c] = True
        for r in range(1, rows - 1):
            for c in range(1, cols - 1):
                if far[r][c] or items[r][c] not in ". " or ground[r][c] != ".":
                    continue
                n = noise(c, r, salt + 31)
                pick = h32(c, r, salt + 32) / 4294967296.0
                if n > 0.45 and pick < copses:
                    kind = h32(c, r, salt + 33) / 4294967296.0
                    items[r][c] = "T" if kind < 0.5 else ("b" if kind < 0.85 else "Y")

    # The starts still reach each other past water, rock and items.
    def passable(c, r):
        return inside(c, r) and ground[r][c] not in "~^" and items[r][c] in ". *1234"
    seen = {starts[0]}
    todo = [starts[0]]
    while todo:
        c, r = todo.pop()
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            q = (c + dc, r + dr)
            if q not in seen and passable(*q):
                seen.add(q)
                todo.append(q)
    for s in starts[1:]:
        if s not in seen:
            raise SystemExit(f"start {s} is cut off from {starts[0]}")

    lines[g0:g1] = ["".join(row) for row in ground]
    lines[i0:i1] = ["".join(row) for row in items]
    sys.stdout.write("\n".join(lines))


main()
