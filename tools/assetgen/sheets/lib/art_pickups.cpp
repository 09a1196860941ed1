// Pick-ups, weapon icons, status-panel pieces, bombs, flags and pointers.
#include <cmath>

#include "art.h"
#include "paint.h"

namespace assetgen::sheets {
namespace {

// Amber text and frame colour with a dark ink outline, shared by the multiplier captions, the
// panel label and the selection frame.
const Rgb kAmber = rgb8(255, 200, 80);
const Rgb kInk = rgb8(30, 20, 12);

// ---- weapon pictures (20x20 box) -------------------------------------------

void shellIcon(cairo_t* cr, double cx, double cy, double s) {
  // Shell outline centred on (cx, cy) and scaled by s: 4s wide, from cy - 4.5s at the pointed tip
  // to cy + 4s at the base; with s = 1.6 it spans 6.4 by 13.6 inside the 20x20 box.
  cairo_move_to(cr, cx - 2 * s, cy + 4 * s);
  cairo_line_to(cr, cx - 2 * s, cy - 1 * s);
  cairo_curve_to(cr, cx - 2 * s, cy - 3.5 * s, cx, cy - 4.5 * s, cx, cy - 4.5 * s);
  cairo_curve_to(cr, cx, cy - 4.5 * s, cx + 2 * s, cy - 3.5 * s, cx + 2 * s, cy - 1 * s);
  cairo_line_to(cr, cx + 2 * s, cy + 4 * s);
  cairo_close_path(cr);
  fillLit(cr, rgb8(200, 160, 70), 0.8);
  // The darker casing band covers the bottom 2s of the shell, so it has to be filled after the
  // body.
  cairo_rectangle(cr, cx - 2 * s, cy + 2 * s, 4 * s, 2 * s);
  fillLit(cr, rgb8(150, 110, 50), 0);
}

void mineIcon(cairo_t* cr) {
  // Eight spokes at 45-degree steps, reaching 8 units from the box centre, stroked in one call;
  // the radius-6 body drawn afterwards hides their inner part, leaving 2-unit spikes.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 10 + 8 * std::cos(a), 10 + 8 * std::sin(a));
  }
  setColor(cr, rgb8(50, 50, 50));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_arc(cr, 10, 10, 6, 0, 2 * M_PI);
  fillDome(cr, rgb8(80, 84, 76), 0.8);
  // The red lamp sits up and left of centre, at (9, 9).
  cairo_arc(cr, 9, 9, 1.8, 0, 2 * M_PI);
  fillDome(cr, rgb8(220, 60, 40), 0);
}

void machineGunIcon(cairo_t* cr) {
  // Three rounds at x = 5, 10 and 15, each a rounded body from y 6 to 15 with a half-disc tip on
  // top.
  for (int i = 0; i < 3; ++i) {
    const double x = 5 + i * 5;
    roundedRect(cr, x - 1.6, 6, 3.2, 9, 1.2);
    fillLit(cr, rgb8(210, 170, 70), 0.7);
    cairo_arc(cr, x, 6.5, 1.6, M_PI, 2 * M_PI);
    fillDome(cr, rgb8(170, 110, 60), 0);
  }
  // The belt strip (y 14 to 17) is drawn last, so it overlaps the bottoms of the rounds.
  cairo_rectangle(cr, 2.5, 14, 15, 3);
  fillLit(cr, rgb8(90, 90, 86), 0.7);
}

// lit only switches the display and lamp between bright and dim reds; the body is the same either
// way.
void timeBomb(cairo_t* cr, bool lit) {
  roundedRect(cr, 3.5, 5.5, 13, 10, 2);
  fillLit(cr, rgb8(70, 72, 66), 1.0);
  for (int s = 0; s < 3; ++s) {
    // Straps at x = 5, 9 and 13, each 2 wide and running the full body height.
    cairo_rectangle(cr, 5 + s * 4, 5.5, 2, 10);
    fillLit(cr, rgb8(170, 60, 40), 0);
  }
  // The display window is filled after the straps, so it covers their middle.
  roundedRect(cr, 6, 8, 8, 5, 1);
  setColor(cr, rgb8(20, 30, 20));
  cairo_fill(cr);
  setColor(cr, lit ? rgb8(255, 60, 40) : rgb8(90, 40, 35));
  cairo_rectangle(cr, 7, 9, 6, 3);
  cairo_fill(cr);
  cairo_arc(cr, 15, 4.5, 2, 0, 2 * M_PI);
  fillDome(cr, lit ? rgb8(255, 80, 60) : rgb8(110, 50, 45), 0.6);
}

void airStrikeIcon(cairo_t* cr) {
  // A ring of radius 7.5 and cross-hair lines spanning 1 to 19, with the jet filled over them
  // last.
  cairo_arc(cr, 10, 10, 7.5, 0, 2 * M_PI);
  setColor(cr, rgb8(220, 40, 30));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_move_to(cr, 10, 1);
  cairo_line_to(cr, 10, 19);
  cairo_move_to(cr, 1, 10);
  cairo_line_to(cr, 19, 10);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 10, 3);  // little jet
  cairo_line_to(cr, 12, 9);
  cairo_line_to(cr, 17, 12);
  cairo_line_to(cr, 12, 12);
  cairo_line_to(cr, 11, 16);
  cairo_line_to(cr, 9, 16);
  cairo_line_to(cr, 8, 12);
  cairo_line_to(cr, 3, 12);
  cairo_line_to(cr, 8, 9);
  cairo_close_path(cr);
  fillLit(cr, rgb8(170, 176, 186), 0.8);
}

void plasmaIcon(cairo_t* cr) {
  // Teardrop symmetric about x = 10, running from y 2 to y 18.
  cairo_move_to(cr, 10, 2);
  cairo_curve_to(cr, 15, 6, 14, 14, 10, 18);
  cairo_curve_to(cr, 6, 14, 5, 6, 10, 2);
  cairo_close_path(cr);
  fillDome(cr, rgb8(90, 150, 255), 0.8);
}

void rocketIcon(cairo_t* cr) {
  // The 45-degree turn about the box centre is undone by the restore, so it does not carry over to
  // later drawing on the same context.
  cairo_save(cr);
  cairo_translate(cr, 10, 10);
  cairo_rotate(cr, M_PI / 4);
  roundedRect(cr, -2, -8, 4, 14, 1.5);
  fillLit(cr, rgb8(215, 215, 205), 0.8);
  cairo_move_to(cr, -2, -6);
  cairo_line_to(cr, 0, -9);
  cairo_line_to(cr, 2, -6);
  cairo_close_path(cr);
  fillLit(cr, rgb8(200, 50, 40), 0);
  cairo_restore(cr);
}

// The picture of weapon 1..12 inside a 20x20 box.
void weaponPicture(cairo_t* cr, int weapon) {
  // Numbers outside 1..12 draw nothing, because there is no default case; 1-2, 5-6 and 7-9 share
  // pictures, and 11 is always the lit bomb.
  switch (weapon) {
    case 1:
    case 2:
      shellIcon(cr, 10, 10, 1.6);
      break;
    case 3:
      for (int i = 0; i < 3; ++i) shellIcon(cr, 5 + i * 5, 10, 1.1);
      break;
    case 4:
      mineIcon(cr);
      break;
    case 5:
    case 6:
      plasmaIcon(cr);
      break;
    case 7:
    case 8:
    case 9:
      rocketIcon(cr);
      break;
    case 10:
      machineGunIcon(cr);
      break;
    case 11:
      timeBomb(cr, true);
      break;
    case 12:
      airStrikeIcon(cr);
      break;
  }
}

void powerUp(cairo_t* cr, int kind, double cx, double cy, double r) {
  // kind indexes colors directly, so it must be 0 (shield), 1 (speed) or 2 (ghost).
  const Rgb colors[] = {rgb8(70, 130, 255), rgb8(245, 200, 40), rgb8(190, 195, 210)};
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  fillDome(cr, colors[kind], 1.0);
  // Dark brown on the yellow speed disc and near-white otherwise; the ghost branch replaces this
  // with its own grey before filling.
  setColor(cr, kind == 1 ? rgb8(120, 60, 10) : rgb8(250, 250, 255));
  cairo_set_line_width(cr, 1.5);
  if (kind == 0) {  // shield
    cairo_move_to(cr, cx - r * 0.45, cy - r * 0.45);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.45);
    cairo_line_to(cr, cx + r * 0.45, cy);
    cairo_curve_to(cr, cx + r * 0.45, cy + r * 0.3, cx, cy + r * 0.55, cx, cy + r * 0.55);
    cairo_curve_to(cr, cx, cy + r * 0.55, cx - r * 0.45, cy + r * 0.3, cx - r * 0.45, cy);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (kind == 1) {  // speed arrows
    for (int i = 0; i < 2; ++i) {
      // Chevron left edges at cx - 0.35r and cx + 0.1r; with r = 8.5 that is 2.975 left of and
      // 0.85 right of centre. Both chevrons are stroked together.
      const double x = cx - r * 0.35 + i * r * 0.45;
      cairo_move_to(cr, x, cy - r * 0.45);
      cairo_line_to(cr, x + r * 0.35, cy);
      cairo_line_to(cr, x, cy + r * 0.45);
    }
    cairo_stroke(cr);
  } else {  // ghost
    cairo_arc(cr, cx, cy - r * 0.1, r * 0.4, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + r * 0.4, cy + r * 0.45);
    cairo_line_to(cr, cx + r * 0.15, cy + r * 0.3);
    cairo_line_to(cr, cx, cy + r * 0.45);
    cairo_line_to(cr, cx - r * 0.15, cy + r * 0.3);
    cairo_line_to(cr, cx - r * 0.4, cy + r * 0.45);
    cairo_close_path(cr);
    setColor(cr, rgb8(110, 110, 130));
    cairo_fill(cr);
  }
}

// ---- flags and pointers ---------------------------------------------------

void flag(cairo_t* cr, Rgb cloth, int n) {
  // A pole 2 wide and 30 tall, topped by a gold knob.
  cairo_rectangle(cr, 0.5, 2, 2, 30);
  fillLit(cr, rgb8(150, 130, 100), 0.6);
  cairo_arc(cr, 1.5, 2, 1.6, 0, 2 * M_PI);
  fillDome(cr, rgb8(230, 200, 80), 0);
  // The phase advances 2π/10 per frame, so frame n and frame n + 10 look the same.
  const double ph = n * 2 * M_PI / 10;
  // Amplitude 1.6 grows with x/17, so the cloth barely moves by the pole (factor about 0.15 at x =
  // 2.5) and swings fully near x = 17.
  auto wave = [&](double x) { return 1.6 * std::sin(ph - x * 0.45) * (x / 17.0); };
  cairo_move_to(cr, 2.5, 3);
  // The top edge runs left to right and the bottom edge right to left, making one closed outline
  // 11 units tall.
  for (double x = 2.5; x <= 19; x += 1) cairo_line_to(cr, x, 3 + wave(x));
  for (double x = 19; x >= 2.5; x -= 1) cairo_line_to(cr, x, 14 + wave(x));
  cairo_close_path(cr);
  fillLit(cr, cloth, 1.0, 0.3);
  setColor(cr, darken(cloth, 0.25));  // fold shading follows the wave
  // Shade strips appear only where the cosine of the wave phase exceeds 0.5; each is offset by
  // wave(x) so it moves with the cloth, and all of them are filled in one call.
  for (double x = 4; x < 19; x += 1) {
    const double shade = std::cos(ph - x * 0.45);
    if (shade > 0.5) {
      cairo_rectangle(cr, x, 4 + wave(x), 1, 9);
    }
  }
  cairo_fill(cr);
}

void pointerArrow(cairo_t* cr, Rgb c) {
  // The arrow is centred on the origin, with its tip at y = -8.5 and its tail at y = 7.
  cairo_move_to(cr, 0, -8.5);
  cairo_line_to(cr, 6.5, -1);
  cairo_line_to(cr, 2.5, -1);
  cairo_line_to(cr, 2.5, 7);
  cairo_line_to(cr, -2.5, 7);
  cairo_line_to(cr, -2.5, -1);
  cairo_line_to(cr, -6.5, -1);
  cairo_close_path(cr);
  fillLit(cr, c, 1.2, 0.4);
}

void bar(cairo_t* cr, double w, double h, Rgb c) {
  cairo_rectangle(cr, 0, 0, w, h);
  // Vertical gradient from a lightened top, through the base colour at 40%, to a darkened bottom;
  // cairo_set_source takes its own reference, so destroying p after the fill is fine.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb hi = lighten(c, 0.4), lo = darken(c, 0.35);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.4, c.r, c.g, c.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Green, yellow and red; the health bars index this by frame, so frames must be 0..2.
const Rgb kHealth[3] = {rgb8(60, 200, 60), rgb8(235, 200, 40), rgb8(220, 50, 35)};

}  // namespace

void drawPickupsAndPanel(cairo_t* cr) {
  // Crates 1311-1322: a wooden crate carrying weapon 1..12's picture.
  forEachFrame(cr, region("crates 1311-1322"), [](cairo_t* c, int n) {
    // Crate frames are numbered from 0, so frame n carries weapon n + 1.
    roundedRect(c, 0.5, 0.5, 18, 18, 2);
    fillLit(c, rgb8(160, 118, 62), 1.0);
    roundedRect(c, 3, 3, 13, 13, 1.5);
    fillLit(c, rgb8(232, 222, 196), 0.6, 0.15);
    // Scaling by 0.63 maps the 20x20 picture to 12.6 units starting at 3.2, ending at 15.8 inside
    // the inner panel (3 to 16).
    cairo_translate(c, 3.2, 3.2);
    cairo_scale(c, 0.63, 0.63);
    weaponPicture(c, n + 1);
  });
  forEachFrame(cr, region("power-ups 1350-1352"), [](cairo_t* c, int n) { powerUp(c, n, 9.5, 9.5, 8.5); });
  forEachFrame(cr, region("multipliers 1340-1346"), [](cairo_t* c, int n) {
    // One label per frame; seven entries cover frames 1340-1346.
    static const char* kText[] = {"x2", "x5", "x10", "x50", "x100", "x500", "x\xE2\x88\x9E"};
    roundedRect(c, 0.5, 3.5, 18, 12, 2.5);
    fillLit(c, rgb8(70, 60, 90), 1.0);
    drawCaption(c, kText[n], 9.5, 9.5, 10, 16, kAmber, kInk, 0, true, "DejaVu Sans Condensed");
  });
  // Frame 0 is the unlit bomb and frame 1 the lit one.
  forEachFrame(cr, region("time bomb 1302"), [](cairo_t* c, int n) { timeBomb(c, n == 1); });

  // Weapon icons of the status panel.
  forEachFrame(cr, region("icon cannon"), [](cairo_t* c, int) { shellIcon(c, 5, 5, 1.05); });
  forEachFrame(cr, region("icon B cannon"), [](cairo_t* c, int) { weaponPicture(c, 3); });
  forEachFrame(cr, region("icon mine"), [](cairo_t* c, int) { weaponPicture(c, 4); });
  forEachFrame(cr, region("icon machine gun"), [](cairo_t* c, int) { weaponPicture(c, 10); });
  forEachFrame(cr, region("icon air strike"), [](cairo_t* c, int) { weaponPicture(c, 12); });
  forEachFrame(cr, region("effect icon shield"), [](cairo_t* c, int) { powerUp(c, 0, 10, 10, 8.5); });
  forEachFrame(cr, region("effect icon speed"), [](cairo_t* c, int) { powerUp(c, 1, 10, 10, 8.5); });
  forEachFrame(cr, region("effect icon invis"), [](cairo_t* c, int) { powerUp(c, 2, 10, 10, 8.5); });
  // Overlays over weapon icons: selection frame, pick-up highlight, no ammunition.
  forEachFrame(cr, region("overlay selected"), [](cairo_t* c, int) {
    // Inset by 1 with a 2-wide line, so the frame stays inside the 20x20 box.
    cairo_rectangle(c, 1, 1, 18, 18);
    setColor(c, kAmber);
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
  });
  forEachFrame(cr, region("overlay highlight"), [](cairo_t* c, int) {
    setColor(c, rgb8(255, 255, 230));
    cairo_set_line_width(c, 1.5);
    for (int k = 0; k < 4; ++k) {
      // Bit 0 of k picks the right edge and bit 1 the bottom edge, with arms 5 units long pointing
      // inward; k = 3 gives corner (19,19) with arms to (14,19) and (19,14).
      const double x = (k & 1) ? 19 : 1, y = (k & 2) ? 19 : 1, dx = (k & 1) ? -5 : 5, dy = (k & 2) ? -5 : 5;
      cairo_move_to(c, x + dx, y);
      cairo_line_to(c, x, y);
      cairo_line_to(c, x, y + dy);
    }
    cairo_stroke(c);
  });
  forEachFrame(cr, region("overlay empty"), [](cairo_t* c, int) {
    // The cross is stroked twice, a dark 4-wide pass kept by stroke_preserve, then a red 2.2-wide
    // pass on top, which leaves a dark outline.
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    setColor(c, rgb8(60, 10, 5));
    cairo_set_line_width(c, 4);
    cairo_move_to(c, 4, 4);
    cairo_line_to(c, 16, 16);
    cairo_move_to(c, 16, 4);
    cairo_line_to(c, 4, 16);
    cairo_stroke_preserve(c);
    setColor(c, rgb8(230, 40, 30));
    cairo_set_line_width(c, 2.2);
    cairo_stroke(c);
  });

  // Marker strips and health bars over the tanks, the panel's gauge and caption.
  forEachFrame(cr, region("player marker"), [](cairo_t* c, int n) { bar(c, 40, 4, playerColor(n)); });
  forEachFrame(cr, region("health bar"), [](cairo_t* c, int n) { bar(c, 40, 4, kHealth[n]); });
  forEachFrame(cr, region("panel health bar"), [](cairo_t* c, int n) {
    bar(c, 64, 13, kHealth[n]);
    setColor(c, darken(kHealth[n], 0.3));
    // Seven ticks, at x = 8, 16, …, 56.
    for (int x = 8; x < 64; x += 8) cairo_rectangle(c, x, 0, 1, 13);  // segment ticks
    cairo_fill(c);
  });
  forEachFrame(cr, region("panel label"), [](cairo_t* c, int) {
    drawCaption(c, "ARMOR", 21, 7.5, 12, 41, kAmber, kInk, 2, true, "DejaVu Sans Condensed");
  });
  // Wreck overlay: a dark diagonal hatch tiled over a dead player's panel.
  forEachFrame(cr, region("wreck overlay"), [](cairo_t* c, int) {
    setColor(c, rgb8(40, 30, 26));
    cairo_set_line_width(c, 2);
    // Twenty parallel diagonals; starting at x = -60 lets the lines that begin left of the box
    // still cross its lower-left area.
    for (int x = -60; x < 140; x += 10) {
      cairo_move_to(c, x, 60);
      cairo_line_to(c, x + 60, 0);
    }
    cairo_stroke(c);
  });

  // Flags: neutral white, then players 0-3.
  forEachFrame(cr, region("flag 870"), [](cairo_t* c, int n) { flag(c, rgb8(235, 235, 228), n); });
  // Flag and pointer regions are listed in player order, so index p matches playerColor(p).
  const char* flags[] = {"flag 871", "flag 872", "flag 873", "flag 874"};
  const char* pointers[] = {"pointer 810", "pointer 811", "pointer 812", "pointer 813"};
  for (int p = 0; p < 4; ++p) {
    forEachFrame(cr, region(flags[p]), [p](cairo_t* c, int n) { flag(c, playerColor(p), n); });
    // Frame n is turned n * 45 degrees (frame 2 by 90). p is captured by value, so each lambda
    // keeps its own player.
    forEachRotatedFrame(
        cr, region(pointers[p]), [](int n) { return n * 45.0; },
        [p](cairo_t* c, int) { pointerArrow(c, playerColor(p)); });
  }
}

}  // namespace assetgen::sheets
