// A whole match end to end: the real program under a private X server, from
// the main menu through the pre-game screen (the play list built by adding,
// dragging and removing entries), the map preview and two rounds on
// single-start maps (the lone player wins each round when its end delay has
// run out) to the announcement of the match winner, back to the menu and
// Quit. Every screen is checked on a screenshot against the generated
// sheets; the winner's line against the game's own rendering of it; the
// settings file written at the end holds the play list.
#include <gtest/gtest.h>
#include <host/sys.h>
#include <host/text.h>
#include <host/ui.h>

#include <functional>
#include <iostream>
#include <thread>

#include "backdrop_look.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "screens.h"
#include "screens/playlist.h"
#include "screens/pregame.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Region {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

using e2e::near;
using e2e::quantise565;
constexpr auto keyed565 = e2e::isKey565;

// Share of the opaque pixels of a sheet picture that the screen shows at (x, y).
double pictureShare(const e2e::Image& shot, const e2e::Image& sheet, Region image, int x, int y) {
  if (!shot.valid() || x < 0 || y < 0 || x + image.width() > shot.width || y + image.height() > shot.height)
    return 0;
  int opaque = 0, same = 0;
  for (int sy = image.top; sy < image.bottom; ++sy)
    for (int sx = image.left; sx < image.right; ++sx) {
      const e2e::Rgb source = sheet.at(sx, sy);
      if (keyed565(source)) continue;
      ++opaque;
      same += near(shot.at(x + sx - image.left, y + sy - image.top), quantise565(source));
    }
  return opaque ? double(same) / opaque : 0;
}

// Pictures of the menu sheet (game sheet for the emblem) and where they stand at 1024 x 768.
struct Placed {
  Region image;
  int x, y;
};
constexpr Placed kEmblem{{0, 2120, 360, 2380}, 332, 254};         // game sheet
constexpr Placed kNewGameButton{{0, 1440, 200, 1570}, 412, 69};   // game sheet, four-button menu
constexpr Placed kPreGameTitle{{0, 367, 350, 417}, 337, 15};      // centred on 512
constexpr Placed kMenuButtonLeft{{459, 52, 612, 104}, 312, 696};  // pre-game, match going on
constexpr Placed kMenuButtonMiddle{{459, 52, 612, 104}, 436, 696};
constexpr Placed kPreviewBack{{0, 315, 153, 367}, 312, 696};
constexpr Placed kStartButton{{153, 52, 306, 104}, 559, 696};
constexpr Placed kEmptyHint{{0, 467, 226, 488}, 187, 635};  // centred on 300
constexpr Placed kVictory{{601, 265, 800, 572}, 675, 311};  // centred on (774, 464)
constexpr Placed kWinMarkPlayer0{{765, 0, 800, 26}, 510, 179};
constexpr Placed kOpenMarkPlayer0{{765, 71, 800, 97}, 550, 179};
constexpr Region kBackgroundTile{0, 600, 756, 1112};

bool shows(const e2e::Image& shot, const e2e::Image& sheet, const Placed& p, double share = 0.97) {
  return pictureShare(shot, sheet, p.image, p.x, p.y) >= share;
}
// The background tile where a picture would be (it is not shown).
bool showsBackground(const e2e::Image& shot, const e2e::Image& menuSheet, const Placed& p) {
  int same = 0, n = 0;
  for (int y = p.y; y < p.y + p.image.height(); ++y)
    for (int x = p.x; x < p.x + p.image.width(); ++x, ++n)
      same += near(shot.at(x, y), e2e::litBackdrop565(menuSheet, x, y, 1024, 768));
  return n && same >= n * 97 / 100;
}

// Pixels of a region that differ from the background tile (text written there).
int textPixels(const e2e::Image& shot, const e2e::Image& menuSheet, Region r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      n += !near(shot.at(x, y), e2e::litBackdrop565(menuSheet, x, y, 1024, 768));
  return n;
}

// List geometry of the pre-game screen before the first round.
constexpr int kMapItemTop = 180, kMapItemHeight = 20, kMapListX = 760;
constexpr int kPlayItemTop = 348, kPlayItemHeight = 21, kPlayListX = 200;
int mapItemY(int i) {
  return kMapItemTop + kMapItemHeight * i + kMapItemHeight / 2;
}
int playItemY(int i) {
  return kPlayItemTop + kPlayItemHeight * i + kPlayItemHeight / 2;
}
constexpr int kAddX = 612, kAddY = 427, kRemoveX = 612, kRemoveY = 527;

// The winner's line as the game draws it: the menu background, then the
// line, on a page of the menu's mode, in the game's fonts and sheets.
struct Rendered {
  std::vector<e2e::Rgb> pixels;
  Region area;
};
Rendered renderVictoryLine(const fs::path& gameDir, const std::string& name) {
  Rendered out;
  const fs::path previous = fs::current_path();
  fs::current_path(gameDir);
  EXPECT_TRUE(host::text::setAliasFile((gameDir / "fonts/brevorn-fonts.conf").string()));
  if (initDisplay(host::Backend::Null) && loadSheetBitmaps()) {
    Surface* page = display.back;
    const Rect tileRect{kBackgroundTile.left, kBackgroundTile.top, kBackgroundTile.right,
                        kBackgroundTile.bottom};
    // Lit as the pre-game screen lights it.
    setBackdropLit(true);
    tile(tileRect, display.menuBitmap.get(), page, nullptr, false);
    setBackdropLit(false);
    host::text::Font font(PreGameControl::bigFontSpec());
    PreGameControl::drawVictoryLine(name, font, page);
    const Rect r = PreGameControl::victoryLineRect();
    out.area = {r.left, r.top, r.right, r.bottom};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        e2e::Rgb c;
        page->unmapRgb(page->pixel(x, y), c.r, c.g, c.b);
        out.pixels.push_back(c);
      }
  }
  releaseDisplay();
  fs::current_path(previous);
  return out;
}
// Pixels of the area that differ from the rendering.
int mismatches(const e2e::Image& shot, const Rendered& r) {
  int bad = 0;
  std::size_t i = 0;
  for (int y = r.area.top; y < r.area.bottom; ++y)
    for (int x = r.area.left; x < r.area.right; ++x) bad += !near(shot.at(x, y), r.pixels[i++]);
  return bad;
}

class MatchRun : public e2e::GameCase {
 protected:
  void SetUp() override {
    e2e::GameCase::SetUp();
    if (HasFatalFailure()) return;
    gameSheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
    menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
    ASSERT_TRUE(gameSheet.valid());
    ASSERT_TRUE(menuSheet.valid());
  }
  // Waits for a picture the check accepts and keeps it as <name>.bmp in the scratch root.
  e2e::Image screen(const std::string& name, const std::function<bool(const e2e::Image&)>& accept,
                    e2e::Millis limit = 15s) {
    e2e::Image shot = game.waitForPicture(limit, accept);
    if (shot.valid()) e2e::writeBmp(shot, scratch.root() / (name + ".bmp"));
    return shot;
  }
  bool preGameShown(const e2e::Image& img) const {
    return shows(img, menuSheet, kPreGameTitle) &&
           (shows(img, menuSheet, kMenuButtonLeft) || shows(img, menuSheet, kMenuButtonMiddle));
  }
  bool previewShown(const e2e::Image& img) const {
    return shows(img, menuSheet, kPreviewBack) && shows(img, menuSheet, kStartButton);
  }
  static bool roundShown(const e2e::Image& img) { return near(img.at(60, 763), {250, 250, 250}, 12); }
  // A click that also works where the pointer already is (a synchronous
  // move to the same place would wait for a motion that never comes).
  bool click(int px, int py) { return game.mouseMove(px + 3, py + 3) && game.click(px, py); }
  // A drag with the left button from one point to another in small steps.
  void drag(int x0, int y0, int x1, int y1) {
    ASSERT_TRUE(game.mouseMove(x0, y0));
    ASSERT_EQ(x.xdotool({"mousedown", "1"}).exitCode, 0);
    const int steps = 8;
    for (int s = 1; s <= steps; ++s)
      ASSERT_TRUE(game.mouseMove(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps));
    ASSERT_EQ(x.xdotool({"mouseup", "1"}).exitCode, 0);
  }
  // Plays one round from the pre-game screen: start, the preview, start, the
  // round until it returns to the pre-game screen. Returns that screen.
  e2e::Image playRound(int round) {
    const std::string n = std::to_string(round);
    EXPECT_TRUE(click(635, 722));  // start
    const e2e::Image preview =
        screen("round" + n + "-preview", [&](const e2e::Image& img) { return previewShown(img); });
    EXPECT_TRUE(preview.valid()) << "no map preview in round " << round;
    if (!preview.valid()) return {};
    checkPreview(preview);
    EXPECT_TRUE(click(635, 722));  // start, after a one-second countdown
    const e2e::Image play = screen("round" + n + "-game", roundShown);
    EXPECT_TRUE(play.valid()) << "no round " << round;
    if (!play.valid()) return {};
    // The lone player wins once the round's end delay (7 s) has run out.
    return screen(
        "round" + n + "-result", [&](const e2e::Image& img) { return preGameShown(img); }, 20s);
  }
  // The preview of a single-start test map: the 30 x 20 map at 27 pixels a
  // cell in (107,104)-(917,644), a white leader line to the start of player
  // 0 and its name in red to the left; the orange information line.
  void checkPreview(const e2e::Image& img) {
    int whiteRun = 0, longest = 0;
    for (int y = 104; y < 644; ++y, whiteRun = 0)
      for (int x = 107; x < 917; ++x) {
        whiteRun = near(img.at(x, y), {255, 255, 255}, 6) ? whiteRun + 1 : 0;
        longest = std::max(longest, whiteRun);
      }
    EXPECT_GE(longest, 28) << "no marker line";
    int orange = 0;
    for (int y = 50; y < 74; ++y)
      for (int x = 150; x < 874; ++x) orange += near(img.at(x, y), {220, 160, 60}, 10);
    EXPECT_GT(orange, 100) << "no information line";
  }

  e2e::Image gameSheet, menuSheet;
};

}  // namespace

TEST_F(MatchRun, FromTheMenuThroughAWholeMatchToTheWinnerAndBack) {
  // Only the single-start test map, twice under two names, in the map folder.
  const fs::path maps = scratch.gameDir() / "map";
  fs::remove_all(maps);
  fs::create_directories(maps);
  for (const char* name : {"solo", "alone"})
    ASSERT_TRUE(fs::copy_file(fs::path(BV_TESTMAPS_DIR) / "solo.map", maps / (std::string(name) + ".map")));
  Settings written;
  written.roundsToWin = 2;
  written.musicInMenus = 0;
  const fs::path settingsFile = scratch.gameDir() / "bvdata.dat";
  ASSERT_TRUE(written.save(settingsFile.c_str()));

  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  const e2e::Image menu = screen("01-menu", [&](const e2e::Image& img) {
    return shows(img, gameSheet, kEmblem, 0.9) && shows(img, gameSheet, kNewGameButton);
  });
  ASSERT_TRUE(menu.valid()) << "no menu\n" << game.stderrText();

  // New game: the pre-game screen with an empty play list and its hint.
  ASSERT_TRUE(click(512, 134));
  const e2e::Image empty = screen("02-pregame", [&](const e2e::Image& img) {
    return preGameShown(img) && shows(img, menuSheet, kEmptyHint);
  });
  ASSERT_TRUE(empty.valid()) << "no pre-game screen\n" << game.stderrText();
  EXPECT_TRUE(shows(empty, menuSheet, kMenuButtonLeft));
  EXPECT_TRUE(shows(empty, menuSheet, kStartButton));

  // The map list: "# RANDOM #", "alone", "solo". Add solo, alone and the
  // random entry (each after the selection), drag the random entry to the
  // top, remove "alone": the play list is "# RANDOM #", "solo".
  for (int item : {2, 1, 0}) {
    ASSERT_TRUE(click(kMapListX, mapItemY(item)));
    std::this_thread::sleep_for(600ms);  // apart from the next click: no double click
    ASSERT_TRUE(click(kAddX, kAddY));
  }
  drag(kPlayListX, playItemY(2), kPlayListX, playItemY(0));
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(click(kPlayListX, playItemY(2)));
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(click(kRemoveX, kRemoveY));
  // The hint has gone: entries wait to be played.
  const e2e::Image built = screen("03-playlist", [&](const e2e::Image& img) {
    return preGameShown(img) && showsBackground(img, menuSheet, kEmptyHint);
  });
  ASSERT_TRUE(built.valid());

  // Round 1 (the random entry) and round 2 ("solo"): player 0 wins both.
  const e2e::Image afterFirst = playRound(1);
  ASSERT_TRUE(afterFirst.valid()) << game.stderrText();
  EXPECT_TRUE(shows(afterFirst, menuSheet, kMenuButtonLeft));
  EXPECT_TRUE(shows(afterFirst, menuSheet, kWinMarkPlayer0));
  EXPECT_TRUE(shows(afterFirst, menuSheet, kOpenMarkPlayer0));
  ASSERT_TRUE(playRound(2).valid()) << game.stderrText();
  // The play list shows both rounds played, each with its winner at the right.
  const e2e::Image victory = screen("04-victory", [&](const e2e::Image& img) {
    if (!preGameShown(img)) return false;
    for (int row = 0; row < 2; ++row) {
      const int top = kPlayItemTop + kPlayItemHeight * row;
      if (textPixels(img, menuSheet, {55, top, 200, top + kPlayItemHeight}) < 20 ||
          textPixels(img, menuSheet, {440, top, 546, top + kPlayItemHeight}) < 20)
        return false;
    }
    return true;
  });
  ASSERT_TRUE(victory.valid()) << "no list of the rounds played\n" << game.stderrText();
  EXPECT_TRUE(shows(victory, menuSheet, kVictory));
  EXPECT_TRUE(shows(victory, menuSheet, kMenuButtonMiddle));
  EXPECT_FALSE(shows(victory, menuSheet, kStartButton));
  EXPECT_TRUE(shows(victory, menuSheet, {{765, 0, 800, 26}, 550, 179}));  // the second win mark

  // "Tovan is victorious!" exactly as the game draws that line; another name does not match.
  const Rendered line = renderVictoryLine(scratch.gameDir(), written.playerSetups[0].name);
  ASSERT_FALSE(line.pixels.empty());
  const int area = line.area.width() * line.area.height();
  EXPECT_LE(mismatches(victory, line), area / 100);
  EXPECT_GT(mismatches(victory, renderVictoryLine(scratch.gameDir(), written.playerSetups[1].name)),
            area / 50);

  // Back to the menu: the match is over, so it shows four buttons again; Quit.
  ASSERT_TRUE(click(512, 722));
  const e2e::Image back = screen("05-menu", [&](const e2e::Image& img) {
    return shows(img, gameSheet, kEmblem, 0.9) && shows(img, gameSheet, kNewGameButton);
  });
  ASSERT_TRUE(back.valid()) << game.stderrText();
  ASSERT_TRUE(click(512, 634));
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << game.stderrText();
  EXPECT_EQ(exitCode, 0);

  // The settings file is the one written, with the play list as built.
  Settings expected;
  expected.fromBytes(written.toBytes());
  expected.selectedMaps = {kRandomMapEntry, "solo"};
  EXPECT_EQ(e2e::readFile(settingsFile), expected.toBytes());
}

// The window closed while the preview holds the loaded world of the coming
// round: the program still ends in order (exit code 0, no log left) and
// keeps the play list.
TEST_F(MatchRun, ClosingTheWindowOnThePreviewEndsInOrder) {
  Settings written;
  written.musicInMenus = 0;
  written.selectedMaps = {"solo"};
  fs::copy_file(fs::path(BV_TESTMAPS_DIR) / "solo.map", scratch.gameDir() / "map/solo.map",
                fs::copy_options::overwrite_existing);
  const fs::path settingsFile = scratch.gameDir() / "bvdata.dat";
  ASSERT_TRUE(written.save(settingsFile.c_str()));
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  ASSERT_TRUE(
      screen("menu", [&](const e2e::Image& img) { return shows(img, gameSheet, kNewGameButton); }).valid());
  ASSERT_TRUE(click(512, 134));
  ASSERT_TRUE(screen("pregame", [&](const e2e::Image& img) { return preGameShown(img); }).valid());
  ASSERT_TRUE(click(635, 722));
  ASSERT_TRUE(screen("preview", [&](const e2e::Image& img) { return previewShown(img); }).valid());
  ASSERT_TRUE(game.closeWindow());
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << game.stderrText();
  EXPECT_EQ(exitCode, 0) << game.stderrText();
  EXPECT_FALSE(fs::exists(game.dir() / "loki.txt"));
  Settings expected;
  expected.fromBytes(written.toBytes());
  EXPECT_EQ(e2e::readFile(settingsFile), expected.toBytes());
}
