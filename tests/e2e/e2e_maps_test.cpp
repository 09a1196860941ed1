// Every shipped map as a player meets it: the game is started with the map
// alone in its play list and a round display mode of 640 x 480, 1024 x 768
// or 1920 x 1080 (the maps take the three modes in turn), and the round's
// page, saved with Print Screen, has the mode's size, shows the map's ground
// in both views with no pixel of the sheets' cyan colour key, and the time
// bar. The pages are kept in e2e-shots/maps/ for looking at the maps.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct MapMode {
  const char* map;
  int width, height;
};
constexpr MapMode kCases[] = {
    {"duel", 640, 480},     {"arena", 1024, 768},   {"riverside", 1920, 1080}, {"fortress", 640, 480},
    {"airfield", 1024, 768}, {"wildlands", 1920, 1080}, {"frontier", 1024, 768},
};

fs::path shotsDir() { return fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "maps"; }

// Distinct colours in a rectangle of the page (its ground, items and objects).
std::size_t coloursIn(const e2e::Image& page, int left, int top, int right, int bottom) {
  std::set<std::uint32_t> seen;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const e2e::Rgb c = page.at(x, y);
      seen.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
    }
  return seen.size();
}

class MapRound : public e2e::GameCase, public ::testing::WithParamInterface<MapMode> {};

}  // namespace

TEST_P(MapRound, OpensAtItsModeWithGroundInBothViewsAndNoColourKey) {
  const MapMode m = GetParam();
  ASSERT_TRUE(fs::exists(scratch.gameDir() / "map" / (std::string(m.map) + ".map")));
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());
  {
    bv::Settings s;
    s.gameWidth = m.width;
    s.gameHeight = m.height;
    s.gameDepth = 32;
    s.menuWidth = 1024;
    s.menuHeight = 768;
    s.musicInMenus = 0;
    s.selectedMaps = {m.map};
    s.viewOptions[0] = 0;  // two views side by side, never merged
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  // Return through the menu, the pre-game screen and the preview.
  auto next = [&](const std::function<bool(const e2e::Image&)>& shown) {
    return e2e::waitUntil(
        [&] {
          game.key("Return");
          return game.waitForPicture(1500ms, shown).valid();
        },
        30s, 100ms);
  };
  ASSERT_TRUE(next([&](const e2e::Image& i) { return e2e::preGameShown(i, menuSheet); }));
  ASSERT_TRUE(next([&](const e2e::Image& i) { return e2e::previewShown(i, menuSheet); }));

  // Print Screen until the saved page is the round's at its mode (the time
  // bar's white along the bottom). Return is tapped every three seconds: each
  // one restarts the preview's countdown.
  const fs::path shot = game.dir() / "snapshot1.bmp";
  const auto shown = [&](const e2e::Image& p) {
    return p.valid() && p.width == m.width && p.height == m.height &&
           e2e::near(p.at(p.width / 10, p.height - 5), {250, 250, 250}, 12);
  };
  e2e::Image page;
  auto nextReturn = std::chrono::steady_clock::now();
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  while (std::chrono::steady_clock::now() < deadline && !shown(page)) {
    if (std::chrono::steady_clock::now() >= nextReturn) {
      ASSERT_TRUE(game.key("Return"));
      nextReturn = std::chrono::steady_clock::now() + 3s;
    }
    ASSERT_TRUE(game.key("Print"));
    if (!e2e::waitForFile(shot, 700ms, [](const fs::path& p) { return e2e::readBmp(p).valid(); })) continue;
    page = e2e::readBmp(shot);
    fs::remove(shot);
  }
  ASSERT_TRUE(shown(page)) << "the round never showed at " << m.width << " x " << m.height;
  const std::string name = std::string(m.map) + "_" + std::to_string(m.width) + "x" + std::to_string(m.height);
  fs::create_directories(shotsDir());
  e2e::writeBmp(page, shotsDir() / (name + ".bmp"));

  int keyed = 0;
  for (const e2e::Rgb& c : page.pixels) keyed += c == e2e::Rgb{0, 255, 255} || e2e::isKey565(c);
  EXPECT_EQ(keyed, 0) << "pixels of the colour key on the page";
  // Each view's upper half (clear of the status panel) shows a drawn map:
  // ground tiles and their details give far more than a handful of colours.
  const int half = m.width / 2, viewTop = m.height / 8, viewBottom = m.height / 2;
  EXPECT_GT(coloursIn(page, 8, viewTop, half - 8, viewBottom), 40u) << "player 1's view";
  EXPECT_GT(coloursIn(page, half + 8, viewTop, m.width - 8, viewBottom), 40u) << "player 2's view";
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, MapRound, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MapMode>& info) {
                           return std::string(info.param.map) + "_" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });
