// Vehicles and creatures. Every rotating object is one model drawn at the
// origin facing up (negative y); each frame renders that model turned about
// the frame's hot spot, so all frames share one light from the top left.
#include <cmath>
#include <string>

#include "art.h"
#include "paint.h"

namespace assetgen::sheets {
namespace {

const Rgb kOlive = rgb8(134, 128, 80);  // khaki: stands out on grass and sand alike
const Rgb kTrack = rgb8(58, 56, 52);

// ---- tank -----------------------------------------------------------------

// The hull with its plate in `body`: the neutral olive or a player's colour.
void tankHull(cairo_t* cr, Rgb body) {
  // The two tracks lie at x -11.5 to -6.5 and 6.5 to 11.5, each 28 px long. Both are drawn before
  // the hull plate, which covers their inner edges.
  for (int side = -1; side <= 1; side += 2) {
    roundedRect(cr, side < 0 ? -11.5 : 6.5, -14, 5, 28, 1.5);
    fillLit(cr, kTrack, 1.0);
    setColor(cr, rgb8(32, 31, 29));
    cairo_set_line_width(cr, 1.0);
    // The treads step by 3 from y -12, giving nine lines per track.
    for (double y = -12; y < 14; y += 3) {  // treads on pixel centres at the upright heading
      cairo_move_to(cr, side < 0 ? -11 : 7, y);
      cairo_line_to(cr, side < 0 ? -7 : 11, y);
    }
    cairo_stroke(cr);
  }
  // The 15x26 plate goes between the tracks.
  roundedRect(cr, -7.5, -13, 15, 26, 2);
  fillLit(cr, body, 1.0);
  cairo_move_to(cr, -6.5, -12);  // front glacis
  cairo_line_to(cr, 6.5, -12);
  cairo_line_to(cr, 5, -8.5);
  cairo_line_to(cr, -5, -8.5);
  cairo_close_path(cr);
  fillLit(cr, lighten(body, 0.12), 0);
  setColor(cr, darken(body, 0.45));  // engine deck grille
  cairo_set_line_width(cr, 1.0);
  // The grille lines sit at y 7, 9 and 11, towards the rear, since the model faces negative y.
  for (double y = 7; y <= 11; y += 2) {
    cairo_move_to(cr, -4.5, y);
    cairo_line_to(cr, 4.5, y);
  }
  cairo_stroke(cr);
  for (int s = -1; s <= 1; s += 2) {
    cairo_arc(cr, s * 5, -11, 1.1, 0, 2 * M_PI);  // headlights
    fillDome(cr, rgb8(235, 225, 160), 0);
    cairo_rectangle(cr, s * 4 - 1, 12, 2, 2);  // exhausts
    setColor(cr, rgb8(40, 36, 32));
    cairo_fill(cr);
  }
}

void tankTurret(cairo_t* cr, Rgb body) {
  // The barrel points forward from y -4 to -19, with a wider muzzle block at its tip. The dome
  // drawn next covers the barrel's base.
  cairo_rectangle(cr, -1.6, -19, 3.2, 15);
  fillLit(cr, darken(body, 0.1), 0.8);
  cairo_rectangle(cr, -2.2, -19.5, 4.4, 3);
  fillLit(cr, darken(body, 0.2), 0.8);
  cairo_arc(cr, 0, 1, 6.8, 0, 2 * M_PI);
  fillDome(cr, lighten(body, 0.05), 1.0);
  // A small darker dome at the turret's rear right.
  cairo_arc(cr, 2.4, 3, 2, 0, 2 * M_PI);
  fillDome(cr, darken(body, 0.15), 0.6);
}

void tankTurretWreck(cairo_t* cr) {
  // A short barrel stub bent towards the upper right, drawn first so the dome covers its base.
  cairo_move_to(cr, -1, -4);
  cairo_line_to(cr, 3, -12);
  cairo_line_to(cr, 5.5, -11);
  cairo_line_to(cr, 1.5, -3);
  cairo_close_path(cr);
  fillLit(cr, rgb8(40, 36, 32), 0.8);

  cairo_arc(cr, 0, 1, 6.8, 0, 2 * M_PI);
  fillDome(cr, rgb8(56, 50, 44), 1.0);
  // An orange scorch mark on the burnt dome.
  cairo_arc(cr, -1.5, 2.5, 2.5, 0, 2 * M_PI);
  setColor(cr, rgb8(150, 60, 20));
  cairo_fill(cr);
}

// ---- gun turrets ----------------------------------------------------------

void twinGun(cairo_t* cr) {
  const Rgb grey = rgb8(112, 122, 132);
  for (int s = -1; s <= 1; s += 2) {
    // The two barrels sit at x ±2.6, from y -13.5 to -3.5. The dome drawn next hides their rear
    // ends.
    cairo_rectangle(cr, s * 2.6 - 1, -13.5, 2, 10);
    fillLit(cr, darken(grey, 0.25), 0.7);
  }
  cairo_arc(cr, 0, 0.5, 6, 0, 2 * M_PI);
  fillDome(cr, grey, 1.0);
  cairo_rectangle(cr, -3, -2, 6, 2);
  setColor(cr, rgb8(40, 48, 60));
  cairo_fill(cr);
}

void rocketLauncher(cairo_t* cr) {
  const Rgb sand = rgb8(150, 130, 86);
  cairo_arc(cr, 0, 3, 7, 0, 2 * M_PI);
  fillDome(cr, darken(sand, 0.2), 1.0);
  roundedRect(cr, -8, -13, 16, 17, 1.5);
  fillLit(cr, sand, 1.0);
  for (int i = 0; i < 4; ++i) {
    // The four tubes sit in two rows of two: x -4.5 and 4.5, y -9 and -3. Each is a dark ring with
    // a red centre.
    cairo_arc(cr, -4.5 + (i % 2) * 9 - (i / 2) * 0, -9 + (i / 2) * 6, 2.3, 0, 2 * M_PI);
    setColor(cr, rgb8(40, 36, 30));
    cairo_fill(cr);
    cairo_arc(cr, -4.5 + (i % 2) * 9, -9 + (i / 2) * 6, 1.1, 0, 2 * M_PI);
    setColor(cr, rgb8(200, 60, 40));
    cairo_fill(cr);
  }
}

// ---- aircraft -------------------------------------------------------------

// Helicopter body facing up, without rotor. silhouette: flat dark shadow.
void heliBody(cairo_t* cr, bool silhouette) {
  const Rgb body = rgb8(104, 114, 132);
  // In silhouette mode every part gets the same flat colour and no lighting, so the shadow frames
  // trace exactly the lit outline.
  auto fill = [&](Rgb c, bool dome) {
    if (silhouette) {
      setColor(cr, rgb8(34, 38, 34));
      cairo_fill(cr);
    } else if (dome) {
      fillDome(cr, c, 1.0);
    } else {
      fillLit(cr, c, 1.0);
    }
  };
  cairo_rectangle(cr, -1.6, 6, 3.2, 20);  // tail boom
  fill(body, false);
  roundedRect(cr, -6, 21, 12, 3, 1);  // stabiliser
  fill(body, false);
  cairo_rectangle(cr, 1.8, 21, 1.2, 7);  // tail rotor
  fill(rgb8(60, 60, 60), false);
  // The wings are drawn before the fuselage ellipse, which covers their middle.
  roundedRect(cr, -12, -2, 24, 4, 1.5);  // stub wings with pods
  fill(darken(body, 0.1), false);
  cairo_save(cr);
  cairo_translate(cr, 0, -2);
  cairo_scale(cr, 7, 12);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fill(body, true);
  // The canopy lies inside the fuselage outline, so the shadow needs nothing more.
  if (silhouette) return;
  cairo_save(cr);
  cairo_translate(cr, 0, -8.5);
  cairo_scale(cr, 4.6, 4.5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fillDome(cr, rgb8(70, 120, 160), 0.8);
}

void heliRotor(cairo_t* cr, bool silhouette) {
  const Rgb blade = silhouette ? rgb8(34, 38, 34) : rgb8(52, 52, 56);
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr);
    // Each blade rotates inside its own save and restore, so the rotations do not add up: blade i
    // is turned i * 90° from upright.
    cairo_rotate(cr, i * M_PI / 2);
    roundedRect(cr, -1.3, -27.5, 2.6, 27, 1);
    if (silhouette) {
      setColor(cr, blade);
      cairo_fill(cr);
    } else {
      fillLit(cr, blade, 0.6);
    }
    cairo_restore(cr);
  }
  cairo_arc(cr, 0, 0, 2.6, 0, 2 * M_PI);
  if (silhouette) {
    setColor(cr, blade);
    cairo_fill(cr);
  } else {
    fillDome(cr, rgb8(90, 90, 95), 0.6);
  }
}

void jet(cairo_t* cr, bool silhouette) {
  const Rgb metal = rgb8(150, 156, 166);
  // As with the helicopter, silhouette mode drops all colours for one flat shade.
  auto fill = [&](Rgb c) {
    if (silhouette) {
      setColor(cr, rgb8(34, 36, 40));
      cairo_fill(cr);
    } else {
      fillLit(cr, c, 1.0);
    }
  };
  // The wings go down first, then the tailplanes, then the fuselage, so the fuselage covers both
  // roots.
  cairo_move_to(cr, 0, -10);  // wings
  cairo_line_to(cr, 18, 10);
  cairo_line_to(cr, 18, 13);
  cairo_line_to(cr, 0, 11);
  cairo_line_to(cr, -18, 13);
  cairo_line_to(cr, -18, 10);
  cairo_close_path(cr);
  fill(darken(metal, 0.08));
  cairo_move_to(cr, 0, 15);  // tailplanes
  cairo_line_to(cr, 9, 23);
  cairo_line_to(cr, 9, 25);
  cairo_line_to(cr, -9, 25);
  cairo_line_to(cr, -9, 23);
  cairo_close_path(cr);
  fill(darken(metal, 0.08));
  cairo_move_to(cr, 0, -27);  // fuselage
  cairo_curve_to(cr, 3.5, -18, 3.5, -10, 3.5, 0);
  cairo_line_to(cr, 3, 26);
  cairo_line_to(cr, -3, 26);
  cairo_line_to(cr, -3.5, 0);
  cairo_curve_to(cr, -3.5, -10, -3.5, -18, 0, -27);
  cairo_close_path(cr);
  fill(metal);
  // The canopy and roundels are skipped for the shadow, since they lie inside the outline.
  if (silhouette) return;
  cairo_save(cr);
  cairo_translate(cr, 0, -13);
  cairo_scale(cr, 2, 5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fillDome(cr, rgb8(50, 80, 130), 0.6);
  for (int s = -1; s <= 1; s += 2) {  // roundels
    cairo_arc(cr, s * 11, 8, 2, 0, 2 * M_PI);
    setColor(cr, rgb8(200, 50, 40));
    cairo_fill(cr);
  }
}

// ---- gunship --------------------------------------------------------------

void gunship(cairo_t* cr) {
  const Rgb hull = rgb8(92, 102, 114), deck = rgb8(128, 132, 124);
  // With inset, the same hull curve is traced smaller. Inset 3 moves the sides in by 3 and the
  // nose from y -48 to -43.5, leaving a hull rim around the deck.
  auto hullPath = [&](double inset) {
    cairo_move_to(cr, 0, -48 + inset * 1.5);
    cairo_curve_to(cr, 16 - inset, -40, 17 - inset, -24, 17 - inset, -14);
    cairo_line_to(cr, 16 - inset, 44 - inset);
    cairo_line_to(cr, -16 + inset, 44 - inset);
    cairo_line_to(cr, -17 + inset, -14);
    cairo_curve_to(cr, -17 + inset, -24, -16 + inset, -40, 0, -48 + inset * 1.5);
    cairo_close_path(cr);
  };
  hullPath(0);
  fillLit(cr, hull, 1.2);
  hullPath(3);
  fillLit(cr, deck, 0.8, 0.25);
  // Turret rings 40 px ahead and behind the centre stay clear for the guns.
  for (int s = -1; s <= 1; s += 2) {
    cairo_arc(cr, 0, s * 40, 7, 0, 2 * M_PI);
    fillLit(cr, darken(deck, 0.3), 0.8, -0.3);
  }
  // The superstructure spans y -20 to 14, clear of the turret rings at y ±40.
  roundedRect(cr, -10, -20, 20, 34, 3);  // superstructure
  fillLit(cr, lighten(hull, 0.15), 1.0);
  roundedRect(cr, -7, -17, 14, 10, 2);  // bridge
  fillLit(cr, lighten(hull, 0.3), 0.8);
  // A dark blue strip across the bridge.
  cairo_rectangle(cr, -6, -16.5, 12, 2.5);
  setColor(cr, rgb8(40, 70, 110));
  cairo_fill(cr);
  cairo_arc(cr, 0, 4, 4, 0, 2 * M_PI);  // radar mast
  fillDome(cr, rgb8(80, 84, 90), 0.8);
  cairo_rectangle(cr, -7, 3.4, 14, 1.2);
  setColor(cr, rgb8(200, 200, 190));
  cairo_fill(cr);
  for (int s = -1; s <= 1; s += 2) {  // life rafts
    roundedRect(cr, s * 12.5 - 2, 18, 4, 9, 2);
    fillLit(cr, rgb8(220, 110, 40), 0.6);
  }
}

// ---- monster ------------------------------------------------------------------

const Rgb kFur = rgb8(134, 110, 84);

void monster(cairo_t* cr, int phase) {
  // A wolf-like beast seen from above, walking: diagonal leg pairs swing together.
  const double swing = std::sin(phase * M_PI / 2) * 3.0;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const Rgb legColor = darken(kFur, 0.3);
  for (int leg = 0; leg < 4; ++leg) {
    // Legs 0 and 1 are the front pair. Even legs sit on the left (side -1), odd ones on the right.
    const int side = leg % 2 ? 1 : -1;
    const bool front = leg < 2;
    // Legs 0 and 3 take +swing and legs 1 and 2 take -swing, so front-left moves with rear-right.
    const double s = ((leg == 0 || leg == 3) ? swing : -swing);
    // The feet reach out to x ±8.5. Front feet sit 2.5 ahead of the hip and rear feet 2.5 behind,
    // before the swing is added.
    const double hipY = front ? -4 : 8, footX = side * 8.5, footY = hipY + s + (front ? -2.5 : 2.5);
    cairo_move_to(cr, side * 3.5, hipY);
    cairo_line_to(cr, footX, footY);
    setColor(cr, darken(legColor, 0.5));
    cairo_set_line_width(cr, 3.4);
    // Stroking the same line wide and dark, then narrow and light, gives each leg a dark outline.
    cairo_stroke_preserve(cr);
    setColor(cr, legColor);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_arc(cr, footX, footY, 1.5, 0, 2 * M_PI);
    fillDome(cr, darken(kFur, 0.45), 0);
  }
  cairo_move_to(cr, 0, 10);  // bushy tail
  // The tail tip moves opposite to the swing, at 0.7 of its size.
  cairo_curve_to(cr, 0, 14, -swing * 0.7, 15.5, -swing * 0.7, 18);
  setColor(cr, darken(kFur, 0.55));
  cairo_set_line_width(cr, 4.2);
  cairo_stroke_preserve(cr);
  setColor(cr, darken(kFur, 0.1));
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 0, 2);
  cairo_scale(cr, 6.6, 9.6);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fillDome(cr, kFur, 1.0);
  cairo_save(cr);  // darker fur along the spine
  cairo_translate(cr, 0, 2.5);
  cairo_scale(cr, 2.4, 7);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  setColor(cr, darken(kFur, 0.18));
  cairo_fill(cr);
  for (int sd = -1; sd <= 1; sd += 2) {  // ears
    cairo_move_to(cr, sd * 1.5, -12.5);
    cairo_line_to(cr, sd * 5.2, -10.5);
    cairo_line_to(cr, sd * 2.8, -8.5);
    cairo_close_path(cr);
    fillLit(cr, darken(kFur, 0.25), 0.8);
  }
  cairo_save(cr);
  cairo_translate(cr, 0, -10.5);
  cairo_scale(cr, 4.2, 4.6);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fillDome(cr, lighten(kFur, 0.05), 1.0);
  cairo_save(cr);  // snout
  cairo_translate(cr, 0, -15);
  cairo_scale(cr, 2.1, 2.8);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  fillDome(cr, lighten(kFur, 0.2), 0.7);
  cairo_arc(cr, 0, -17.2, 0.9, 0, 2 * M_PI);
  setColor(cr, rgb8(25, 18, 14));
  cairo_fill(cr);
  for (int sd = -1; sd <= 1; sd += 2) {
    cairo_arc(cr, sd * 1.7, -12.2, 0.9, 0, 2 * M_PI);
    setColor(cr, rgb8(255, 70, 30));
    cairo_fill(cr);
  }
}

}  // namespace

void drawVehicles(cairo_t* cr) {
  // dirs(step) maps frame n to n * step degrees. A step of 5.625 gives 64 headings round the
  // circle, 11.25 gives 32 and 45 gives 8.
  auto dirs = [](double step) { return [step](int n) { return n * step; }; };
  forEachRotatedFrame(cr, region("tank body"), dirs(5.625), [](cairo_t* c, int) { tankHull(c, kOlive); });
  forEachRotatedFrame(cr, region("tank turret"), dirs(5.625), [](cairo_t* c, int n) {
    // Frames from 64 on in the turret region are wreck frames, drawn at the same 5.625° steps.
    if (n < 64)
      tankTurret(c, kOlive);
    else
      tankTurretWreck(c);
  });
  // Every player's tank again with hull plate and turret in his colour.
  for (int p = 0; p < 4; ++p) {
    // Regions are named "... player 1" to "... player 4". Each player's colour is captured by
    // value into the lambdas.
    const std::string n = std::to_string(p + 1);
    const Rgb colour = playerColor(p);
    forEachRotatedFrame(cr, region("tank body player " + n), dirs(5.625),
                        [colour](cairo_t* c, int) { tankHull(c, colour); });
    forEachRotatedFrame(cr, region("tank turret player " + n), dirs(5.625),
                        [colour](cairo_t* c, int) { tankTurret(c, colour); });
  }
  forEachRotatedFrame(cr, region("turret 702"), dirs(11.25), [](cairo_t* c, int) { twinGun(c); });
  forEachRotatedFrame(cr, region("turret 704"), dirs(5.625), [](cairo_t* c, int) { rocketLauncher(c); });
  // Helicopter: frames 0-15 the body (frame 0 faces right, clockwise), 16-23 the rotor.
  auto heliAngle = [](int n) { return n < 16 ? 90 + n * 22.5 : (n - 16) * 11.25; };
  forEachRotatedFrame(cr, region("heli 720"), heliAngle, [](cairo_t* c, int n) {
    if (n < 16)
      heliBody(c, false);
    else
      heliRotor(c, false);
  });
  forEachRotatedFrame(cr, region("heli shadow 721"), heliAngle, [](cairo_t* c, int n) {
    if (n < 16)
      heliBody(c, true);
    else
      heliRotor(c, true);
  });
  // Frame 0 faces right and any other frame faces left.
  auto jetAngle = [](int n) { return n == 0 ? 90.0 : 270.0; };
  forEachRotatedFrame(cr, region("F16 722"), jetAngle, [](cairo_t* c, int) { jet(c, false); });
  forEachRotatedFrame(cr, region("F16 shadow 723"), jetAngle, [](cairo_t* c, int) { jet(c, true); });
  forEachRotatedFrame(cr, region("gunship 710-717"), dirs(45), [](cairo_t* c, int) { gunship(c); });
  // Frame n shows heading (n % 8) * 45° at walk phase n / 8. For example, n = 19 gives 135° at
  // phase 2.
  forEachRotatedFrame(
      cr, region("monster 750"), [](int n) { return (n % 8) * 45.0; },
      [](cairo_t* c, int n) { monster(c, n / 8); });
  forEachFrame(cr, region("carcass 751"), [](cairo_t* c, int) {
    cairo_save(c);
    // The unit circle scaled by (14, 9) makes a 28x18 blood pool centred at (20, 22).
    cairo_translate(c, 20, 22);
    cairo_scale(c, 14, 9);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
    setColor(c, rgb8(110, 20, 15));
    cairo_fill(c);
    // The monster is laid on its side, rotated 90° plus 0.3 rad about (20, 20) and shrunk to 0.95.
    // The dark disc afterwards sits at its body centre.
    cairo_translate(c, 20, 20);
    cairo_rotate(c, M_PI / 2 + 0.3);
    cairo_scale(c, 0.95, 0.95);
    monster(c, 1);
    cairo_arc(c, 0, 0, 3, 0, 2 * M_PI);
    setColor(c, rgb8(70, 10, 8));
    cairo_fill(c);
  });
}

}  // namespace assetgen::sheets
