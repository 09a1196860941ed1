// Monsters end to end: the real program under a private X server plays a round
// on the shipped map "wildlands" with player 1's start moved a few cells below
// the south-western den (the players do not drive here). The den must release
// a monster, which comes out of the den's mouth and goes for player 1's tank:
// a monster is seen on screen next to the tank and the tank loses health.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const e2e::ViewRect (&kViews)[2] = e2e::kTwoPlayerViews;

constexpr int kDenCol = 9, kDenRow = 41;      // the den record this case looks at
constexpr int kDenHotX = 40, kDenHotY = 29;   // the den's hot spot inside its cell
constexpr int kStartCol = 9, kStartRow = 47;  // player 1's start, below the den's mouth
constexpr int kTankHotX = 19, kTankHotY = 27;
constexpr int kMonsterSheetX = 0, kMonsterSheetY = 920, kMonsterSize = 40, kMonsterFrames = 32;
constexpr int kMonsterHot = 19;

// The opaque pixels of one monster frame (offsets from its top-left, colours
// as a 16-bit page shows them).
struct Frame {
  std::vector<std::pair<int, int>> at;
  std::vector<e2e::Rgb> colour;
};

std::vector<Frame> monsterFrames(const e2e::Image& sheet) {
  std::vector<Frame> frames;
  for (int n = 0; n < kMonsterFrames; ++n) {
    // The strip is 32 frames of 40 x 40 on the 800-pixel sheet: 20 to a row.
    const int fx = kMonsterSheetX + (n % 20) * kMonsterSize, fy = kMonsterSheetY + (n / 20) * kMonsterSize;
    Frame f;
    for (int y = 0; y < kMonsterSize; ++y)
      for (int x = 0; x < kMonsterSize; ++x) {
        const e2e::Rgb c = sheet.at(fx + x, fy + y);
        if (e2e::isKey565(c)) continue;
        f.at.push_back({x, y});
        f.colour.push_back(e2e::quantise565(c));
      }
    frames.push_back(std::move(f));
  }
  return frames;
}

// Where a monster is drawn inside `area` of the screenshot (its hot spot on
// screen), or (-1, -1): a frame whose opaque pixels match at 85 % or more.
std::pair<int, int> findMonster(const e2e::Image& shot, const std::vector<Frame>& frames, int left, int top,
                                int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, shot.width - kMonsterSize);
  bottom = std::min(bottom, shot.height - kMonsterSize);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      for (const Frame& f : frames) {
        if (f.at.size() < 50) continue;
        // A coarse pass over a spread of the pixels first.
        int misses = 0;
        const std::size_t stride = f.at.size() / 20;
        for (std::size_t k = 0; k < f.at.size() && misses < 4; k += stride)
          misses += !e2e::near(shot.at(x + f.at[k].first, y + f.at[k].second), f.colour[k]);
        if (misses >= 4) continue;
        std::size_t same = 0;
        for (std::size_t k = 0; k < f.at.size(); ++k)
          same += e2e::near(shot.at(x + f.at[k].first, y + f.at[k].second), f.colour[k]);
        if (same * 100 >= f.at.size() * 85) return {x + kMonsterHot, y + kMonsterHot};
      }
  return {-1, -1};
}

class MonsterRound : public e2e::GameCase {
 protected:
  // Kept beside the build's game folder, to be looked at by hand.
  void Save(const e2e::Image& img, const std::string& name) {
    const fs::path dir = fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "monsters";
    fs::create_directories(dir);
    EXPECT_TRUE(e2e::writeBmp(img, dir / name));
    std::cerr << "screenshot: " << (dir / name) << "\n";
  }
};

}  // namespace

TEST_F(MonsterRound, AMonsterLeavesItsDenAndHuntsThePlayer) {
  const e2e::Image sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  ASSERT_TRUE(sheet.valid());
  const std::string mapPath = (scratch.gameDir() / "map/wildlands.map").string();
  mapformat::MapData map;
  std::string error;
  ASSERT_TRUE(mapformat::readMapFile(mapPath, map, error)) << error;
  bool den = false;
  for (mapformat::MapRecord& r : map.records) {
    den = den || (r.typeId == 749 && r.col == kDenCol && r.row == kDenRow);
    if (r.typeId == 500) {
      r.col = kStartCol;
      r.row = kStartRow;
    }
  }
  ASSERT_TRUE(den) << "wildlands has its den where this case looks";
  ASSERT_TRUE(mapformat::writeMapFile(mapPath, map, error)) << error;
  {
    Settings s;
    s.selectedMaps = {"wildlands"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();

  // Player 1's tank by its strip at full health gives the view's camera.
  const e2e::Image first = game.waitForPicture(20s, [&](const e2e::Image& img) {
    return e2e::findStrip(img, kViews[0], e2e::tankStrip(sheet, 0)).first >= 0;
  });
  ASSERT_TRUE(first.valid()) << "player 1's tank at full health on screen";
  Save(first, "monsters-start.bmp");
  const auto strip = e2e::findStrip(first, kViews[0], e2e::tankStrip(sheet, 0));
  const int tankX = kStartCol * 20 + kTankHotX, tankY = kStartRow * 20 + kTankHotY;
  const int offX = tankX - kTankHotX - strip.first, offY = tankY - kTankHotY - strip.second;
  const int denX = kDenCol * 20 + kDenHotX - offX, denY = kDenRow * 20 + kDenHotY - offY;
  const int tankSx = tankX - offX, tankSy = tankY - offY;
  std::cerr << "den on screen at " << denX << "," << denY << "; tank at " << tankSx << "," << tankSy << "\n";
  EXPECT_EQ(e2e::healthBarWidth(first, sheet, 0), 64);

  const std::vector<Frame> frames = monsterFrames(sheet);
  // Out of the den: a monster between the den's mouth and the tank.
  e2e::Image outShot;
  const bool out = e2e::waitUntil(
      [&] {
        const e2e::Image shot = x.screenshot();
        if (!shot.valid()) return false;
        const auto m = findMonster(shot, frames, denX - 60, denY, denX + 20, tankSy + 10);
        if (m.first < 0) return false;
        std::cerr << "monster at " << m.first << "," << m.second << "\n";
        outShot = shot;
        return true;
      },
      30s, 250ms);
  ASSERT_TRUE(out) << "a monster comes out of the den";
  Save(outShot, "monsters-out.bmp");

  // At the tank: the tank loses health with a monster right beside it.
  e2e::Image huntShot;
  const bool hunted = e2e::waitUntil(
      [&] {
        const e2e::Image shot = x.screenshot();
        if (!shot.valid() || e2e::healthBarWidth(shot, sheet, 0) >= 64) return false;
        const auto m = findMonster(shot, frames, tankSx - 70, tankSy - 70, tankSx + 30, tankSy + 30);
        if (m.first < 0) return false;
        std::cerr << "monster at " << m.first << "," << m.second << " beside the tank, health bar "
                  << e2e::healthBarWidth(shot, sheet, 0) << " of 64\n";
        huntShot = shot;
        return true;
      },
      40s, 250ms);
  EXPECT_TRUE(hunted) << "the monster went for the tank and hurt it";
  if (huntShot.valid()) Save(huntShot, "monsters-hunt.bmp");
  game.kill();
}
