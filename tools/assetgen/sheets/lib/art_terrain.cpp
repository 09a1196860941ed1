// Terrain pieces: walls with their 16 connection frames in four looks, trees,
// bushes, boulders, decorations, wrecks, the tower, gates, switches and pads.
#include <cmath>

#include "art.h"
#include "paint.h"

namespace assetgen::sheets {
namespace {

// Appends an irregular closed blob around (cx, cy): radius r varied by
// `rough` with a deterministic pattern of `lobes` bumps.
void blobPath(cairo_t* cr, double cx, double cy, double rx, double ry, double rough, int lobes, int seed) {
  // The blob is a 48-sided polygon. The noise term indexes the hash with i % 24, so points i and i
  // + 24, on opposite sides of the blob, share the same noise value.
  constexpr int kSteps = 48;
  cairo_new_sub_path(cr);
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2 * M_PI * i / kSteps;
    // The sine gives `lobes` bumps per turn, and seed * 1.7 shifts their phase. The hash term is
    // recentred by subtracting 0.5 and weighted 0.4 against the sine's 0.6.
    const double wave =
        std::sin(a * lobes + seed * 1.7) * 0.6 + (hash01(i % (kSteps / 2), 0, seed) - 0.5) * 0.4;
    // With rough 0 the shape is an exact rx by ry ellipse. With rough 0.12, the sine alone at its
    // peak scales the radius by 1 + 0.12 * 0.6 = 1.072.
    const double k = 1 + rough * wave;
    const double x = cx + std::cos(a) * rx * k, y = cy + std::sin(a) * ry * k;
    // cairo_new_sub_path above starts a fresh sub-path without clearing the current path. The
    // first vertex is a move and the rest are lines.
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  // The closed blob is left on the path for the caller to fill or clip. Each caller here fills it
  // straight away.
  cairo_close_path(cr);
}

// ---- walls ---------------------------------------------------------------

enum class WallLook { Bricks, Cracked, Rubble, Steel };

// The wall's outline: a 16x16 block in the middle plus arms reaching the cell
// edge on the connected sides (bits 1 up, 2 right, 4 down, 8 left); inset
// shrinks it except where an arm meets the edge.
void wallShape(cairo_t* cr, int bits, double inset) {
  // The cell is 20 px. Inset 0 gives a block from 2 to 18, and inset 1.5 gives one from 3.5 to
  // 16.5.
  const double a = 2 + inset, b = 18 - inset;
  cairo_rectangle(cr, a, a, b - a, b - a);
  // Each arm overlaps the block by 0.01 px so antialiasing leaves no seam between them. All
  // rectangles wind the same way, so under cairo's default nonzero rule they fill as one union.
  // For example, bits 5 (up and down) makes a full-height vertical bar.
  if (bits & 1) cairo_rectangle(cr, a, 0, b - a, a + 0.01);
  if (bits & 2) cairo_rectangle(cr, b - 0.01, a, 20 - b + 0.01, b - a);
  if (bits & 4) cairo_rectangle(cr, a, b - 0.01, b - a, 20 - b + 0.01);
  if (bits & 8) cairo_rectangle(cr, 0, a, a + 0.01, b - a);
}

// `bits` picks the connected sides (0-15). `seed` only matters for the Rubble scatter and the
// start of the Cracked crack.
void drawWall(cairo_t* cr, int bits, WallLook look, int seed) {
  const bool steel = look == WallLook::Steel;
  const Rgb base = steel ? rgb8(120, 128, 138) : rgb8(150, 72, 48);
  const Rgb mortar = steel ? rgb8(70, 75, 82) : rgb8(92, 84, 74);
  // Rubble keeps no plain fill. The outline at inset 0 is the clip, a dark bed is filled at inset
  // 1.5, and 28 stones are scattered on top. Stones that cross the outline are cut off at it.
  if (look == WallLook::Rubble) {
    // Heaps of broken bricks and stones inside the wall's outline.
    cairo_save(cr);
    wallShape(cr, bits, 0);
    cairo_clip(cr);
    wallShape(cr, bits, 1.5);
    setColor(cr, rgb8(70, 60, 52));
    cairo_fill(cr);
    for (int i = 0; i < 28; ++i) {
      // Stone positions hash on `bits`, so each of the 16 frames scatters its stones differently.
      // The factor 18 plus the offset 1 spread them across the cell.
      const double x = 1 + hash01(i, bits, seed) * 18, y = 1 + hash01(i, bits, seed + 1) * 18;
      const double r = 1.6 + hash01(i, bits, seed + 2) * 1.6;
      blobPath(cr, x, y, r, r * 0.8, 0.25, 3, i);
      // The colour hash uses 0 where the position hash uses `bits`. Stone i therefore keeps the
      // same colour in every frame while its position changes.
      fillLit(cr, hash01(i, 0, seed + 3) > 0.5 ? base : rgb8(128, 120, 110), 0.8);
    }
    // Restoring drops the clip, and returning skips the brick and steel drawing below.
    cairo_restore(cr);
    return;
  }
  // The full outline is filled dark first. The clip at inset 1 then leaves a 1 px rim on every
  // unconnected edge. Connected edges have arms that reach the cell border, so the fill runs on
  // into the neighbour.
  wallShape(cr, bits, 0);
  setColor(cr, darken(base, 0.6));
  cairo_fill(cr);
  cairo_save(cr);
  wallShape(cr, bits, 1);
  cairo_clip(cr);
  setColor(cr, mortar);
  // The mortar colour fills everything inside the clip. The gaps left between plates or bricks
  // show it.
  cairo_paint(cr);
  if (steel) {
    // Riveted plates, 10 px apart so that neighbouring cells line up.
    for (int py = 0; py < 20; py += 10)
      for (int px = 0; px < 20; px += 10) {
        // Four 9x9 plates sit on a 10 px pitch, leaving 1 px of mortar between them. The
        // half-pixel offset puts the plate edges on pixel centres.
        cairo_rectangle(cr, px + 0.5, py + 0.5, 9, 9);
        fillLit(cr, base, 0, 0.45);
        for (int k = 0; k < 4; ++k) {
          // k & 1 picks the rivet column and k >> 1 the row. For example, k = 3 puts the rivet at
          // (px + 7.5, py + 7.5).
          cairo_arc(cr, px + 2.5 + (k & 1) * 5, py + 2.5 + (k >> 1) * 5, 0.9, 0, 2 * M_PI);
          setColor(cr, lighten(base, 0.5));
          cairo_fill(cr);
        }
      }
  } else {
    // Bricks 8x4 in running bond, laid on absolute coordinates.
    for (int row = 0; row < 5; ++row) {
      // Odd rows shift left by half a brick to make the running bond.
      const double off = (row % 2) ? -4 : 0;
      // Columns -1 to 2 span x from -8 to 24, so a shifted row still reaches both cell edges.
      // Whatever spills past the outline is clipped away.
      for (int col = -1; col < 3; ++col) {
        const double x = off + col * 8 + 0.5, y = row * 4 + 0.5;
        cairo_rectangle(cr, x, y, 7, 3);
        // The tint hashes only on row, column and the fixed 9, never on bits or seed. Every frame
        // and both brick looks therefore lay identical bricks, and neighbouring cells match.
        Rgb c = mix(base, rgb8(170, 95, 60), hash01(row, col + 5, 9) * 0.6);
        if (look == WallLook::Cracked) c = darken(c, 0.12);
        fillLit(cr, c, 0, 0.4);
      }
    }
  }
  // The clip is dropped here, so the cracks below are not limited to the inset outline.
  cairo_restore(cr);
  if (look == WallLook::Cracked) {
    // Cracks and knocked-out corners of the block.
    setColor(cr, rgb8(35, 25, 20));
    cairo_set_line_width(cr, 1.0);
    // Only the crack's starting x varies with `bits`. The rest of the crack has fixed coordinates
    // inside the central block, so it appears in every frame.
    cairo_move_to(cr, 5 + hash01(bits, 1, seed) * 4, 3);
    cairo_line_to(cr, 9, 8);
    cairo_line_to(cr, 7, 12);
    cairo_line_to(cr, 11, 17);
    cairo_move_to(cr, 9, 8);
    cairo_line_to(cr, 14, 9);
    cairo_stroke(cr);
    // The darker disc at the block's top right is the knocked-out corner.
    cairo_arc(cr, 15.5, 4.5, 2.2, 0, 2 * M_PI);
    setColor(cr, rgb8(60, 45, 38));
    cairo_fill(cr);
  }
}

void drawWalls(cairo_t* cr) {
  // The frame index n is passed straight through as the connection bits. Each region therefore
  // lays out the 16 frames in bit order, and frame 10 (2 + 8) is a horizontal run.
  forEachFrame(cr, region("walls 560-575"), [](cairo_t* c, int n) { drawWall(c, n, WallLook::Bricks, 1); });
  forEachFrame(cr, region("hard walls 576-591"),
               [](cairo_t* c, int n) { drawWall(c, n, WallLook::Steel, 2); });
  forEachFrame(cr, region("walls dmg 820-835"),
               [](cairo_t* c, int n) { drawWall(c, n, WallLook::Cracked, 3); });
  forEachFrame(cr, region("walls dmg2 836-851"),
               [](cairo_t* c, int n) { drawWall(c, n, WallLook::Rubble, 4); });
}

// ---- vegetation --------------------------------------------------------------

const Rgb kLeaf = rgb8(58, 120, 42);
// These colours are shared by the tree, bush and stump variants. kCharcoal and kAsh serve every
// burnt frame.
const Rgb kLeafLight = rgb8(92, 156, 58);
const Rgb kBark = rgb8(100, 70, 40);
const Rgb kCharcoal = rgb8(38, 34, 32);
const Rgb kAsh = rgb8(96, 92, 88);

// A tree crown of several lumps, lit from the top left.
void crown(cairo_t* cr, double cx, double cy, double r, Rgb leaf, int seed) {
  // The shadow is the same blob, with the same seed, shifted 1.5 right and 2 down. It peeks out
  // only at the bottom right, opposite the top-left light.
  blobPath(cr, cx + 1.5, cy + 2, r, r * 0.92, 0.12, 7, seed);
  setColor(cr, rgb8(20, 40, 15), 0.9);  // shadow under the crown
  cairo_fill(cr);
  blobPath(cr, cx, cy, r, r * 0.92, 0.12, 7, seed);
  fillLit(cr, leaf, 1.0, 0.4);
  for (int i = 0; i < 5; ++i) {
    // The five highlight lumps lie at hashed angles up to 0.45 r from the centre. All of them are
    // pulled up and left by 0.1 r, towards the light.
    const double a = hash01(i, seed, 5) * 2 * M_PI, d = r * 0.45 * hash01(i, seed, 6);
    blobPath(cr, cx + std::cos(a) * d - r * 0.1, cy + std::sin(a) * d - r * 0.1, r * 0.38, r * 0.35, 0.15, 5,
             seed + i);
    // Later lumps are lighter, by 0, 0.02, ... up to 0.08. Each is drawn over the ones before it.
    fillLit(cr, lighten(leaf, 0.08 * i / 4.0), 0.6, 0.3);
  }
}

// The burnt version: charred branches over an ash ring.
void burntCrown(cairo_t* cr, double cx, double cy, double r, int seed) {
  blobPath(cr, cx, cy, r * 0.8, r * 0.75, 0.2, 6, seed);
  setColor(cr, kAsh);
  cairo_fill(cr);
  setColor(cr, kCharcoal);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 6; ++i) {
    // Adding `seed`, in radians, rotates the six spokes, so each burnt kind has its branches at a
    // different angle.
    const double a = 2 * M_PI * i / 6 + seed;
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a) * r * 0.75, cy + std::sin(a) * r * 0.7);
    cairo_stroke(cr);
  }
  // The charcoal hub hides the point where all spokes start.
  cairo_arc(cr, cx, cy, r * 0.22, 0, 2 * M_PI);
  setColor(cr, kCharcoal);
  cairo_fill(cr);
}

void trunk(cairo_t* cr, double x, double yTop, double yBottom, double w, Rgb c) {
  // The trunk is centred on x with width w and runs from yTop down to yBottom.
  cairo_rectangle(cr, x - w / 2, yTop, w, yBottom - yTop);
  fillLit(cr, c, 1.0, 0.4);
}

void drawTrees(cairo_t* cr) {
  // Big trees 50x59, trunk foot at (25, 50): frames even intact, odd burnt.
  forEachFrame(cr, region("big trees 505-510"), [](cairo_t* c, int n) {
    // Frames pair up as kind = n / 2: frames 0-1 are kind 0, 2-3 kind 1, 4-5 kind 2. Within each
    // pair, the odd frame is the burnt one.
    const int kind = n / 2;
    const bool burnt = n % 2;
    cairo_save(c);
    // Halving y turns the circle at y 104 with radius 12 into a 24x12 ellipse centred at (27, 52),
    // just under the trunk foot.
    cairo_scale(c, 1, 0.5);
    cairo_arc(c, 27, 104, 12, 0, 2 * M_PI);  // ground shadow at the foot
    cairo_restore(c);
    // Burnt trees get alpha 0. The fill below still runs, so the shadow path is consumed without
    // showing.
    setColor(c, rgb8(25, 35, 20), burnt ? 0 : 0.9);
    cairo_fill(c);
    trunk(c, 25, 30, 51, 6, burnt ? kCharcoal : kBark);
    if (burnt && kind == 1) {  // charred conifer: a bare spire with stubby branches
      trunk(c, 25, 6, 51, 4, kCharcoal);
      setColor(c, kCharcoal);
      cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
      for (int i = 0; i < 5; ++i) {
        // Branch i sits at y 44, 36, ... 12, with half-width 15 shrinking by 2.8 each step. Each
        // branch is a shallow chevron stroked on its own.
        const double y = 44 - i * 8, w = 15 - i * 2.8;
        cairo_set_line_width(c, 1.8);
        cairo_move_to(c, 25 - w, y + 3);
        cairo_line_to(c, 25, y - 2);
        cairo_line_to(c, 25 + w, y + 3);
        cairo_stroke(c);
      }
      return;
    }
    if (burnt) {
      burntCrown(c, 25, 24, 20, kind);
      return;
    }
    if (kind == 1) {  // conifer: stacked layers
      // The four layers are drawn bottom-up. Layer i has its base at y 42 - 10i, half-width 22 -
      // 4i and its apex 16 px higher, and each layer overlaps the apex of the one below.
      for (int i = 0; i < 4; ++i) {
        const double y = 42 - i * 10, w = 22 - i * 4;
        cairo_move_to(c, 25, y - 16);
        cairo_line_to(c, 25 + w, y);
        cairo_line_to(c, 25 - w, y);
        cairo_close_path(c);
        fillLit(c, rgb8(36, 96, 54), 1.0, 0.4);
      }
    } else {
      // Kind 0 uses the standard leaf colour and kind 2 a yellower one. The seeds 3 and 5 give
      // them different lumps.
      crown(c, 25, 24, 21, kind == 0 ? kLeaf : rgb8(96, 128, 40), 3 + kind);
    }
  });
  // Bushes 20x20.
  forEachFrame(cr, region("bushes 511-516"), [](cairo_t* c, int n) {
    const int kind = n / 2;
    // Odd frames are burnt: an ash blob with five charcoal twigs at angles i * 1.3 rad. All twigs
    // go into one path, stroked once after the loop.
    if (n % 2) {
      blobPath(c, 10, 11, 7, 6, 0.25, 5, kind);
      setColor(c, kAsh);
      cairo_fill(c);
      setColor(c, kCharcoal);
      cairo_set_line_width(c, 1.2);
      for (int i = 0; i < 5; ++i) {
        cairo_move_to(c, 10, 12);
        cairo_line_to(c, 10 + 6 * std::cos(i * 1.3), 12 + 5 * std::sin(i * 1.3));
      }
      cairo_stroke(c);
      return;
    }
    if (kind == 2) {  // grass tuft
      cairo_set_line_width(c, 1.3);
      for (int i = 0; i < 9; ++i) {
        // The nine blades all rise from (10, 17). Their tips fan out to x = 4 + 1.5i plus a lean
        // of (i - 4) * 0.5, so blade 0 ends near x 2 and blade 8 near 18.
        const double x = 4 + i * 1.5;
        cairo_move_to(c, 10, 17);
        cairo_curve_to(c, 10, 12, x, 8, x + (i - 4) * 0.5, 3 + hash01(i, 2, 3) * 3);
        setColor(c, i % 2 ? kLeafLight : rgb8(70, 130, 40));
        cairo_stroke(c);
      }
      return;
    }
    // Kind 1 is the berry bush, and its berries are drawn over the crown.
    crown(c, 10, 10, 8, kind == 0 ? rgb8(70, 135, 50) : rgb8(110, 125, 45), 11 + kind);
    if (kind == 1)
      for (int i = 0; i < 4; ++i) {  // berries
        // The four berries sit at x 6, 8.7, 11.4 and 14.1, alternating between y 8 and 12.
        cairo_arc(c, 6 + i * 2.7, 8 + (i % 2) * 4, 1.1, 0, 2 * M_PI);
        setColor(c, rgb8(200, 40, 50));
        cairo_fill(c);
      }
  });
  // Small trees 12x24, foot at (6, 21).
  forEachFrame(cr, region("small trees 517-522"), [](cairo_t* c, int n) {
    const int kind = n / 2;
    const bool burnt = n % 2;
    // The trunk always goes down first. The lamp post of kind 2 draws a wider post over it, and
    // burnt frames return after adding two charcoal branches.
    trunk(c, 6, 10, 22, 2.5, burnt ? kCharcoal : kBark);
    if (burnt) {
      setColor(c, kCharcoal);
      cairo_set_line_width(c, 1.2);
      cairo_move_to(c, 6, 12);
      cairo_line_to(c, 2, 6);
      cairo_move_to(c, 6, 10);
      cairo_line_to(c, 10, 5);
      cairo_stroke(c);
      return;
    }
    if (kind == 0)
      crown(c, 6, 8, 5.3, kLeaf, 21);
    else if (kind == 1) {
      cairo_move_to(c, 6, 0.5);
      cairo_line_to(c, 11, 15);
      cairo_line_to(c, 1, 15);
      cairo_close_path(c);
      fillLit(c, rgb8(36, 96, 54), 1.0);
    } else {  // wooden post with a lamp
      // The post runs from y 3 to 22 and fully covers the 2.5 px trunk drawn above.
      trunk(c, 6, 3, 22, 4, rgb8(130, 100, 62));
      cairo_arc(c, 6, 4, 2.6, 0, 2 * M_PI);
      fillDome(c, rgb8(230, 200, 90), 0.8);
    }
  });
  // Tall tree 40x60 (foot at (20, 50)) and its burnt trunk 20x60.
  forEachFrame(cr, region("tall tree 523"), [](cairo_t* c, int) {
    // This tree uses the same layered-cone scheme as the conifer, with five layers. The bottom
    // layer is 19 px half-wide at y 46 and the top one 5.4 px at y 10.
    trunk(c, 20, 25, 51, 5, kBark);
    for (int i = 0; i < 5; ++i) {
      const double y = 46 - i * 9, w = 19 - i * 3.4;
      cairo_move_to(c, 20, y - 14);
      cairo_line_to(c, 20 + w, y);
      cairo_line_to(c, 20 - w, y);
      cairo_close_path(c);
      fillLit(c, rgb8(32, 90, 50), 1.0, 0.4);
    }
  });
  forEachFrame(cr, region("burnt trunk 524"), [](cairo_t* c, int) {
    trunk(c, 10, 12, 51, 5, kCharcoal);
    setColor(c, kCharcoal);
    cairo_set_line_width(c, 1.6);
    cairo_move_to(c, 10, 24);
    cairo_line_to(c, 3, 16);
    cairo_move_to(c, 10, 32);
    cairo_line_to(c, 17, 24);
    cairo_move_to(c, 10, 18);
    cairo_line_to(c, 15, 10);
    cairo_stroke(c);
    cairo_save(c);
    cairo_scale(c, 1, 0.5);
    // Halving y puts the ash ring, a 12x6 ellipse, at (10, 51) around the trunk foot.
    cairo_arc(c, 10, 102, 6, 0, 2 * M_PI);
    cairo_restore(c);
    setColor(c, kAsh);
    cairo_fill(c);
  });
  // Cactus 20x40, foot at (10, 30), and its burnt stump.
  forEachFrame(cr, region("stump 525-526"), [](cairo_t* c, int n) {
    if (n == 1) {
      roundedRect(c, 7, 20, 6, 11, 2);
      fillLit(c, kCharcoal, 1.0);
      cairo_save(c);
      cairo_scale(c, 1, 0.5);
      // Under the y scale of 0.5, y 62 lands at 31, just below the stump's bottom edge at y 31.
      cairo_arc(c, 10, 62, 6, 0, 2 * M_PI);
      cairo_restore(c);
      setColor(c, kAsh);
      cairo_fill(c);
      return;
    }
    const Rgb cactus = rgb8(70, 140, 70);
    roundedRect(c, 7, 4, 6, 27, 3);
    fillLit(c, cactus, 1.0);
    roundedRect(c, 1.5, 12, 4, 10, 2);
    fillLit(c, cactus, 1.0);
    roundedRect(c, 14.5, 9, 4, 9, 2);
    fillLit(c, cactus, 1.0);
    // These two small blocks join the arms to the stem at the elbows.
    cairo_rectangle(c, 4, 19, 4, 3);
    cairo_rectangle(c, 12, 15, 4, 3);
    fillLit(c, cactus, 0);
  });
}

// ---- stones, decorations, wrecks -------------------------------------------------

void drawStones(cairo_t* cr) {
  forEachFrame(cr, region("boulders 550-552"), [](cairo_t* c, int n) {
    // Frame 2 of the boulder region is a crate instead of a stone.
    if (n == 2) {  // wooden crate
      cairo_rectangle(c, 2.5, 2.5, 15, 15);
      fillLit(c, rgb8(150, 110, 60), 1.0);
      setColor(c, rgb8(95, 65, 35));
      cairo_set_line_width(c, 1.5);
      cairo_move_to(c, 3, 3);
      cairo_line_to(c, 17, 17);
      cairo_move_to(c, 17, 3);
      cairo_line_to(c, 3, 17);
      cairo_stroke(c);
      return;
    }
    // The shadow has 4 lobes, while the stone on top has 4 + n. For n = 1 the two outlines
    // therefore differ slightly.
    blobPath(c, 11, 11.5, 8, 7, 0.12, 4, 40 + n);
    setColor(c, rgb8(25, 30, 20), 0.9);
    cairo_fill(c);
    blobPath(c, 10, 10, 8, 7.2, 0.12, 4 + n, 40 + n);
    fillLit(c, n == 0 ? rgb8(130, 126, 118) : rgb8(150, 132, 110), 1.0, 0.45);
    setColor(c, rgb8(80, 76, 70));
    cairo_set_line_width(c, 0.8);
    // The crack start moves down by n, so the two boulders' cracks differ.
    cairo_move_to(c, 7, 6 + n);
    cairo_line_to(c, 10, 10);
    cairo_line_to(c, 14, 9);
    cairo_stroke(c);
  });
  // Walk-over decorations: a long crater (40x60) and a ruined slab (60x40).
  forEachFrame(cr, region("decor 650"), [](cairo_t* c, int) {
    // The three nested blobs each shift further down and get darker, so the crater reads as
    // deepening towards its lower end.
    blobPath(c, 20, 30, 17, 26, 0.1, 5, 61);
    fillLit(c, rgb8(92, 74, 50), 0, 0.3);
    blobPath(c, 20.5, 31, 12, 20, 0.12, 4, 62);
    setColor(c, rgb8(58, 44, 30));
    cairo_fill(c);
    blobPath(c, 21, 33, 7, 13, 0.15, 3, 63);
    setColor(c, rgb8(40, 30, 22));
    cairo_fill(c);
  });
  forEachFrame(cr, region("decor 651"), [](cairo_t* c, int) {
    cairo_move_to(c, 3, 6);
    cairo_line_to(c, 40, 3);
    cairo_line_to(c, 46, 12);
    cairo_line_to(c, 57, 14);
    cairo_line_to(c, 55, 36);
    cairo_line_to(c, 20, 37);
    cairo_line_to(c, 12, 28);
    cairo_line_to(c, 4, 30);
    cairo_close_path(c);
    fillLit(c, rgb8(150, 146, 138), 1.0, 0.3);
    setColor(c, rgb8(96, 92, 86));
    cairo_set_line_width(c, 1);
    // Three slanted seams at x 14, 28 and 42, each leaning 2 px over the slab's height, are
    // stroked together with the cross seam below.
    for (int i = 1; i < 4; ++i) {
      cairo_move_to(c, i * 14, 4);
      cairo_line_to(c, i * 14 - 2, 36);
    }
    cairo_move_to(c, 4, 18);
    cairo_line_to(c, 56, 22);
    cairo_stroke(c);
  });
  // Round turret base plate 27x26.
  forEachFrame(cr, region("turret base 553"), [](cairo_t* c, int) {
    cairo_arc(c, 13.5, 13.5, 12.5, 0, 2 * M_PI);
    fillLit(c, rgb8(110, 110, 104), 1.0);
    cairo_arc(c, 13.5, 13.5, 9, 0, 2 * M_PI);
    fillLit(c, rgb8(80, 82, 78), 0.8, -0.3);
    // The eight bolts sit 45° apart on a circle of radius 10.8, between the inner recess (radius
    // 9) and the rim (12.5).
    for (int i = 0; i < 8; ++i) {
      cairo_arc(c, 13.5 + 10.8 * std::cos(i * M_PI / 4), 13.5 + 10.8 * std::sin(i * M_PI / 4), 0.9, 0,
                2 * M_PI);
      setColor(c, rgb8(190, 190, 180));
      cairo_fill(c);
    }
  });
  // Burnt-out turret hulks.
  auto hulk = [](cairo_t* c, double size) {
    // m is the frame centre. For size 28, m = 14, so the bent barrel ends at (21, 2.8), up and to
    // the right of the centre.
    const double m = size / 2;
    // The blob seed comes from the size, so the 28 px and 32 px wrecks get different outlines.
    blobPath(c, m, m, m - 2, m - 2.5, 0.12, 6, static_cast<int>(size));
    fillLit(c, rgb8(58, 52, 48), 1.0);
    cairo_arc(c, m - 1, m - 1, m * 0.45, 0, 2 * M_PI);
    fillDome(c, rgb8(44, 40, 36), 0.8);
    setColor(c, rgb8(30, 28, 26));
    cairo_set_line_width(c, 2.5);
    cairo_move_to(c, m, m);
    cairo_line_to(c, m + m * 0.5, m - m * 0.8);
    cairo_stroke(c);
    // A rust-orange dot below and right of the centre.
    cairo_arc(c, m + 3, m + 3, 2, 0, 2 * M_PI);
    setColor(c, rgb8(120, 60, 30));
    cairo_fill(c);
  };
  forEachFrame(cr, region("wreck 554"), [&](cairo_t* c, int) { hulk(c, 28); });
  forEachFrame(cr, region("wreck 557"), [&](cairo_t* c, int) { hulk(c, 32); });
  // Machine-gun tower 34x49 (foot at (16, 33)): intact and burnt.
  forEachFrame(cr, region("MG tower 555-556"), [](cairo_t* c, int n) {
    // Frame 0 is the intact tower and frame 1 the burnt one. Both share the legs and the cross
    // bracing, stroked in one path.
    const bool burnt = n == 1;
    const Rgb wood = burnt ? rgb8(45, 40, 36) : rgb8(128, 98, 62);
    setColor(c, darken(wood, 0.4));
    cairo_set_line_width(c, 2.5);
    cairo_move_to(c, 5, 46);
    cairo_line_to(c, 9, 20);
    cairo_move_to(c, 28, 46);
    cairo_line_to(c, 24, 20);
    cairo_move_to(c, 6, 40);
    cairo_line_to(c, 27, 28);
    cairo_move_to(c, 27, 40);
    cairo_line_to(c, 6, 28);
    cairo_stroke(c);
    if (burnt) {
      // The burnt tower keeps only a skewed platform slab on its legs and returns before the cabin
      // and roof.
      cairo_move_to(c, 5, 22);
      cairo_line_to(c, 29, 19);
      cairo_line_to(c, 27, 27);
      cairo_line_to(c, 8, 28);
      cairo_close_path(c);
      fillLit(c, wood, 1.0);
      return;
    }
    roundedRect(c, 3, 6, 28, 20, 2);
    fillLit(c, wood, 1.0);
    cairo_rectangle(c, 6, 9, 22, 14);
    fillLit(c, rgb8(80, 86, 70), 0.8, -0.3);
    // The roof is a triangle wider than the cabin, with its apex at (17, 1).
    cairo_move_to(c, 1, 8);
    cairo_line_to(c, 17, 1);
    cairo_line_to(c, 33, 8);
    cairo_close_path(c);
    fillLit(c, rgb8(90, 110, 60), 1.0);
  });
  // Explosive barrel 20x30, foot at (10, 20).
  forEachFrame(cr, region("barrel 1301"), [](cairo_t* c, int) {
    roundedRect(c, 3.5, 6, 13, 17, 2.5);
    fillLit(c, rgb8(190, 50, 35), 1.0, 0.45);
    cairo_save(c);
    // The unit circle scaled by (6.5, 2.6) gives a 13x5.2 ellipse for the barrel's top. cairo
    // keeps the path in device space, so it stays elliptical after the restore, and the fill then
    // runs with the unscaled matrix.
    cairo_translate(c, 10, 6.5);
    cairo_scale(c, 6.5, 2.6);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    fillLit(c, rgb8(160, 40, 30), 1.0);
    setColor(c, rgb8(240, 210, 40));
    cairo_rectangle(c, 4, 13, 12, 2);
    cairo_fill(c);
    cairo_arc(c, 12, 6.5, 1.1, 0, 2 * M_PI);
    setColor(c, rgb8(60, 50, 45));
    cairo_fill(c);
  });
}

// ---- gates, switches, pads, den ---------------------------------------------------

void gatePost(cairo_t* cr, double x, double y) {
  // The post is an 8x8 block centred on (x, y) with a round stud in the middle.
  cairo_rectangle(cr, x - 4, y - 4, 8, 8);
  fillLit(cr, rgb8(110, 114, 120), 1.0);
  cairo_arc(cr, x, y, 1.6, 0, 2 * M_PI);
  setColor(cr, rgb8(240, 180, 40));
  cairo_fill(cr);
}

// A gate of `length` px along x (horizontal) with its posts on the end cells.
void gate(cairo_t* cr, double length, bool open, double midLine) {
  // The closed gate is a 6 px bar from x 10 to length - 10, centred on midLine. The open gate is a
  // 2 px slot over the same span.
  if (!open) {
    cairo_rectangle(cr, 10, midLine - 3, length - 20, 6);
    fillLit(cr, rgb8(140, 110, 50), 1.0);
    setColor(cr, rgb8(40, 35, 30));
    cairo_set_line_width(cr, 1.2);
    // The hatch strokes start at x 13 and step by 6 while x < length - 14. For length 60 that
    // draws six strokes, at x 13, 19, 25, 31, 37 and 43.
    for (double x = 13; x < length - 14; x += 6) {
      cairo_move_to(cr, x, midLine - 3);
      cairo_line_to(cr, x + 3, midLine + 3);
    }
    cairo_stroke(cr);
  } else {
    cairo_rectangle(cr, 10, midLine - 1, length - 20, 2);
    setColor(cr, rgb8(60, 58, 55));
    cairo_fill(cr);
  }
  gatePost(cr, 10, midLine);  // the posts stand on the wall cells at both ends
  gatePost(cr, length - 10, midLine);
}

void drawGates(cairo_t* cr) {
  // Horizontal gates take their length from the region's width. Frame 1 is open and frame 0
  // closed.
  for (const char* name : {"gate 592", "gate 593", "gate 594"}) {
    const RegionDef& r = region(name);
    // The lambda captures r by reference. That holds only because forEachFrame runs it before r
    // goes out of scope.
    forEachFrame(cr, r, [&](cairo_t* c, int n) { gate(c, r.w(), n == 1, 12); });
  }
  for (const char* name : {"gate 595", "gate 596", "gate 597"}) {
    const RegionDef& r = region(name);
    forEachFrame(cr, r, [&](cairo_t* c, int n) {
      // The vertical gates are the same picture turned a quarter.
      cairo_translate(c, 20, 0);
      cairo_rotate(c, M_PI / 2);
      gate(c, r.h(), n == 1, 10);
    });
  }
  // `open` true draws a green arrow and false a red square. Both shapes share the single lit fill
  // at the end.
  auto floorSwitch = [](cairo_t* c, bool open) {
    roundedRect(c, 2.5, 2.5, 15, 15, 2);
    fillLit(c, rgb8(90, 92, 96), 1.0);
    const Rgb col = open ? rgb8(60, 200, 70) : rgb8(220, 50, 40);
    if (open) {
      cairo_move_to(c, 5, 10);
      cairo_line_to(c, 10, 5);
      cairo_line_to(c, 15, 10);
      cairo_line_to(c, 12, 10);
      cairo_line_to(c, 12, 15);
      cairo_line_to(c, 8, 15);
      cairo_line_to(c, 8, 10);
      cairo_close_path(c);
    } else {
      cairo_rectangle(c, 5.5, 5.5, 9, 9);
    }
    fillLit(c, col, 0.8);
  };
  forEachFrame(cr, region("switch 598"), [&](cairo_t* c, int) { floorSwitch(c, true); });
  forEachFrame(cr, region("switch 599"), [&](cairo_t* c, int) { floorSwitch(c, false); });

  // Teleport 60x60: a ring with energy points running round, 26 frames.
  forEachFrame(cr, region("teleport 860"), [](cairo_t* c, int n) {
    cairo_arc(c, 29.5, 29.5, 27, 0, 2 * M_PI);
    fillLit(c, rgb8(90, 95, 110), 1.0);
    cairo_arc(c, 29.5, 29.5, 20, 0, 2 * M_PI);
    // The radial gradient spans radius 2 to 20 and lights only the inner disc, which is still the
    // current path.
    cairo_pattern_t* p = cairo_pattern_create_radial(29.5, 29.5, 2, 29.5, 29.5, 20);
    // The pulse completes two cycles over the 26 frames, so the centre's red channel swings
    // between 0.7 and 1.0. At n = 0 the pulse is 0.5.
    const double pulse = 0.5 + 0.5 * std::sin(n * 2 * M_PI / 26 * 2);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.7 + 0.3 * pulse, 0.9, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.2, 0.5);
    cairo_set_source(c, p);
    cairo_fill(c);
    // cairo_set_source holds its own reference to the pattern, so destroying it after the fill is
    // enough.
    cairo_pattern_destroy(p);
    for (int k = 0; k < 6; ++k) {
      // The six points are 60° apart and advance 2π/26 per frame, one full turn over 26 frames.
      const double a = k * M_PI / 3 + n * 2 * M_PI / 26;
      cairo_arc(c, 29.5 + 23.5 * std::cos(a), 29.5 + 23.5 * std::sin(a), 2.6, 0, 2 * M_PI);
      setColor(c, rgb8(150, 240, 255));
      cairo_fill(c);
    }
    setColor(c, rgb8(230, 250, 255));
    cairo_set_line_width(c, 1.2);
    for (int k = 0; k < 3; ++k) {
      // The three arcs, at radii 8, 12 and 16, turn the other way at 1.5 times the speed. Each arc
      // is 1.6 rad long.
      const double a = -n * 2 * M_PI / 26 * 1.5 + k * 2 * M_PI / 3;
      cairo_arc(c, 29.5, 29.5, 8 + 4 * k, a, a + 1.6);
      cairo_stroke(c);
    }
  });
  // Repair pad 60x60 with a wrench; frame 1 lit.
  forEachFrame(cr, region("repair 861"), [](cairo_t* c, int n) {
    roundedRect(c, 3.5, 3.5, 52, 52, 6);
    fillLit(c, rgb8(100, 104, 110), 1.0);
    roundedRect(c, 9.5, 9.5, 40, 40, 4);
    // Any nonzero frame uses the bright green.
    fillLit(c, n ? rgb8(70, 190, 80) : rgb8(40, 110, 50), 1.0, -0.3);
    cairo_save(c);
    cairo_translate(c, 29.5, 29.5);
    cairo_rotate(c, -M_PI / 4);
    cairo_rectangle(c, -3, -10, 6, 22);
    cairo_arc(c, 0, -12, 7, 0, 2 * M_PI);
    fillLit(c, rgb8(225, 225, 215), 1.0);
    // The notch is filled in the pad colour, which cuts the jaw opening out of the wrench head.
    cairo_rectangle(c, -2.5, -20, 5, 8);
    setColor(c, n ? rgb8(70, 190, 80) : rgb8(40, 110, 50));
    cairo_fill(c);
    cairo_restore(c);
  });
  // Helipad 60x60: an "H" with eight lights; frame 0 all dim, frames 1-8 chase.
  forEachFrame(cr, region("helipad 862"), [](cairo_t* c, int n) {
    cairo_arc(c, 29.5, 29.5, 28, 0, 2 * M_PI);
    fillLit(c, rgb8(84, 88, 92), 1.0);
    cairo_arc(c, 29.5, 29.5, 21, 0, 2 * M_PI);
    setColor(c, rgb8(230, 230, 220));
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
    drawCaption(c, "H", 29.5, 29.5, 26, 30, rgb8(235, 235, 225), rgb8(40, 40, 40), 1.5);
    for (int k = 0; k < 8; ++k) {
      const double a = k * M_PI / 4 - M_PI / 2;
      // (n + 6) % 8 equals n - 2 modulo 8, so each frame lights two neighbouring lights. Frame 1
      // lights k 7 and 0, and frame 8 lights k 6 and 7. Light k = 0 is at the top and k rises
      // clockwise.
      const bool lit = n > 0 && (k == n - 1 || k == (n + 6) % 8);
      cairo_arc(c, 29.5 + 25 * std::cos(a), 29.5 + 25 * std::sin(a), 2.2, 0, 2 * M_PI);
      fillDome(c, lit ? rgb8(255, 230, 120) : rgb8(120, 100, 50), 0.6);
    }
  });
  // Monster den 80x70: a rocky mound with a cave mouth; frame 1 collapsed.
  forEachFrame(cr, region("den 749"), [](cairo_t* c, int n) {
    // The mound seed is 70 + n, so the collapsed frame gets a different outline. The seven rocks
    // use the fixed seed 7 and sit in the same places in both frames.
    blobPath(c, 40, 36, 37, 30, 0.1, 7, 70 + n);
    fillLit(c, rgb8(118, 104, 88), 1.2, 0.4);
    for (int i = 0; i < 7; ++i) {
      blobPath(c, 14 + hash01(i, 1, 7) * 52, 12 + hash01(i, 2, 7) * 42, 5 + hash01(i, 3, 7) * 4, 4, 0.2, 3,
               i);
      fillLit(c, rgb8(138, 124, 106), 0.8);
    }
    if (n == 0) {
      blobPath(c, 40, 33, 13, 10, 0.08, 5, 77);
      setColor(c, rgb8(22, 16, 12));
      cairo_fill(c);
      cairo_arc(c, 35, 31, 1.3, 0, 2 * M_PI);
      cairo_arc(c, 45, 31, 1.3, 0, 2 * M_PI);
      setColor(c, rgb8(240, 200, 40));
      cairo_fill(c);
    } else {
      // The nine fallen rocks are scattered over x 30-50 and y 25-41, covering where the cave
      // mouth is in frame 0.
      for (int i = 0; i < 9; ++i) {
        blobPath(c, 30 + hash01(i, 4, 7) * 20, 25 + hash01(i, 5, 7) * 16, 3 + hash01(i, 6, 7) * 3, 3, 0.2, 3,
                 i);
        fillLit(c, rgb8(100, 88, 74), 0.8);
      }
    }
  });
  // Fireball source 20x35 (foot at (10, 25)): a stone brazier with embers.
  forEachFrame(cr, region("FB source 705"), [](cairo_t* c, int) {
    cairo_move_to(c, 3, 14);
    cairo_line_to(c, 17, 14);
    cairo_line_to(c, 14, 29);
    cairo_line_to(c, 6, 29);
    cairo_close_path(c);
    fillLit(c, rgb8(100, 92, 86), 1.0);
    cairo_save(c);
    // The ember bed is a 14x5 ellipse across the bowl's rim at y 14. The flame above rises to its
    // tip at (10, 1).
    cairo_translate(c, 10, 14);
    cairo_scale(c, 7, 2.5);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    setColor(c, rgb8(255, 140, 30));
    cairo_fill(c);
    cairo_move_to(c, 5, 13);
    cairo_curve_to(c, 4, 7, 9, 6, 10, 1);
    cairo_curve_to(c, 12, 6, 16, 8, 15, 13);
    cairo_close_path(c);
    fillLit(c, rgb8(250, 170, 40), 0.8);
  });
}

}  // namespace

// Each group draws into its own named sheet regions.
void drawTerrainPieces(cairo_t* cr) {
  drawWalls(cr);
  drawTrees(cr);
  drawStones(cr);
  drawGates(cr);
}

}  // namespace assetgen::sheets
