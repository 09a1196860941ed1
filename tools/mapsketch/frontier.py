#!/usr/bin/env python3
"""Writes data/maps/frontier.txt, the 256 x 256 map, from a hand-laid plan.

Every feature below (river courses, roads, bases, regions, outposts) is placed
by hand in map cells; the script only draws them: it widens polylines into
rivers and roads, gives patches a ragged natural edge with a small value
noise, scatters trees and rocks inside the regions they belong to and checks
that every base can reach every other one. Edit the plan here and run

    python3 tools/mapsketch/frontier.py > data/maps/frontier.txt

then compile with `mapc --strict --check`. The output is the same for the same
script (its noise is a hash, not a random generator).
"""

import math
import sys

N = 256
SEED = 1931

ground = [["." for _ in range(N)] for _ in range(N)]
items = [["." for _ in range(N)] for _ in range(N)]
reserved = [[False] * N for _ in range(N)]  # no scattered items here
objects = []  # (comment or None, line)


# ---- hash noise -------------------------------------------------------------

def h32(x, y, s=0):
    v = (x * 374761393 + y * 668265263 + (SEED + s) * 2246822519) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return (v ^ (v >> 16)) & 0xFFFFFFFF


def rnd(x, y, s=0):
    """A value in [0, 1) fixed for a cell and a salt."""
    return h32(x, y, s) / 4294967296.0


def value_noise(x, y, scale, s=0):
    gx, gy = x / scale, y / scale
    x0, y0 = math.floor(gx), math.floor(gy)
    fx, fy = gx - x0, gy - y0
    fx = fx * fx * (3 - 2 * fx)
    fy = fy * fy * (3 - 2 * fy)
    a = rnd(x0, y0, s)
    b = rnd(x0 + 1, y0, s)
    c = rnd(x0, y0 + 1, s)
    d = rnd(x0 + 1, y0 + 1, s)
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def fbm(x, y, s=0):
    """Noise in about [-1, 1] with detail at 12, 6 and 3 cells."""
    v = (value_noise(x, y, 12, s) * 0.55 + value_noise(x, y, 6, s + 7) * 0.3 +
         value_noise(x, y, 3, s + 13) * 0.15)
    return v * 2 - 1


# ---- drawing ----------------------------------------------------------------

def inside(c, r):
    return 0 <= c < N and 0 <= r < N


def catmull(points, step=0.25):
    """A smooth curve through the points, sampled about every quarter cell."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        seg = math.hypot(p2[0] - p1[0], p2[1] - p1[1])
        n = max(1, int(seg / step))
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t +
                                    (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2 +
                                    (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in range(2)))
    out.append(points[-1])
    return out


def stroke(points, half, ch, rough=0.0, salt=0, layer=None, smooth=True):
    """Paints every cell whose centre lies within `half` (+ noise) of the curve."""
    layer = layer if layer is not None else ground
    curve = catmull(points) if smooth else points
    reach = int(half + abs(rough) + 2)
    done = set()
    for (px, py) in curve:
        for r in range(int(py) - reach, int(py) + reach + 1):
            for c in range(int(px) - reach, int(px) + reach + 1):
                if (c, r) in done or not inside(c, r):
                    continue
                w = half + rough * fbm(c, r, salt)
                if math.hypot(c + 0.5 - px, r + 0.5 - py) <= w:
                    layer[r][c] = ch
                    done.add((c, r))
    return done


def blob(cx, cy, rx, ry, ch, rough=0.25, salt=0, where=None):
    """A ragged ellipse; `where` limits it to cells a test accepts."""
    cells = []
    for r in range(int(cy - ry * 1.5) - 1, int(cy + ry * 1.5) + 2):
        for c in range(int(cx - rx * 1.5) - 1, int(cx + rx * 1.5) + 2):
            if not inside(c, r):
                continue
            d = math.hypot((c + 0.5 - cx) / rx, (r + 0.5 - cy) / ry)
            if d <= 1 + rough * fbm(c, r, salt) and (where is None or where(c, r)):
                ground[r][c] = ch
                cells.append((c, r))
    return cells


def rect(c0, r0, w, h, ch, layer=None):
    layer = layer if layer is not None else ground
    for r in range(r0, r0 + h):
        for c in range(c0, c0 + w):
            layer[r][c] = ch


def reserve(c0, r0, w, h, margin=0):
    for r in range(r0 - margin, r0 + h + margin):
        for c in range(c0 - margin, c0 + w + margin):
            if inside(c, r):
                reserved[r][c] = True


def obj(line, c=None, r=None, w=1, h=1, margin=1):
    objects.append(line)
    if c is not None:
        reserve(c, r, w, h, margin)


def comment(text):
    objects.append("")
    objects.append("# " + text)


# ---- the plan -----------------------------------------------------------------
#
# Four lands round a river that runs from north to south through the middle:
#   north-west  Pinewood: forest on grass with dirt tracks and clearings;
#   north-east  Redrock: sand and gravel badlands, rock mesas, monster dens;
#   south-west  the Fens: mud, ponds and a lake with a gunship, saplings;
#   south-east  the Quarry: gravel pits and an airfield with helicopters.
# The Fenbrook parts the west lands; the Spine, a rock ridge with two passes,
# parts the east ones. In the middle the east-west road crosses the river at
# the Crossing, two walled bridgeheads with gates and guns. Each player has a
# walled base in his corner; a ring road links the bases and crosses the
# river on two bridges; fords and passes are the other ways through.

# -- regions' ground (drawn first, water and roads over them) -------------------

# Redrock: sand fields with gravel patches
for (cx, cy, rx, ry) in [(190, 40, 26, 16), (232, 64, 18, 22), (176, 80, 22, 14), (210, 96, 24, 10)]:
    blob(cx, cy, rx, ry, "s", 0.3, salt=1)
for (cx, cy, rx, ry) in [(160, 56, 10, 7), (214, 72, 8, 6), (243, 98, 7, 6)]:
    blob(cx, cy, rx, ry, "g", 0.3, salt=2)

# the Fens: mud with grass islands
for (cx, cy, rx, ry) in [(30, 166, 16, 9), (48, 176, 9, 6), (74, 176, 13, 8), (16, 196, 10, 12),
                         (100, 200, 12, 10), (110, 176, 7, 5), (58, 238, 16, 7), (86, 240, 8, 5),
                         (10, 226, 6, 8)]:
    blob(cx, cy, rx, ry, "m", 0.5, salt=3)


# the Quarry: gravel all round the pits
for (cx, cy, rx, ry) in [(186, 208, 30, 14), (240, 176, 14, 20), (164, 236, 18, 10)]:
    blob(cx, cy, rx, ry, "g", 0.3, salt=4)

# Pinewood: dirt clearings in the forest
for (cx, cy, rx, ry) in [(70, 62, 9, 6), (46, 96, 7, 5), (92, 92, 8, 6)]:
    blob(cx, cy, rx, ry, "d", 0.3, salt=5)

# farmland round the Crossing: each field ploughed in strips of four cells
# with a grass balk between them
FIELDS = [(86, 104, 14, 10), (144, 188, 14, 10), (88, 152, 14, 12), (160, 100, 14, 9)]
for (c0, r0, w, h) in FIELDS:
    for x in range(c0, c0 + w, 5):
        rect(x, r0, min(4, c0 + w - x), h, "d")

# -- rock: the Spine, mesas, the quarry pits, outcrops ------------------------
SPINE = [(258, 122), (238, 117), (216, 124), (196, 118), (176, 125), (158, 119)]
spine = stroke(SPINE, 2.6, "^", 1.1, salt=6)
# two passes through the Spine, one for the east road and one at the old mine
for pass_c in (204, 222):
    for r in range(108, 138):
        for c in range(pass_c - 3, pass_c + 4):
            if ground[r][c] == "^":
                ground[r][c] = "g"
for (cx, cy, rx, ry) in [(200, 56, 5, 4), (168, 68, 4, 3), (238, 44, 4, 5), (186, 92, 4, 3)]:
    blob(cx, cy, rx, ry, "^", 0.25, salt=7)
for (cx, cy, rx, ry) in [(180, 206, 7, 4), (200, 214, 5, 4), (244, 170, 4, 6)]:
    blob(cx, cy, rx, ry, "^", 0.25, salt=8)
for (cx, cy, rx, ry) in [(56, 72, 3, 3), (100, 66, 4, 3), (20, 110, 3, 4)]:
    blob(cx, cy, rx, ry, "^", 0.3, salt=9)

# -- water ------------------------------------------------------------------------
RIVER = [(121, -3), (118, 18), (125, 40), (127, 56), (127, 90), (122, 104), (126, 128), (133, 150),
         (127, 172), (134, 196), (140, 214), (133, 236), (137, 259)]
stroke(RIVER, 3.4, "~", 1.0, salt=10)
FENBROOK = [(-3, 140), (20, 135), (44, 143), (70, 137), (96, 146), (128, 152)]
stroke(FENBROOK, 2.6, "~", 0.8, salt=11)

# the Mere: a lake on the river north of the middle; a gunship circles an island
MERE = (112, 58)  # top-left of the gunship's loop frame (24 x 22 cells)
blob(MERE[0] + 12, MERE[1] + 11, 17, 14, "~", 0.15, salt=12)
rect(MERE[0], MERE[1], 24, 22, "~")
blob(MERE[0] + 12, MERE[1] + 11, 5.5, 4.5, ".", 0.2, salt=13,
     where=lambda c, r: MERE[0] + 7 <= c <= MERE[0] + 16 and MERE[1] + 7 <= r <= MERE[1] + 14)

# Fen lake with its own gunship
FENLAKE = (50, 182)
blob(FENLAKE[0] + 12, FENLAKE[1] + 11, 17, 14, "~", 0.15, salt=14)
rect(FENLAKE[0], FENLAKE[1], 24, 22, "~")
blob(FENLAKE[0] + 12, FENLAKE[1] + 11, 5.5, 4.5, "m", 0.2, salt=15,
     where=lambda c, r: FENLAKE[0] + 7 <= c <= FENLAKE[0] + 16 and FENLAKE[1] + 7 <= r <= FENLAKE[1] + 14)

# ponds in the Fens and an oasis in Redrock
for (cx, cy, rx, ry) in [(80, 170, 5, 4), (14, 176, 4, 3), (96, 212, 5, 4), (66, 226, 4, 3)]:
    blob(cx, cy, rx, ry, "~", 0.3, salt=16)
blob(214, 84, 5, 4, "~", 0.25, salt=17)

# fords: gravel or sand banks across the water
for (cx, cy, rx, ry, ch) in [(76, 139, 4, 6, "g"), (132, 203, 7, 4, "s"), (122, 100, 6, 4, "g")]:
    blob(cx, cy, rx, ry, ch, 0.15, salt=18)

# -- roads ------------------------------------------------------------------------
ROADS = [
    # ring road: north, with the north bridge
    [(30.5, 30.5), (46, 30.5), (58, 33), (80, 29.5), (104, 33), (126, 33.5), (150, 29.5), (176, 34),
     (200, 30.5), (210, 30.5), (226.5, 30.5)],
    # ring road: south, with the south bridge
    [(30.5, 226.5), (46, 226.5), (58, 222), (84, 227), (112, 224), (136, 224.5), (160, 229), (190, 223),
     (200, 226.5), (226.5, 226.5)],
    # ring road: west, with the Fenbrook bridge
    [(30.5, 30.5), (30.5, 46), (33, 56), (28, 84), (33, 110), (32, 140), (27, 168), (33, 198),
     (30.5, 208), (30.5, 226.5)],
    # ring road: east, through the Spine's east pass
    [(226.5, 30.5), (226.5, 46), (229, 58), (223, 86), (222.5, 110), (222.5, 136), (228, 164), (224, 196),
     (226.5, 208), (226.5, 226.5)],
    # the east-west road through the Crossing
    [(33, 110), (60, 116), (86, 124), (98, 128.5), (127, 128.5), (156, 128.5), (172, 136), (204, 138),
     (222.5, 136)],
]
road_cells = set()
for road in ROADS:
    road_cells |= stroke(road, 1.55, "=")
# dirt tracks through Pinewood and to the outposts
TRACKS = [
    [(52, 33), (58, 50), (70, 62), (72, 80), (92, 92), (108, 104)],
    [(33, 84), (46, 96), (60, 102)],
    [(200, 31), (195, 50), (206, 70), (199, 90), (204, 108)],
    [(190, 223), (176, 190), (168, 170)],
]
for t in TRACKS:
    for (c, r) in stroke(t, 1.05, "d"):
        pass

# the Crossing: the middle road is one with the bridge, and the river is
# narrowed between the two bridgeheads
for r in range(126, 131):
    for c in range(112, 142):
        if ground[r][c] == "~":
            ground[r][c] = "="


# ---- one-cell strips: no transition tile fits, so widen or fill them --------

def fix_strips():
    """Water and roads one cell wide grow by a cell; other grounds give way to grass."""
    for _ in range(40):
        bad = []
        for r in range(N):
            for c in range(N):
                f = ground[r][c]
                if f == ".":
                    continue

                def same(dc, dr):
                    cc, rr = c + dc, r + dr
                    return not inside(cc, rr) or ground[rr][cc] == f
                vertical = not same(0, -1) and not same(0, 1)
                horizontal = not same(-1, 0) and not same(1, 0)
                if vertical or horizontal:
                    bad.append((c, r, f, vertical))
        if not bad:
            return
        for (c, r, f, vertical) in bad:
            grown = False
            orth = sum(1 for (dc, dr) in ((0, 1), (0, -1), (1, 0), (-1, 0))
                       if inside(c + dc, r + dr) and ground[r + dr][c + dc] == f)
            if f in "~=" and orth >= 2:
                # grow into the 2 x 2 block round the cell that holds most of its family
                best = None
                for (bc, br) in ((c - 1, r - 1), (c, r - 1), (c - 1, r), (c, r)):
                    block = [(bc + i, br + j) for i in (0, 1) for j in (0, 1)]
                    if not all(inside(*q) for q in block):
                        continue
                    other = [q for q in block if ground[q[1]][q[0]] != f]
                    if any(ground[q[1]][q[0]] in "~=" for q in other):
                        continue
                    if best is None or len(other) < len(best):
                        best = other
                if best is not None:
                    for (cc, rr) in best:
                        ground[rr][cc] = f
                    grown = True
            if not grown:
                ground[r][c] = "."
    raise SystemExit("strips left after 40 passes: %r" % bad[:10])


# ---- bases ------------------------------------------------------------------------

def wall_ring(c0, r0, w, h, ch, gaps):
    """A wall rectangle; gaps are (side, offset, length) cut into it."""
    for c in range(c0, c0 + w):
        items[r0][c] = ch
        items[r0 + h - 1][c] = ch
    for r in range(r0, r0 + h):
        items[r][c0] = ch
        items[r][c0 + w - 1] = ch
    for (side, off, length) in gaps:
        for k in range(length):
            if side == "n":
                items[r0][c0 + off + k] = "."
            elif side == "s":
                items[r0 + h - 1][c0 + off + k] = "."
            elif side == "w":
                items[r0 + off + k][c0] = "."
            else:
                items[r0 + off + k][c0 + w - 1] = "."
    reserve(c0, r0, w, h, 1)


def gate(side, c0, r0, w, h, off, gap):
    """A gate in a wall ring's side with its switches: open outside, close inside."""
    if side in "ns":
        row = r0 if side == "n" else r0 + h - 1
        col = c0 + off
        out_r, in_r = (row - 1, row + 1) if side == "n" else (row + 1, row - 1)
        mid = col + gap // 2
        obj(f"gate {col} {row} axis=h gap={gap}")
        obj(f"switch {mid} {out_r} action=open")
        obj(f"switch {mid} {in_r} action=close")
    else:
        col = c0 if side == "w" else c0 + w - 1
        row = r0 + off
        out_c, in_c = (col - 1, col + 1) if side == "w" else (col + 1, col - 1)
        mid = row + gap // 2
        obj(f"gate {col} {row} axis=v gap={gap}")
        obj(f"switch {out_c} {mid} action=open")
        obj(f"switch {in_c} {mid} action=close")


BASES = [
    # player, wall rectangle (col, row, w, h), gates (side, offset), start cell, repair pad, corner
    (1, (18, 20, 24, 20), [("e", 9), ("s", 11)], (24, 25), (33, 24)),
    (2, (214, 20, 24, 20), [("w", 9), ("s", 11)], (230, 25), (220, 24)),
    (3, (18, 216, 24, 20), [("e", 9), ("n", 11)], (24, 229), (33, 229)),
    (4, (214, 216, 24, 20), [("w", 9), ("n", 11)], (230, 229), (220, 229)),
]


def draw_bases():
    for (player, (c0, r0, w, h), gates, start, pad) in BASES:
        # packed dirt yard inside the walls
        rect(c0 + 1, r0 + 1, w - 2, h - 2, "d")
        gaps = [(side, off, 3) for (side, off) in gates]
        # a narrow postern on the side away from the gates
        far = "n" if player <= 2 else "s"
        gaps.append((far, 4 if player in (1, 3) else w - 7, 2))
        wall_ring(c0, r0, w, h, "#", gaps)
        comment(f"base of player {player}: walled yard, gates with their switches, repair pad")
        for (side, off) in gates:
            gate(side, c0, r0, w, h, off, 3)
        obj(f"player {start[0]} {start[1]} number={player}")
        obj(f"repair {pad[0]} {pad[1]}")
        # a store of shells by the wall
        cc = c0 + 3 if player in (1, 3) else c0 + w - 5
        rr = r0 + h - 4 if player <= 2 else r0 + 3
        obj(f"crate {cc} {rr} weapon=b_cannon")
        obj(f"multiplier {cc + 1} {rr} factor=5")
        for k in (0, 2):
            items[rr + (1 if player <= 2 else -1)][cc + k] = "B"
        # a shed of hard walls open to the yard, with supplies stacked by it;
        # drawn for player 1's base and mirrored into the other corners
        flip_c, flip_r = player in (2, 4), player in (3, 4)

        def at(ox, oy, cw=1, ch=1):
            return (c0 + (w - cw - ox if flip_c else ox), r0 + (h - ch - oy if flip_r else oy))
        for ox in range(15, 20):
            for oy in range(11, 15):
                if ox in (15, 19) or oy in (11, 14):
                    if not (ox == 15 and oy in (12, 13)):
                        c, r = at(ox, oy)
                        items[r][c] = "H"
        for ox in (16, 17, 18):
            c, r = at(ox, 16)
            obj(f"boulder {c} {r} kind=3")


# ---- the Crossing ----------------------------------------------------------------

def draw_crossing():
    comment("the Crossing: two walled bridgeheads on the middle road, gates on their land sides")
    # west bridgehead: hard walls round a yard, road through gates west and east
    for (c0, r0, w, h, gsides) in [(100, 120, 12, 17, ("w", "e")), (142, 120, 12, 17, ("w", "e"))]:
        rect(c0 + 1, r0 + 1, w - 2, h - 2, "g")
        for r in range(127, 130):
            for c in range(c0, c0 + w):
                ground[r][c] = "="
        wall_ring(c0, r0, w, h, "H", [(gsides[0], 7, 3), (gsides[1], 7, 3)])
        for s in gsides:
            gate(s, c0, r0, w, h, 7, 3)
    obj("turret 102 121 kind=cannon", 102, 121, 2, 2)
    obj("turret 102 134 kind=mg", 102, 134, 2, 2)
    obj("flag 109 122", 109, 122)
    obj("turret 150 121 kind=cannon", 150, 121, 2, 2)
    obj("turret 150 134 kind=rocket", 150, 134, 2, 2)
    obj("flag 144 134", 144, 134)
    obj("repair 144 121", 144, 121, 3, 3)
    obj("crate 108 134 weapon=plasma", 108, 134)
    obj("multiplier 109 134 factor=10", 109, 134)
    # the fight for the bridge left its marks
    obj("wreck 118 118 kind=1", 118, 118, 2, 2)
    obj("wreck 136 139 kind=2", 136, 139, 2, 2)
    obj("carcass 94 131", 94, 131, 2, 2)


# ---- outposts: a gun and the flag that claims it, at the other crossings ----------

def draw_outposts():
    comment("outposts: a gun and its flag at each bridge, ford and pass")
    for (line, c, r, w, h) in [
        ("turret 132 36 kind=small", 132, 36, 2, 2),   # north bridge, east bank
        ("flag 135 38", 135, 38, 1, 1),
        ("turret 142 219 kind=small", 142, 219, 2, 2),  # south bridge, east bank
        ("flag 145 221", 145, 221, 1, 1),
        ("turret 36 146 kind=cannon", 36, 146, 2, 2),   # Fenbrook bridge, south bank
        ("flag 39 148", 39, 148, 1, 1),
        ("turret 198 112 kind=mg", 198, 112, 2, 2),     # west pass of the Spine
        ("flag 196 116", 196, 116, 1, 1),
    ]:
        obj(line, c, r, w, h)
        if line.startswith("turret") or line.startswith("tower"):
            # sandbags of brick round the gun's back
            pass


# ---- Redrock's monsters and fire ---------------------------------------------------

def draw_redrock():
    comment("Redrock: dens in the badlands, monsters abroad, fireball sources on the mesas")
    for (line, c, r, w, h) in [
        ("den 186 46", 186, 46, 4, 4),
        ("den 236 80", 236, 80, 4, 4),
        ("monster 170 88", 170, 88, 2, 2),
        ("monster 216 62", 216, 62, 2, 2),
        ("monster 192 100", 192, 100, 2, 2),
    ]:
        obj(line, c, r, w, h, margin=2)
    for (c, r) in [(200, 56), (186, 92), (168, 68)]:
        obj(f"fireball_source {c} {r}", c, r)
    obj("crate 212 88 weapon=ga_rocket", 212, 88)
    obj("multiplier 213 88 factor=50", 213, 88)
    obj("powerup 176 80 kind=speed", 176, 80)
    obj("repair 206 89", 206, 89, 3, 3)  # a watering place by the oasis
    obj("teleport 244 100", 244, 100, 3, 3)


# ---- the Fens --------------------------------------------------------------------

def draw_fens():
    comment("the Fens: a gunship circles the lake's island; a den on the marsh")
    L = FENLAKE
    obj(f"gunship {L[0] + 8} {L[1] + 2} dir=e")
    obj(f"steer {L[0] + 20} {L[1] + 3} dir=s")
    obj(f"steer {L[0] + 20} {L[1] + 18} dir=w")
    obj(f"steer {L[0] + 3} {L[1] + 18} dir=n")
    obj(f"steer {L[0] + 3} {L[1] + 3} dir=e")
    reserve(L[0] - 2, L[1] - 2, 28, 26)
    obj("den 96 186", 96, 186, 4, 4, margin=2)
    obj("monster 60 170", 60, 170, 2, 2, margin=2)
    obj("fire 22 170 size=small", 22, 170, 1, 1, margin=2)
    obj("crate 42 190 weapon=time_bomb", 42, 190)
    obj("multiplier 43 190 factor=10", 43, 190)
    obj("powerup 88 204 kind=invisibility", 88, 204)
    obj("teleport 70 204", 70, 204, 3, 3)
    obj("repair 37 178", 37, 178, 3, 3)


def draw_mere():
    comment("the Mere: a gunship circles the island on the river")
    L = MERE
    obj(f"gunship {L[0] + 8} {L[1] + 2} dir=e")
    obj(f"steer {L[0] + 20} {L[1] + 3} dir=s")
    obj(f"steer {L[0] + 20} {L[1] + 18} dir=w")
    obj(f"steer {L[0] + 3} {L[1] + 18} dir=n")
    obj(f"steer {L[0] + 3} {L[1] + 3} dir=e")
    reserve(L[0] - 2, L[1] - 2, 28, 26)
    obj(f"crate {L[0] + 11} {L[1] + 10} weapon=air_strike", L[0] + 11, L[1] + 10)
    obj(f"multiplier {L[0] + 12} {L[1] + 10} factor=2", L[0] + 12, L[1] + 10)


# ---- the Quarry and its airfield -------------------------------------------------

RUNWAY = (150, 176, 64, 5)


def draw_quarry():
    c0, r0, w, h = RUNWAY
    rect(c0, r0, w, h, "=")
    # apron north of the runway
    rect(166, 160, 40, 16, "g")
    comment("the airfield: helicopters on the apron, a spare pad, hangars with rocket turrets")
    obj("helicopter 172 164", 172, 164, 3, 3, margin=2)
    obj("helicopter 184 164", 184, 164, 3, 3, margin=2)
    obj("helipad 196 164", 196, 164, 3, 3, margin=2)
    obj("repair 190 170", 190, 170, 3, 3)
    # two hangars of hard wall open to the apron
    for hc in (158, 208):
        for r in range(150, 160):
            items[r][hc] = "H"
            items[r][hc + 7] = "H"
        for c in range(hc, hc + 8):
            items[150][c] = "H"
        reserve(hc, 150, 8, 11, 1)
    obj("turret 161 153 kind=rocket", 161, 153, 2, 2)
    obj("turret 211 153 kind=rocket", 211, 153, 2, 2)
    obj("crate 160 157 weapon=time_bomb", 160, 157)
    obj("multiplier 161 157 factor=5", 161, 157)
    obj("crate 213 157 weapon=plasma", 213, 157)
    obj("multiplier 212 157 factor=5", 212, 157)
    comment("the quarry: barrels and mines among the pits, a teleport at the far end")
    obj("teleport 188 196", 188, 196, 3, 3)
    obj("crate 170 214 weapon=mine", 170, 214)
    obj("multiplier 171 214 factor=5", 171, 214)
    obj("powerup 236 150 kind=shield", 236, 150)


def draw_pinewood():
    comment("Pinewood: a woodcutters' camp in the clearing, burnt stumps of an old fire")
    obj("teleport 44 94", 44, 94, 3, 3)
    obj("crate 72 60 weapon=machine_gun", 72, 60)
    obj("multiplier 73 60 factor=10", 73, 60)
    obj("powerup 92 92 kind=shield", 92, 92)
    for (line, c, r) in [("tree 88 88 kind=1 burnt=yes", 88, 88), ("tree 95 96 kind=2 burnt=yes", 95, 96),
                         ("talltree 90 97 burnt=yes", 90, 97), ("sapling 97 89 kind=3 burnt=yes", 97, 89),
                         ("post 86 94 burnt=yes", 86, 94)]:
        obj(line, c, r)
    obj("decoration 66 64 kind=1", 66, 64, 3, 3)


def draw_fields():
    comment("farms round the Crossing")
    obj("powerup 130 100 kind=invisibility", 130, 100)
    obj("crate 94 160 weapon=ga_rocket", 94, 160)
    obj("multiplier 95 160 factor=2", 95, 160)
    obj("decoration 160 104 kind=2", 160, 104, 3, 3)


# ---- scattered items by region ----------------------------------------------------

def region(c, r):
    """Which land a cell belongs to, by the river, the Fenbrook and the Spine."""
    west = c < 124 + 6 * math.sin(r / 30.0)
    if west:
        return "pine" if r < 138 else "fen"
    return "red" if r < 121 else "quarry"


def free(c, r):
    return inside(c, r) and not reserved[r][c] and items[r][c] == "." and ground[r][c] not in "~=^"


def near_road(c, r, d):
    for rr in range(r - d, r + d + 1):
        for cc in range(c - d, c + d + 1):
            if inside(cc, rr) and ground[rr][cc] == "=":
                return True
    return False


def place_looks():
    """Boulders and saplings of a fitting look: rocks (not the crate-like
    boulder) outside the quarry, saplings without the bare pole look."""
    for r in range(N):
        for c in range(N):
            it = items[r][c]
            if it == "o" and region(c, r) != "quarry":
                items[r][c] = "."
                objects.append(f"boulder {c} {r} kind={1 + int(rnd(c, r, 60) * 2)}")
            elif it == "t":
                items[r][c] = "."
                objects.append(f"sapling {c} {r} kind={1 + int(rnd(c, r, 61) * 2)}")


def scatter():
    for r in range(N):
        for c in range(N):
            if not free(c, r):
                continue
            g = ground[r][c]
            land = region(c, r)
            dense = fbm(c, r, 40)
            p = rnd(c, r, 41)
            kind = rnd(c, r, 42)
            roadside = near_road(c, r, 1)
            centre = abs(c - 127) < 42 and abs(r - 128) < 44
            if land == "pine" and not centre:
                if g == "." and not roadside and dense > -0.05 and p < 0.30 + 0.3 * dense:
                    items[r][c] = "T" if kind < 0.55 else ("Y" if kind < 0.7 else ("t" if kind < 0.85 else "b"))
                elif g == "d" and p < 0.02:
                    items[r][c] = "t"
                elif p < 0.015:
                    items[r][c] = "o"
            elif land == "fen" and not centre:
                if g == "m" and p < 0.05:
                    items[r][c] = "t" if kind < 0.6 else "b"
                elif g == "." and not roadside and dense > 0.15 and p < 0.25:
                    items[r][c] = "b" if kind < 0.45 else ("t" if kind < 0.8 else "T")
                elif g == "." and p < 0.01:
                    items[r][c] = "o"
            elif land == "red" and not centre:
                if g in "sg" and p < 0.018:
                    items[r][c] = "o"
                elif g == "." and not roadside and dense > 0.35 and p < 0.12:
                    items[r][c] = "b" if kind < 0.7 else "o"
                elif g == "s" and p < 0.012:
                    items[r][c] = "b" if kind < 0.5 else "i"  # dry bushes and cacti
            elif land == "quarry" and not centre:
                if g == "g" and p < 0.02:
                    items[r][c] = "o"
                elif g == "." and not roadside and dense > 0.15 and p < 0.22:
                    items[r][c] = "T" if kind < 0.45 else ("b" if kind < 0.8 else "t")
            elif centre:
                # open fields: copses on the grass, hedges round the farms
                if g == "." and not roadside and dense > 0.35 and p < 0.35:
                    items[r][c] = "T" if kind < 0.5 else ("Y" if kind < 0.6 else "b")
                elif g == "." and p < 0.004:
                    items[r][c] = "o"


def hedges():
    for (c0, r0, w, h) in FIELDS:
        # a few bushes along the balks between the strips
        for x in range(c0 + 4, c0 + w, 5):
            for r in range(r0, r0 + h):
                if free(x, r) and rnd(x, r, 52) < 0.3:
                    items[r][x] = "b"
        for c in range(c0 - 1, c0 + w + 1):
            for r in (r0 - 1, r0 + h):
                if free(c, r) and (c - c0) % 7 not in (3, 4):
                    items[r][c] = "b" if rnd(c, r, 50) < 0.85 else "T"
        for r in range(r0, r0 + h):
            for c in (c0 - 1, c0 + w):
                if free(c, r) and (r - r0) % 6 not in (2, 3):
                    items[r][c] = "b" if rnd(c, r, 51) < 0.85 else "T"


def barrels_and_mines():
    # the quarry's blasting store and the mines laid across the south ford
    for (c, r) in [(176, 200), (178, 200), (177, 202), (204, 206), (206, 207)]:
        if free(c, r):
            items[r][c] = "B"
    for (c, r) in [(126, 198), (130, 197), (134, 199), (128, 207), (137, 206), (131, 209)]:
        if inside(c, r) and ground[r][c] not in "~^" and not reserved[r][c]:
            items[r][c] = "*"


# ---- checks ------------------------------------------------------------------------

def passable(c, r):
    return inside(c, r) and ground[r][c] not in "~^" and items[r][c] in ".*"


def check_reach():
    starts = [(b[3][0], b[3][1]) for b in BASES]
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
            raise SystemExit(f"start {s} cannot be reached from {starts[0]}")


# ---- build and write -----------------------------------------------------------------

draw_bases()
draw_crossing()
fix_strips()
draw_quarry()
fix_strips()
draw_outposts()
draw_redrock()
draw_fens()
draw_mere()
draw_pinewood()
draw_fields()
# roads, fords and the gunships' water take no scattered items
for r in range(N):
    for c in range(N):
        if ground[r][c] in "=~":
            reserved[r][c] = True
barrels_and_mines()
hedges()
scatter()
check_reach()
comment("boulders and saplings of the lands")
place_looks()

out = sys.stdout
out.write("""# Frontier: the largest map, 256 x 256 cells, written by
# tools/mapsketch/frontier.py (edit the plan there and run it again).
#
# Four lands round a river that runs from north to south through the middle:
# Pinewood in the north-west (forest, tracks, clearings), Redrock in the
# north-east (sand and gravel badlands, rock mesas, monster dens), the Fens in
# the south-west (mud, ponds, a lake with a gunship) and the Quarry in the
# south-east (gravel pits, an airfield with helicopters). The Fenbrook parts
# the west lands and the Spine, a rock ridge with two passes, the east ones.
# Each player has a walled base in a corner; a ring road joins the bases and
# crosses the river on two bridges; in the middle the Crossing, two walled
# bridgeheads with gates and guns, holds the road over the river. Fords,
# passes and bridges have an outpost: a gun and the flag that claims it.
size   256 256
time   300
author Brevorn project
seed   97

ground
""")
for r in range(N):
    out.write("".join(ground[r]) + "\n")
out.write("end\n\nitems\n")
for r in range(N):
    out.write("".join(items[r]) + "\n")
out.write("end\n")
for line in objects:
    out.write(line + "\n")
