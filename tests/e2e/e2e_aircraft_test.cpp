// Helicopters end to end: the real program under a private X server plays a
// round on the shipped map "airfield" with player 1's start moved beside the
// flag of the western helicopter, player 2's far north of it and the rocket
// turrets taken out (the players do not drive here), its sound
// captured with SDL's disk audio driver and no music playing. Player 1 takes
// the flag, the helicopter spins up and lifts off: on the screen its shadow
// appears and drops away below it, and in the sound the rotor's dominant
// frequency climbs through the ten seconds of the spin-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <thread>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const e2e::ViewRect& kView = e2e::kTwoPlayerViews[0];

constexpr int kHeliCol = 24, kHeliRow = 25;    // the helicopter record this case looks at
constexpr int kStartCol = 22, kStartRow = 27;  // player 1's start, 51 px from the flag
// Player 2, the helicopter's quarry, straight north of it: it climbs away
// northwards and stays in player 1's view while its shadow drops away.
constexpr int kQuarryCol = 25, kQuarryRow = 3;
constexpr int kHeliSize = 60, kHeliHot = 29;
constexpr e2e::Rgb kShadowInk{34, 38, 34};  // the flat colour of the helicopter's shadow

bool shadowInk(e2e::Rgb c) {
  return e2e::near(c, kShadowInk, 2) || e2e::near(c, e2e::quantise565(kShadowInk), 2);
}

// Shadow-coloured pixels of the view that were not so in `before` (the
// picture before lift-off, with the camera where it is now), and their centre.
struct Blot {
  int pixels = 0;
  double x = 0, y = 0;
};
Blot shadowBlot(const e2e::Image& shot, const e2e::Image& before) {
  Blot b;
  for (int y = kView.top; y < kView.bottom; ++y)
    for (int x = kView.left; x < kView.right; ++x) {
      if (!shadowInk(shot.at(x, y)) || shadowInk(before.at(x, y))) continue;
      ++b.pixels;
      b.x += x;
      b.y += y;
    }
  if (b.pixels) b.x /= b.pixels, b.y /= b.pixels;
  return b;
}

// The opaque pixels of the 16 body frames (offsets from the hot spot, colours
// as a 16-bit page shows them), every third one: enough to tell a frame.
struct Frame {
  std::vector<std::pair<int, int>> at;
  std::vector<e2e::Rgb> colour;
};
std::vector<Frame> bodyFrames(const e2e::Image& sheet) {
  std::vector<Frame> frames;
  for (int n = 0; n < 16; ++n) {
    // The strip at (0, 1280): thirteen 60-pixel frames to the sheet's row, then the next row.
    const int fx = (n % 13) * kHeliSize, fy = 1280 + (n / 13) * kHeliSize;
    Frame f;
    int k = 0;
    for (int y = 0; y < kHeliSize; ++y)
      for (int x = 0; x < kHeliSize; ++x) {
        const e2e::Rgb c = sheet.at(fx + x, fy + y);
        if (e2e::isKey565(c) || k++ % 3) continue;
        f.at.push_back({x - kHeliHot, y - kHeliHot});
        f.colour.push_back(e2e::quantise565(c));
      }
    frames.push_back(std::move(f));
  }
  return frames;
}

// The best share of a body frame's pixels that the screen shows with the hot
// spot at (cx + dx, cy + dy), dx in -reachX..reachX and dy in dy0..dy1.
struct Match {
  double share = 0;
  int x = 0, y = 0;
};
Match findBody(const e2e::Image& shot, const std::vector<Frame>& frames, int cx, int cy, int reachX, int dy0,
               int dy1) {
  Match best;
  for (const Frame& f : frames)
    for (int dy = dy0; dy <= dy1; ++dy)
      for (int dx = -reachX; dx <= reachX; ++dx) {
        int seen = 0, same = 0;
        for (std::size_t k = 0; k < f.at.size(); ++k) {
          const int px = cx + dx + f.at[k].first, py = cy + dy + f.at[k].second;
          if (px < kView.left || py < kView.top || px >= kView.right || py >= kView.bottom) continue;
          ++seen;
          same += e2e::near(shot.at(px, py), f.colour[k]);
        }
        const double share = seen * 2 > int(f.at.size()) ? double(same) / seen : 0;
        if (share > best.share) best = {share, cx + dx, cy + dy};
      }
  return best;
}

// The strongest frequency between 100 and 2000 Hz (4 Hz steps) of `frames`
// left-channel samples from `at` of an interleaved stereo 44.1 kHz stream.
double dominantHz(const std::vector<std::int16_t>& s, std::size_t at, std::size_t frames) {
  double bestHz = 0, bestPower = -1;
  for (double hz = 100; hz <= 2000; hz += 4) {
    const double w = 2 * 3.141592653589793 * hz / 44100, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      const double s0 = s[2 * (at + i)] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > bestPower) bestPower = power, bestHz = hz;
  }
  return bestHz;
}

class HelicopterRound : public e2e::GameCase {};

}  // namespace

TEST_F(HelicopterRound, ACapturedHelicopterSpinsUpTakesOffAndItsShadowDropsAway) {
  const e2e::Image sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  ASSERT_TRUE(sheet.valid());
  const std::string mapPath = (scratch.gameDir() / "map/airfield.map").string();
  mapformat::MapData map;
  std::string error;
  ASSERT_TRUE(mapformat::readMapFile(mapPath, map, error)) << error;
  int moved = 0;
  bool heli = false;
  // The hangars' rocket turrets go: their rockets and air bursts would hide
  // the climbing helicopter and its shadow.
  const std::size_t records = map.records.size();
  std::erase_if(map.records, [](const mapformat::MapRecord& r) { return r.typeId == 704; });
  EXPECT_EQ(records - map.records.size(), 2u);
  for (mapformat::MapRecord& r : map.records) {
    if (r.typeId == 500 || r.typeId == 501) {
      r.col = r.typeId == 500 ? kStartCol : kQuarryCol;
      r.row = r.typeId == 500 ? kStartRow : kQuarryRow;
      ++moved;
    }
    heli |= r.typeId == 720 && r.col == kHeliCol && r.row == kHeliRow;
  }
  ASSERT_TRUE(moved == 2 && heli) << "airfield has both players and the helicopter this case looks at";
  ASSERT_TRUE(mapformat::writeMapFile(mapPath, map, error)) << error;
  fs::create_directory(scratch.gameDir() / "nomusic");
  {
    Settings s;
    s.selectedMaps = {"airfield"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.musicInMenus = 0;
    s.musicFolder = "nomusic/";
    s.effectsVolume = 20;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  const fs::path out = scratch.root() / "out.raw";
  ASSERT_TRUE(game.start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out.string()}));
  ASSERT_NE(game.waitForWindow(), 0u);
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();

  // Parked: the body on its pad next to the tank, no shadow to be seen.
  const e2e::Image first = game.waitForPicture(
      20s, [&](const e2e::Image& img) { return findStrip(img, kView, e2e::tankStrip(sheet, 0)).first >= 0; });
  ASSERT_TRUE(first.valid());
  const auto strip = findStrip(first, kView, e2e::tankStrip(sheet, 0));
  // The tank image's top-left is the start cell's corner: that gives the camera.
  const int offX = kStartCol * 20 - strip.first, offY = kStartRow * 20 - strip.second;
  const int padX = kHeliCol * 20 + kHeliHot - offX, padY = kHeliRow * 20 + kHeliHot - offY;
  const std::vector<Frame> frames = bodyFrames(sheet);
  const Match parked = findBody(first, frames, padX, padY, 2, -2, 2);
  std::cerr << "parked: body match " << parked.share << " at " << parked.x << "," << parked.y << "\n";
  EXPECT_GT(parked.share, 0.4) << "the helicopter stands on its pad";
  EXPECT_TRUE(e2e::writeBmp(first, scratch.root() / "heli_parked.bmp"));

  // Lift-off: the shadow shows once the helicopter leaves the ground...
  e2e::Image liftOff;
  ASSERT_TRUE(e2e::waitUntil(
      [&] {
        liftOff = x.screenshot();
        return liftOff.valid() && shadowBlot(liftOff, first).pixels >= 200;
      },
      30s, 100ms))
      << "the helicopter never took off";
  EXPECT_TRUE(e2e::writeBmp(liftOff, scratch.root() / "heli_liftoff.bmp"));
  // ... and within the three seconds of the climb drops to 60 px below it:
  // the body is looked for straight above the shadow, at any height.
  e2e::Image high;
  Blot shadow;
  Match body;
  int highest = 0;
  const bool apart = e2e::waitUntil(
      [&] {
        high = x.screenshot();
        if (!high.valid()) return false;
        shadow = shadowBlot(high, first);
        if (shadow.pixels < 200) return false;
        body = findBody(high, frames, int(shadow.x), int(shadow.y), 4, -72, -8);
        if (body.share < 0.4) return false;
        highest = std::max(highest, int(shadow.y) - body.y);
        return std::abs(shadow.y - 60 - body.y) <= 4 && std::abs(shadow.x - body.x) <= 4;
      },
      10s, 50ms);
  std::cerr << "flying: shadow centre " << shadow.x << "," << shadow.y << " (" << shadow.pixels
            << " px), body match " << body.share << " at " << body.x << "," << body.y << ", highest "
            << highest << "\n";
  EXPECT_TRUE(apart) << "the body flies 60 px above its shadow";
  if (high.valid()) {
    EXPECT_TRUE(e2e::writeBmp(high, scratch.root() / "heli_flying.bmp"));
  }

  // The sound: at least 40 s written, then the end.
  ASSERT_TRUE(e2e::waitForFile(out, 30s, [](const fs::path& p) { return fs::file_size(p) >= 40u * 176400; }));
  ASSERT_TRUE(game.closeWindow());
  int code = -1;
  EXPECT_TRUE(game.waitForExit(20s, code));
  const std::vector<std::uint8_t> bytes = e2e::readFile(out);
  std::vector<std::int16_t> heard(bytes.size() / 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
  const std::size_t soundFrames = heard.size() / 2, window = 11025;
  // Full spin: the rotor loop's 1200 Hz turbine tone (at its 22050 Hz rate)
  // played at 26050 Hz sounds at about 1418 Hz. The first quarter second
  // that holds it ends the spin-up (the round starts some seconds in).
  std::vector<double> peaks;
  for (std::size_t at = 0; at + window <= soundFrames; at += window)
    peaks.push_back(dominantHz(heard, at, window));
  std::size_t full = 36;
  while (full < peaks.size() && std::fabs(peaks[full] - 1418) >= 30) ++full;
  ASSERT_LT(full, peaks.size()) << "the rotor at full spin is not in the output";
  // A second apart through the ten before: from three seconds in (before
  // that the capture's own sound may be louder) each second higher than the
  // one before, and two seconds in far lower than at the end.
  std::cerr << "rotor tone, a second apart up to full spin:";
  std::vector<double> rising;
  for (std::size_t k = 9; k >= 1; --k) rising.push_back(peaks[full - 4 * k]);
  rising.push_back(peaks[full]);
  for (double hz : rising) std::cerr << " " << hz;
  std::cerr << "\n";
  for (std::size_t i = 3; i < rising.size(); ++i) EXPECT_GT(rising[i], rising[i - 1]) << i;
  EXPECT_LT(rising[1], rising.back() / 3) << "two seconds in, the tone is far lower";
}
