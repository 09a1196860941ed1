// Every screen in every display mode of the game's list, on the null back
// ends: the 1024 x 768 layout scaled to fit and centred (4:3, 5:4, 16:9), and
// a round that is paused, sees its mode changed and is resumed: its layout,
// colours and the picture the menu shows over it follow the modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../tools/mapc/mapformat.h"
#include "backdrop_expect.h"
#include "objects/player.h"
#include "screen_env.h"
#include "screens/game_control.h"
#include "screens/keyset.h"
#include "screens/menu.h"
#include "screens/minimap.h"
#include "screens/options.h"
#include "screens/pregame.h"
#include "screens/syscontrols.h"

using namespace bv;

namespace {

namespace fs = std::filesystem;
namespace ui = host::ui;

// A map of plain ground, player k starting at starts[k].
void writeMap(const fs::path& path, std::int32_t cols, std::int32_t rows,
              const std::vector<std::pair<int, int>>& starts) {
  mapformat::MapData map;
  map.cols = cols;
  map.rows = rows;
  map.timeLimitSeconds = 120;
  map.author = "Jo";
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      map.records.push_back(
          {static_cast<std::int16_t>(100 + (col + row) % 4), std::uint8_t(col), std::uint8_t(row)});
  for (std::size_t k = 0; k < starts.size(); ++k)
    map.records.push_back(
        {static_cast<std::int16_t>(500 + k), std::uint8_t(starts[k].first), std::uint8_t(starts[k].second)});
  std::string error;
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(mapformat::writeMapFile(path.string(), map, error)) << error;
}

std::string text(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}
std::string text(const DisplayMode& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.depth);
}

class ModesTest : public screenenv::ScreenEnv {
 protected:
  static void SetUpTestSuite() {
    MakeFolder("modes_test", 1400);
    // Larger than the largest mode, so the two views never merge.
    writeMap(dir / "map/duel.map", 110, 70, {{5, 5}, {100, 60}});
  }

  void SetUp() override {
    ScreenEnv::SetUp();
    if (HasFatalFailure()) return;
    host::sys::seedRandom(7);
    settings.musicInMenus = 0;
    settings.musicInGame = 0;
    settings.roundsToWin = 2;
    settings.selectedMaps = {"duel"};
    settings.foundMaps.clear();
    for (int k = 0; k < 4; ++k) settings.playerSetups[k].active = k < 2;
    Register(ScreenId::Menu, &menu);
    Register(ScreenId::Options, &options);
    Register(ScreenId::KeySet, &keys);
    Register(ScreenId::PreGame, &preGame);
    Register(ScreenId::MiniMap, &preview);
    Register(ScreenId::Game, &game);
    LinkMenuWithGame(menu, game);
    LinkMatchScreens(menu, game, preGame, preview);
    drain();
  }
  void TearDown() override {
    if (currentControl) currentControl->Leave();
    currentControl = nullptr;
    game.Leave();
    game.DestroyWorld();
    ScreenEnv::TearDown();
    settings.foundMaps.clear();
  }

  void setMenuMode(const DisplayMode& m) {
    settings.menuWidth = m.width;
    settings.menuHeight = m.height;
    settings.menuDepth = m.depth;
  }
  void setGameMode(const DisplayMode& m) {
    settings.gameWidth = m.width;
    settings.gameHeight = m.height;
    settings.gameDepth = m.depth;
  }
  // Makes the screen current and draws it.
  void show(BaseControl& s) {
    if (currentControl) currentControl->Leave();
    enter(s);
  }
  // Every control of the current screen lies on the screen, inside the
  // centred 1024 x 768 layout.
  void expectChildrenInLayout(BaseControl& s, const std::string& what) {
    const Rect frame = layoutRect(0, 0, 1024, 768);
    int count = 0;
    for (int id = 0; id < s.childCount; ++id) {
      OComCtrl* c = s.child(id);
      if (!c) continue;
      ++count;
      Rect r = c->rectangle;
      // A drop-down list's rectangle holds the room of its open list; the
      // closed field is what the screen lays out.
      if (dynamic_cast<OCombo*>(c)) r.bottom = std::min(r.bottom, r.top + scale(20));
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= display.screenWidth &&
                  r.bottom <= display.screenHeight)
          << what << " control " << id << " at " << text(r) << " off the screen";
      EXPECT_TRUE(r.left >= frame.left && r.top >= frame.top && r.right <= frame.right &&
                  r.bottom <= frame.bottom && r.right > r.left && r.bottom > r.top)
          << what << " control " << id << " at " << text(r) << " outside " << text(frame);
    }
    EXPECT_GT(count, 0) << what;
  }
  // Frames until the game screen is current.
  bool frameUntilGame(std::uint32_t limitMs) {
    for (std::uint32_t t = 0; t <= limitMs; t += 50) {
      if (currentControl == &game) return true;
      frame(50);
    }
    return currentControl == &game;
  }
  // Main menu -> pre-game -> preview -> a running two-player round.
  void startRound() {
    show(menu);
    clickChild(menu, MenuNewGame);
    ASSERT_EQ(currentControl, &preGame);
    clickChild(preGame, PreStart);
    ASSERT_EQ(currentControl, &preview);
    frame();
    clickChild(preview, MiniMapStart);
    ASSERT_TRUE(frameUntilGame(1500));
    for (int i = 0; i < 4; ++i) frame(40);
  }
  void pause() {
    ui::sendMessage(ui::mainWindow(), ui::kMsgKeyDown, static_cast<ui::WParam>(ui::kVkEscape), 0);
    ASSERT_EQ(currentControl, &menu);
    frame(0);
  }
  void resume() {
    frame(600);
    clickChild(menu, MenuPlay);
    ASSERT_TRUE(frameUntilGame(1500));
  }

  MenuControl menu;
  OptionsControl options;
  KeySetControl keys;
  PreGameControl preGame;
  MiniMapControl preview;
  GameControl game;
};

TEST_F(ModesTest, EveryScreenLaysOutWithinTheCentredLayoutInEveryModeOfTheList) {
  std::vector<DisplayMode> sizes;
  for (const DisplayMode& m : display.modes)
    if (m.depth == 16) sizes.push_back(m);
  ASSERT_GE(sizes.size(), 9u);
  for (const DisplayMode& m : sizes) {
    SCOPED_TRACE(text(m));
    setMenuMode(m);
    setGameMode(m);
    show(menu);
    ASSERT_EQ(display.screenWidth, m.width);
    ASSERT_EQ(display.screenHeight, m.height);
    expectChildrenInLayout(menu, "menu, four buttons");
    // The margins of a wide or tall mode show the screen's lit background tile,
    // anchored at the screen's corner like the rest of the background.
    const LayoutFrame& f = display.layout;
    if (f.left > 4 || f.top > 4) {
      const int x = f.left > 4 ? f.left / 2 : m.width / 2, y = f.top > 4 ? f.top / 2 : m.height / 2;
      EXPECT_EQ(display.primary->pixel(x, y), test::litBackdrop(x, y));
    }
    menu.Leave();
    menu.link.matchUnderWay = [] { return true; };
    enter(menu);
    expectChildrenInLayout(menu, "menu, five buttons");
    EXPECT_NE(menu.child(MenuPlay), nullptr);
    menu.Leave();
    LinkMatchScreens(menu, game, preGame, preview);
    currentControl = nullptr;
    show(options);
    expectChildrenInLayout(options, "options");
    show(keys);
    expectChildrenInLayout(keys, "keys");
    show(preGame);
    expectChildrenInLayout(preGame, "pre-game");
    show(preview);
    expectChildrenInLayout(preview, "preview");
    // The preview's picture of the map lies inside the layout too.
    const Rect frame = layoutRect(0, 0, 1024, 768);
    EXPECT_TRUE(preview.pictureRect.left >= frame.left && preview.pictureRect.right <= frame.right &&
                preview.pictureRect.top >= frame.top && preview.pictureRect.bottom <= frame.bottom)
        << text(preview.pictureRect);
    clickChild(preview, MiniMapBack);
    // The match screen with its winner.
    preGame.Leave();
    currentControl = nullptr;
    preGame.wins = {2, 0, 0, 0};
    preGame.roundsPlayed = 2;
    enter(preGame);
    ASSERT_TRUE(preGame.matchOver);
    expectChildrenInLayout(preGame, "victory");
    preGame.Leave();
    currentControl = nullptr;
    preGame.ResetMatch();
  }
}

TEST_F(ModesTest, TheRoundsViewsAndPanelsFillEveryModeOfTheList) {
  for (const DisplayMode& m : std::vector<DisplayMode>{
           {640, 480, 16}, {1024, 768, 16}, {1280, 1024, 32}, {1280, 720, 16}, {1920, 1080, 32}}) {
    SCOPED_TRACE(text(m));
    setGameMode(m);
    ASSERT_NO_FATAL_FAILURE(startRound());
    ASSERT_EQ(display.screenWidth, m.width);
    const int W = m.width, H = m.height;
    ASSERT_TRUE(game.views[0] && game.views[1]);
    EXPECT_EQ(text(game.views[0]->rect), text(Rect{3, 3, W / 2 - 3, H - 63}));
    EXPECT_EQ(text(game.views[1]->rect), text(Rect{W / 2 + 3, 3, W - 3, H - 63}));
    for (int k = 0; k < 2; ++k) {
      const Rect& p = game.Player(k)->panel;
      EXPECT_TRUE(p.left >= 0 && p.right <= W && p.top >= H - 63 && p.bottom <= H - 10) << text(p);
    }
    game.Leave();
    game.DestroyWorld();
    currentControl = nullptr;
    preGame.ResetMatch();
  }
}

TEST_F(ModesTest, AModeChangeWhileTheRoundIsPausedRebuildsItsLayoutAndColours) {
  // A round at 1280 x 1024 x 16; paused, the options make the game mode the
  // menu's own size at 32 bits, so the menu changes depth and the game's
  // mode is already set when Play resumes the round.
  setMenuMode({1024, 768, 16});
  setGameMode({1280, 1024, 16});
  ASSERT_NO_FATAL_FAILURE(startRound());
  ASSERT_EQ(display.screenWidth, 1280);
  ASSERT_NO_FATAL_FAILURE(pause());
  clickChild(menu, MenuOptions);
  ASSERT_EQ(currentControl, &options);
  frame();
  // The display list: its Leave stores the game mode and the menu depth.
  int skipped = 0;
  const int entry = modeSelection(listedModes(display.modes, skipped), {1024, 768, 32});
  auto* list = dynamic_cast<OCombo*>(options.child(OptDisplayMode));
  ASSERT_NE(list, nullptr);
  list->setSelection(entry);
  frame(600);
  clickChild(options, OptBack);
  ASSERT_EQ(currentControl, &menu);
  frame();
  ASSERT_NO_FATAL_FAILURE(resume());
  for (int i = 0; i < 3; ++i) frame(40);
  ASSERT_EQ(display.screenWidth, 1024);
  ASSERT_EQ(display.depth, 32);
  EXPECT_EQ(text(game.views[0]->rect), text(Rect{3, 3, 509, 705}));
  EXPECT_EQ(text(game.views[1]->rect), text(Rect{515, 3, 1021, 705}));
  EXPECT_EQ(text(game.Player(0)->panel), text(Rect{0, 708, 512, 758}));
  EXPECT_EQ(text(game.Player(1)->panel), text(Rect{512, 708, 1024, 758}));
  const std::uint32_t dark = makeColor(81, 15, 0), light = makeColor(170, 95, 30);
  EXPECT_EQ(dark, 0x510F00u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(game.views[k]->frameDark, dark) << k;
    EXPECT_EQ(game.views[k]->frameLight, light) << k;
  }
  // Drawn so on both pages: the sunken frame just outside player 1's view is
  // dark at the top and left, light at the right.
  for (Surface* page : {display.primary, display.back}) {
    EXPECT_EQ(page->pixel(200, 2), dark);
    EXPECT_EQ(page->pixel(2, 200), dark);
    EXPECT_EQ(page->pixel(510, 200), light);
  }
}

TEST_F(ModesTest, ThePausedRoundFillsTheMenuPageInEveryPairOfModes) {
  struct Pair {
    DisplayMode game, menu;
  };
  for (const Pair& pair : {Pair{{800, 600, 16}, {1024, 768, 16}}, Pair{{1280, 720, 32}, {1024, 768, 16}},
                           Pair{{1024, 768, 16}, {1920, 1080, 32}}, Pair{{1024, 768, 16}, {1024, 768, 16}}}) {
    SCOPED_TRACE(text(pair.game) + " under " + text(pair.menu));
    setGameMode(pair.game);
    setMenuMode(pair.menu);
    ASSERT_NO_FATAL_FAILURE(startRound());
    ASSERT_NO_FATAL_FAILURE(pause());
    frame();
    ASSERT_EQ(display.screenWidth, pair.menu.width);
    const int W = pair.game.width, H = pair.game.height, MW = pair.menu.width, MH = pair.menu.height;
    // Each player's colour square on his panel (10 x 10 at the panel's
    // top-left + 8 on the game's screen) shows at its place on the menu page
    // scaled by menu / game size.
    for (int k = 0; k < 2; ++k) {
      const int sx = (k == 0 ? 0 : W / 2) + 13, sy = H - 60 + 13;
      const int x = sx * MW / W, y = sy * MH / H;
      const std::uint32_t want =
          display.primary->mapRgb(kPlayerColours[k][0], kPlayerColours[k][1], kPlayerColours[k][2]);
      EXPECT_EQ(display.primary->pixel(x, y), want) << "player " << k << " at " << x << "," << y;
    }
    // The time bar runs along the page's bottom edge, left to right.
    const int barY = (H - 5) * MH / H;
    EXPECT_EQ(display.primary->pixel(MW / 10, barY), display.primary->mapRgb(250, 250, 250)) << barY;
    // Play resumes the round at its own mode.
    ASSERT_NO_FATAL_FAILURE(resume());
    EXPECT_EQ(display.screenWidth, W);
    game.Leave();
    game.DestroyWorld();
    currentControl = nullptr;
    preGame.ResetMatch();
  }
}

TEST_F(ModesTest, TheDividerBetweenTheViewsHoldsNoMenuPixelsAfterResuming) {
  setGameMode({1024, 768, 16});
  setMenuMode({1024, 768, 16});
  ASSERT_NO_FATAL_FAILURE(startRound());
  // The gap between the two views' frames, black from the round's start.
  auto dividerIsBlack = [](Surface* page) {
    for (int y = 0; y < 708; ++y)
      for (int x = 511; x < 513; ++x)
        if (page->pixel(x, y) != 0) return false;
    return true;
  };
  ASSERT_TRUE(dividerIsBlack(display.primary));
  // The menu's emblem and the Play button lie over the divider, the options
  // screen's background over everything.
  ASSERT_NO_FATAL_FAILURE(pause());
  EXPECT_FALSE(dividerIsBlack(display.primary));
  clickChild(menu, MenuOptions);
  ASSERT_EQ(currentControl, &options);
  frame();
  frame(600);
  clickChild(options, OptBack);
  frame();
  ASSERT_NO_FATAL_FAILURE(resume());
  for (int i = 0; i < 3; ++i) {
    frame(40);
    EXPECT_TRUE(dividerIsBlack(display.primary)) << "frame " << i;
    EXPECT_TRUE(dividerIsBlack(display.back)) << "frame " << i;
  }
}

}  // namespace
