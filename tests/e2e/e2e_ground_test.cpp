// The ground of a round at a small, the middle and a wide display mode, end
// to end: a map with patches of every ground around the two starts, compiled
// by the map compiler's code, is played at 640 x 480, 1024 x 768 and
// 1920 x 1080 (16-bit pages). Each round page is saved with Print Screen; it
// must be the mode's size, show no pixel of the sheets' transparent key in the
// views, and show grass, water and sand. The pages are kept in
// build/e2e-shots/ground/ to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../../tools/mapc/compiler.h"
#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// 64 x 48 cells of grass with round patches of every other ground, a road
// across, and the two starts between them.
std::string showcaseSource() {
  struct Patch {
    char ground;
    double col, row, radius;
  };
  const Patch patches[] = {{'~', 12, 14, 6.2}, {'s', 26.5, 12, 5.3}, {'m', 50, 12, 5.4}, {'~', 38, 19, 3.6},
                           {'d', 12, 39, 5.4}, {'^', 31, 40, 4.6},  {'g', 52, 39, 6.0}};
  std::string grid;
  for (int r = 0; r < 48; ++r) {
    for (int c = 0; c < 64; ++c) {
      char g = (r >= 29 && r <= 31 && c >= 3 && c <= 60) ? '=' : '.';
      for (const Patch& p : patches)
        if (std::hypot(c - p.col, r - p.row) < p.radius) g = p.ground;
      grid += g;
    }
    grid += '\n';
  }
  return "size 64 48\ntime 300\nauthor ground check\nseed 4\nground\n" + grid +
         "end\nplayer 20 23 number=1\nplayer 43 23 number=2\n";
}

// Hue classes of a picture's pixels.
bool grassy(e2e::Rgb c) {
  return c.g > c.r + 20 && c.g > c.b + 20;
}
bool watery(e2e::Rgb c) {
  return c.b > c.r + 40 && c.b > c.g + 20;
}
bool sandy(e2e::Rgb c) {
  return c.r > 150 && c.g > 130 && c.b < c.g - 30 && c.r >= c.g;
}

class GroundRound : public e2e::GameCase {
 protected:
  static fs::path shotsDir() { return fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "ground"; }

  // Taps Print Screen until the saved page is accepted by `shown`; Return is
  // tapped first and again every three seconds (each Return on the preview
  // starts its countdown anew). The page is kept as `keepAs`.
  e2e::Image pageUntil(e2e::Game& g, const std::function<bool(const e2e::Image&)>& shown,
                       const std::string& keepAs, e2e::Millis limit) {
    const fs::path shot = g.dir() / "snapshot1.bmp";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto nextReturn = std::chrono::steady_clock::now();
    e2e::Image last;
    bool accepted = false;
    while (!accepted && std::chrono::steady_clock::now() < deadline) {
      if (std::chrono::steady_clock::now() >= nextReturn) {
        if (!g.key("Return")) break;
        nextReturn = std::chrono::steady_clock::now() + 3s;
      }
      if (!g.key("Print")) break;
      if (!e2e::waitForFile(shot, 700ms, [](const fs::path& p) { return e2e::readBmp(p).valid(); })) continue;
      last = e2e::readBmp(shot);
      accepted = shown(last);
      std::error_code ec;
      fs::create_directories(shotsDir(), ec);
      fs::rename(shot, shotsDir() / (keepAs + ".bmp"), ec);
      if (ec) fs::remove(shot, ec);
    }
    return accepted ? last : e2e::Image{};
  }
};

TEST_F(GroundRound, EveryModeShowsTheGroundsAndNeverTheKey) {
  const mapc::CompileResult compiled = mapc::compileSource(showcaseSource());
  for (const mapc::Diagnostic& d : compiled.diagnostics) ADD_FAILURE() << mapc::formatDiagnostic("showcase", d);
  ASSERT_TRUE(compiled.ok);
  std::string error;
  ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map/showcase.map").string(), compiled.map, error))
      << error;
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());

  struct Mode {
    int width, height;
  };
  for (const Mode m : {Mode{640, 480}, Mode{1024, 768}, Mode{1920, 1080}}) {
    const std::string name = "showcase_" + std::to_string(m.width) + "x" + std::to_string(m.height);
    SCOPED_TRACE(name);
    {
      bv::Settings s;
      s.gameWidth = m.width;
      s.gameHeight = m.height;
      s.gameDepth = 16;
      s.musicInMenus = 0;
      s.selectedMaps = {"showcase"};
      s.viewOptions[0] = 0;  // two views side by side
      ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
    }
    e2e::Game g(x, scratch);
    ASSERT_TRUE(g.start());
    ASSERT_NE(g.waitForWindow(), 0u) << g.stderrText();
    auto next = [&](const std::function<bool(const e2e::Image&)>& shown) {
      return e2e::waitUntil(
          [&] {
            g.key("Return");
            return g.waitForPicture(1500ms, shown).valid();
          },
          30s, 100ms);
    };
    ASSERT_TRUE(next([&](const e2e::Image& i) { return e2e::preGameShown(i, menuSheet); }));
    ASSERT_TRUE(next([&](const e2e::Image& i) { return e2e::previewShown(i, menuSheet); }));
    const int W = m.width, H = m.height;
    const e2e::Image page = pageUntil(
        g,
        [&](const e2e::Image& p) {
          return p.valid() && p.width == W && p.height == H &&
                 e2e::near(p.at(p.width / 10, H - 5), {250, 250, 250}, 12);
        },
        name, 40s);
    ASSERT_TRUE(page.valid()) << "the round never showed at " << name;

    // The views: everything above the panels (a tenth of the height is plenty).
    int key = 0, grass = 0, water = 0, sand = 0, total = 0;
    for (int y = 0; y < H * 8 / 10; ++y)
      for (int x = 0; x < W; ++x) {
        const e2e::Rgb c = page.at(x, y);
        ++total;
        key += e2e::isKey565(c);
        grass += grassy(c);
        water += watery(c);
        sand += sandy(c);
      }
    EXPECT_EQ(key, 0) << "key-coloured pixels in the views";
    EXPECT_GT(grass, total / 5);
    EXPECT_GT(water, total / 100);
    EXPECT_GT(sand, total / 200);

    g.kill();
  }
}

}  // namespace
