// The match screens on the null back ends: the main menu, the pre-game
// screen, the map preview and a game screen playing real (small) maps on a
// manual clock, driven by mouse and keys through the platform layer's test
// injection.
#include "screens/pregame.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <host/listbox.h>
#include <host/sound.h>
#include <host/timer.h>

#include <algorithm>
#include <climits>
#include <set>

#include "../../tools/mapc/mapformat.h"
#include "app/sound.h"
#include "platform/effects.h"
#include "platform/music.h"
#include "screen_env.h"
#include "screens/game_control.h"
#include "screens/listbox.h"
#include "screens/menu.h"
#include "screens/minimap.h"

using namespace bv;

namespace {

namespace fs = std::filesystem;
namespace ui = host::ui;
using Names = std::vector<std::string>;

// A small map of plain ground with player starts at the given cells
// (player k at starts[k]); `extra` records follow.
void writeMap(const fs::path& path, std::int32_t cols, std::int32_t rows,
              std::vector<std::pair<int, int>> starts, std::vector<mapformat::MapRecord> extra = {}) {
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
  for (const auto& r : extra) map.records.push_back(r);
  std::string error;
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(mapformat::writeMapFile(path.string(), map, error)) << error;
}

class MatchScreens : public screenenv::ScreenEnv {
 protected:
  static void SetUpTestSuite() {
    MakeFolder("pregame_test", 1400);
    writeMap(dir / "map/solo.map", 30, 20, {{14, 4}});
    writeMap(dir / "map/duel.map", 40, 30, {{5, 5}, {30, 20}});
    writeMap(dir / "map/wide.map", 60, 20, {{2, 2}});
    // Next to the map folder, where no map name may reach.
    writeMap(dir / "outside.map", 20, 20, {{3, 3}});
  }

  void SetUp() override {
    ScreenEnv::SetUp();
    if (HasFatalFailure()) return;
    host::sys::seedRandom(7);
    settings.musicInMenus = 0;
    settings.roundsToWin = 2;
    settings.selectedMaps.clear();
    settings.foundMaps.clear();
    Register(ScreenId::Menu, &menu);
    Register(ScreenId::PreGame, &preGame);
    Register(ScreenId::MiniMap, &preview);
    Register(ScreenId::Game, &game);
    LinkMenuWithGame(menu, game);
    LinkMatchScreens(menu, game, preGame, preview);
    drain();
  }
  void TearDown() override {
    for (int k : {kKeyEnter, kKeyEsc}) ui::test::key(std::uint8_t(k), false);
    if (currentControl) currentControl->Leave();
    currentControl = nullptr;
    game.Leave();
    game.DestroyWorld();
    ScreenEnv::TearDown();
    settings.foundMaps.clear();
  }

  // Frames until the screen is current (false after `limitMs`).
  bool frameUntil(BaseControl& s, std::uint32_t limitMs, std::uint32_t ms = 50) {
    for (std::uint32_t t = 0; t <= limitMs; t += ms) {
      if (currentControl == &s) return true;
      frame(ms);
    }
    return currentControl == &s;
  }
  // The screen point in the middle of item `index` of a list of the pre-game screen.
  ui::Point itemPoint(int listId, int index) {
    OComCtrl* list = preGame.child(listId);
    Rect r;
    EXPECT_TRUE(list && ui::listItemRect(list->window, index, r));
    if (!list) return {};
    return {list->rectangle.left + (r.left + r.right) / 2, list->rectangle.top + (r.top + r.bottom) / 2};
  }
  void clickItem(int listId, int index) {
    const ui::Point p = itemPoint(listId, index);
    click(p.x, p.y);
  }
  Names listTexts(int listId) {
    Names out;
    OComCtrl* list = preGame.child(listId);
    if (!list) return out;
    for (int i = 0; i < ui::listCount(list->window); ++i) out.push_back(ui::listGetText(list->window, i));
    return out;
  }
  int indexOf(int listId, const std::string& text) {
    const Names texts = listTexts(listId);
    return int(std::find(texts.begin(), texts.end(), text) - texts.begin());
  }
  // A key held for a few frames and released.
  void press(int key) {
    ui::test::key(std::uint8_t(key), true);
    frame();
    frame();
    ui::test::key(std::uint8_t(key), false);
    frame();
  }
  // Pre-game -> preview -> (start, countdown) -> game.
  void startRound() {
    ASSERT_EQ(currentControl, &preGame);
    clickChild(preGame, PreStart);
    ASSERT_EQ(currentControl, &preview);
    frame();
    clickChild(preview, MiniMapStart);
    ASSERT_TRUE(frameUntil(game, 1500));
  }

  MenuControl menu;
  PreGameControl preGame;
  MiniMapControl preview;
  GameControl game;
};

TEST_F(MatchScreens, AWholeMatchFromNewGameToTheWinnerAndBackToTheMenu) {
  enter(menu);
  clickChild(menu, MenuNewGame);
  ASSERT_EQ(currentControl, &preGame);
  EXPECT_EQ(listTexts(PreMapList), (Names{kRandomMapEntry, "duel", "solo", "wide"}));
  EXPECT_TRUE(listTexts(PrePlayList).empty());
  // Start with nothing to play stays here.
  clickChild(preGame, PreStart);
  EXPECT_EQ(currentControl, &preGame);

  // "solo" by the add button, then once more by a double click.
  clickItem(PreMapList, 2);
  clickChild(preGame, PreAdd);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo"}));
  frame(600);  // not a double click with the first one
  const ui::Point solo = itemPoint(PreMapList, 2);
  click(solo.x, solo.y);
  click(solo.x, solo.y);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "solo"}));

  // Round 1: the preview loads the map, the countdown starts the round.
  clickChild(preGame, PreStart);
  ASSERT_EQ(currentControl, &preview);
  EXPECT_EQ(settings.selectedMaps, (Names{"solo", "solo"}));
  EXPECT_EQ(settings.foundMaps, (Names{"solo"}));
  ASSERT_NE(game.world, nullptr);
  EXPECT_EQ(game.world->mapName, "solo");
  EXPECT_EQ(game.world->playerCount, 1);
  frame();
  clickChild(preview, MiniMapStart);
  frame(500);
  EXPECT_EQ(currentControl, &preview);
  ASSERT_TRUE(frameUntil(game, 1000));
  // The lone player wins after the round's end delay; the pre-game screen takes the result.
  ASSERT_TRUE(frameUntil(preGame, 9000, 100));
  EXPECT_EQ(preGame.roundsPlayed, 1);
  EXPECT_EQ(preGame.results, (std::vector<std::int32_t>{0}));
  EXPECT_FALSE(preGame.matchOver);
  EXPECT_EQ(game.world, nullptr);
  auto* plays = dynamic_cast<MapListBox*>(preGame.child(PrePlayList));
  ASSERT_NE(plays, nullptr);
  EXPECT_EQ(plays->resultText(0), settings.playerSetups[0].name);
  EXPECT_EQ(plays->getSelection(), 1);

  // Round 2 by the keys: Return starts (after the key lock), Return again in the preview.
  frame(600);
  press(kKeyEnter);
  ASSERT_EQ(currentControl, &preview);
  frame(600);
  press(kKeyEnter);
  ASSERT_TRUE(frameUntil(game, 1500));
  ASSERT_TRUE(frameUntil(preGame, 9000, 100));
  EXPECT_TRUE(preGame.matchOver);
  EXPECT_EQ(preGame.matchWinner, 0);
  EXPECT_EQ(preGame.wins, (std::array<std::int32_t, 4>{2, 0, 0, 0}));
  // Only the play list and the menu button, which moved to the middle.
  for (int id : {PreMapList, PreAdd, PreRemove, PreClear, PreStart})
    EXPECT_EQ(preGame.child(id), nullptr) << id;
  ASSERT_NE(preGame.child(PreMenu), nullptr);
  EXPECT_EQ(preGame.child(PreMenu)->rectangle.left, 436);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "solo"}));

  // The menu ends the match; the play list is kept for the next one.
  clickChild(preGame, PreMenu);
  ASSERT_EQ(currentControl, &menu);
  EXPECT_EQ(preGame.roundsPlayed, 0);
  EXPECT_TRUE(settings.foundMaps.empty());
  EXPECT_EQ(settings.selectedMaps, (Names{"solo", "solo"}));
  EXPECT_EQ(menu.child(MenuPlay), nullptr);  // no match under way: four buttons
}

TEST_F(MatchScreens, RandomEntriesShowTheMapsReallyPlayedWhileTheSavedListKeepsThem) {
  settings.selectedMaps = {kRandomMapEntry, kRandomMapEntry};
  enter(preGame);
  for (int round = 0; round < 2; ++round) {
    startRound();
    game.onRoundResult(-1);  // a draw
    ASSERT_EQ(currentControl, &preGame);
  }
  ASSERT_EQ(settings.foundMaps.size(), 2u);
  for (const std::string& name : settings.foundMaps)
    EXPECT_TRUE(name == "solo" || name == "duel" || name == "wide") << name;
  EXPECT_EQ(listTexts(PrePlayList), settings.foundMaps);
  EXPECT_EQ(settings.selectedMaps, (Names{kRandomMapEntry, kRandomMapEntry}));
  auto* plays = dynamic_cast<MapListBox*>(preGame.child(PrePlayList));
  ASSERT_NE(plays, nullptr);
  EXPECT_EQ(plays->resultText(1), kDrawText);
  EXPECT_EQ(preGame.wins, (std::array<std::int32_t, 4>{}));
  // A played entry is neither removed nor passed by an added map.
  clickItem(PrePlayList, 0);
  clickChild(preGame, PreRemove);
  EXPECT_EQ(listTexts(PrePlayList).size(), 2u);
  frame(600);
  clickItem(PreMapList, 1);
  clickItem(PrePlayList, 0);
  clickChild(preGame, PreAdd);
  EXPECT_EQ(listTexts(PrePlayList), (Names{settings.foundMaps[0], settings.foundMaps[1], "duel"}));
}

TEST_F(MatchScreens, BackFromThePreviewDiscardsTheWorldAndTheChoiceAndPicksAnewNextTime) {
  settings.selectedMaps = {kRandomMapEntry};
  enter(preGame);
  std::set<std::string> picks;
  for (int visit = 0; visit < 12; ++visit) {
    clickChild(preGame, PreStart);
    ASSERT_EQ(currentControl, &preview);
    ASSERT_EQ(settings.foundMaps.size(), 1u);
    picks.insert(settings.foundMaps[0]);
    ASSERT_NE(game.world, nullptr);
    EXPECT_EQ(game.world->mapName, settings.foundMaps[0]);
    if (visit == 0) {
      // Escape does nothing in the first half second, then goes back.
      ui::test::key(kKeyEsc, true);
      frame(100);
      frame(100);
      EXPECT_EQ(currentControl, &preview);
      frame(400);
      ui::test::key(kKeyEsc, false);
    } else {
      frame();
      clickChild(preview, MiniMapBack);
    }
    ASSERT_EQ(currentControl, &preGame);
    EXPECT_TRUE(settings.foundMaps.empty());
    EXPECT_EQ(game.world, nullptr);
    EXPECT_EQ(settings.selectedMaps, (Names{kRandomMapEntry}));
  }
  EXPECT_GT(picks.size(), 1u);
}

TEST_F(MatchScreens, HoldingReturnKeepsRestartingTheCountdown) {
  settings.selectedMaps = {"solo"};
  enter(preGame);
  clickChild(preGame, PreStart);
  ASSERT_EQ(currentControl, &preview);
  frame(600);
  ui::test::key(kKeyEnter, true);
  for (int i = 0; i < 40; ++i) frame(100);  // four seconds held
  EXPECT_EQ(currentControl, &preview);
  ui::test::key(kKeyEnter, false);
  frame(100);
  frame(800);
  EXPECT_EQ(currentControl, &preview);
  frame(200);
  EXPECT_EQ(currentControl, &game);
  EXPECT_TRUE(game.viewsCreated);
}

// Return (Fire of key set 1) held while a round ends does not start the next
// round from the match screen: a key held from the round acts on the next
// screen only after it has been released once.
TEST_F(MatchScreens, AKeyHeldFromTheRoundActsOnTheMatchScreenOnlyAfterARelease) {
  settings.selectedMaps = {"solo", "solo"};
  enter(preGame);
  startRound();
  ui::test::key(kKeyEnter, true);
  ASSERT_TRUE(frameUntil(preGame, 9000, 100));  // the lone player wins
  for (int i = 0; i < 30; ++i) frame(100);      // held three seconds on the match screen
  EXPECT_EQ(currentControl, &preGame);
  ui::test::key(kKeyEnter, false);
  frame(100);
  press(kKeyEnter);
  EXPECT_EQ(currentControl, &preview);
}

TEST_F(MatchScreens, DraggingReordersOnlyTheUnplayedEntries) {
  settings.selectedMaps = {"solo", "duel", "wide", "solo"};
  settings.foundMaps = {"solo"};
  preGame.SetRoundResult(0);
  enter(preGame);
  auto drag = [&](int from, int to) {
    const ui::Point a = itemPoint(PrePlayList, from), b = itemPoint(PrePlayList, to);
    ui::test::mouseButton(true, true, a.x, a.y);
    drain();
    const int steps = 6;
    for (int s = 1; s <= steps; ++s) {
      ui::test::mouseMove(a.x, a.y + (b.y - a.y) * s / steps);
      drain();
    }
    ui::test::mouseButton(true, false, b.x, b.y);
    drain();
  };
  drag(3, 1);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "solo", "duel", "wide"}));
  EXPECT_EQ(preGame.playList.entries, listTexts(PrePlayList));
  EXPECT_EQ(dynamic_cast<OListBox*>(preGame.child(PrePlayList))->getSelection(), 1);
  // The played entry neither moves nor lets another pass it.
  drag(0, 2);
  drag(2, 0);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "duel", "solo", "wide"}));
  // Leaving saves the order.
  clickChild(preGame, PreStart);
  EXPECT_EQ(settings.selectedMaps, (Names{"solo", "duel", "solo", "wide"}));
}

// The play list built, reordered and trimmed with the keyboard alone.
TEST_F(MatchScreens, ThePlayListIsEditedByKeysAlone) {
  settings.selectedMaps = {"solo", "duel", "wide"};
  settings.foundMaps = {"solo"};
  preGame.SetRoundResult(0);
  enter(preGame);
  frame(600);
  constexpr std::uint8_t kTab = 15, kUp = 200, kDown = 208, kCtrl = 29, kShift = 42;
  auto tap = [&](std::uint8_t code) {
    ui::test::key(code, true);
    drain();
    ui::test::key(code, false);
    drain();
    frame(600);
  };
  auto withKey = [&](std::uint8_t held, std::uint8_t code) {
    ui::test::key(held, true);
    tap(code);
    ui::test::key(held, false);
    drain();
  };
  // Tab order: play list, Add, Clear, Remove, map list.
  for (int i = 0; i < 5; ++i) tap(kTab);
  ASSERT_EQ(preGame.focusedId, PreMapList);
  OComCtrl* maps = preGame.child(PreMapList);
  EXPECT_EQ(ui::focus(), maps->window) << "the arrows reach the focused list";
  tap(kDown);  // "# RANDOM #"
  tap(kDown);  // "duel"
  tap(kDown);  // "solo"
  EXPECT_EQ(ui::listSelectedItems(maps->window), std::vector<std::int32_t>{2});
  tap(kKeyEnter);  // adds it after the selected entry (the next one to play)
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "duel", "solo", "wide"}));

  // Back to the play list: its new entry is selected; move it down twice.
  for (int i = 0; i < 4; ++i) withKey(kShift, kTab);
  ASSERT_EQ(preGame.focusedId, PrePlayList);
  withKey(kCtrl, kDown);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "duel", "wide", "solo"}));
  EXPECT_EQ(preGame.focusedId, PrePlayList) << "moving an entry keeps the focus";
  withKey(kCtrl, kDown);  // already last
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "duel", "wide", "solo"}));
  // Up the list: never above the played entry.
  withKey(kCtrl, kUp);
  withKey(kCtrl, kUp);
  withKey(kCtrl, kUp);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "solo", "duel", "wide"}));
  EXPECT_EQ(preGame.playList.entries, listTexts(PrePlayList));
  // Return on the play list removes the selected entry.
  tap(kKeyEnter);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "duel", "wide"}));
  // Tab on to Start (play list, Add, Clear, Remove, map list, Menu, Start) and Return.
  for (int i = 0; i < 6; ++i) tap(kTab);
  ASSERT_EQ(preGame.focusedId, PreStart);
  tap(kKeyEnter);
  EXPECT_EQ(currentControl, &preview);
  EXPECT_EQ(settings.selectedMaps, (Names{"solo", "duel", "wide"}));
}

// A gamepad alone, on SDL's virtual gamepad (the window, display and sound
// stay on the null back ends): from the menu through a round and back.
class PadMenus : public MatchScreens {
 protected:
  void SetUp() override {
    MatchScreens::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Every axis and button of a pad, so SDL maps it as one.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    releaseInput();
    ASSERT_TRUE(initInput(host::Backend::Sdl));
    pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    frame();
    ASSERT_TRUE(pads[0].connected && pads[0].isPad) << "the virtual pad is not joystick 1's pad";
  }
  void TearDown() override {
    if (pad) SDL_JoystickClose(pad);
    releaseInput();
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    MatchScreens::TearDown();
  }
  // A button held for a frame and let go for a frame.
  void button(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad, b, 1);
    frame(100);
    SDL_JoystickSetVirtualButton(pad, b, 0);
    frame(100);
  }
  int device = -1;
  SDL_Joystick* pad = nullptr;
};

TEST_F(PadMenus, APadAloneBuildsThePlayListPlaysARoundAndGoesBack) {
  constexpr auto kA = SDL_CONTROLLER_BUTTON_A, kB = SDL_CONTROLLER_BUTTON_B;
  constexpr auto kUp = SDL_CONTROLLER_BUTTON_DPAD_UP, kDown = SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                 kRight = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  enter(menu);
  frame(600);
  button(kA);  // no focus yet: New game
  ASSERT_EQ(currentControl, &preGame);
  frame(600);
  button(kRight);  // the first move lands on the first item, the play list
  EXPECT_EQ(preGame.focusedId, PrePlayList);
  button(kRight);  // Clear, level with the list's middle
  EXPECT_EQ(preGame.focusedId, PreClear);
  button(kRight);
  ASSERT_EQ(preGame.focusedId, PreMapList);
  // Up and down step through the focused list first.
  for (int i = 0; i < 3; ++i) button(kDown);  // "# RANDOM #", "duel", "solo"
  button(kUp);                                // back to "duel"
  button(kDown);
  EXPECT_EQ(ui::listSelectedItems(preGame.child(PreMapList)->window), std::vector<std::int32_t>{2});
  button(kA);  // adds "solo"
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo"}));
  button(kDown);  // "wide", the last entry
  EXPECT_EQ(preGame.focusedId, PreMapList);
  button(kDown);  // past the end: on to Start below
  ASSERT_EQ(preGame.focusedId, PreStart);
  button(kA);
  ASSERT_EQ(currentControl, &preview);
  frame(600);
  button(kA);  // the preview's Start without a focus
  ASSERT_TRUE(frameUntil(game, 1500));
  ASSERT_TRUE(frameUntil(preGame, 9000, 100));
  EXPECT_EQ(preGame.roundsPlayed, 1);
  frame(600);
  button(kB);  // back to the menu, which now offers Play
  ASSERT_EQ(currentControl, &menu);
  EXPECT_NE(menu.child(MenuPlay), nullptr);
}

TEST_F(MatchScreens, RemoveAndClearKeepThePlayedEntries) {
  settings.selectedMaps = {"wide", "solo", "duel", "wide"};
  settings.foundMaps = {"wide"};
  preGame.SetRoundResult(1);
  enter(preGame);
  clickItem(PrePlayList, 2);
  clickChild(preGame, PreRemove);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"wide", "solo", "wide"}));
  // A double click in the play list removes too.
  frame(600);
  const ui::Point p = itemPoint(PrePlayList, 2);
  click(p.x, p.y);
  click(p.x, p.y);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"wide", "solo"}));
  clickChild(preGame, PreClear);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"wide"}));
  // Nothing left to play: start stays here.
  clickChild(preGame, PreStart);
  EXPECT_EQ(currentControl, &preGame);
  clickChild(preGame, PreMenu);
  EXPECT_EQ(settings.selectedMaps, (Names{"wide"}));
  // The match goes on (it is not over): the menu offers Play, which returns to it.
  ASSERT_NE(menu.child(MenuPlay), nullptr);
  EXPECT_EQ(preGame.roundsPlayed, 1);
  clickChild(menu, MenuPlay);
  EXPECT_EQ(currentControl, &preGame);
  EXPECT_EQ(preGame.roundsPlayed, 1);
}

// The music of a won match: the menu music stops and the victory jingle plays.
class MatchMusic : public MatchScreens {
 protected:
  void SetUp() override {
    MatchScreens::SetUp();
    fs::create_directories(dir / "snd");
    fs::copy_file(fs::path(BV_GAME_DIR) / "snd" / "museff01.bve", dir / "snd" / "museff01.bve",
                  fs::copy_options::overwrite_existing);
    host::timer::setManualDrive(true);
    host::sound::Device::setDefaultFactory([](host::sound::Device** out) {
      return host::sound::Device::createNull(host::sound::Device::NullMode::Stepped, out);
    });
    settings.musicFolder = "snd/";
    ASSERT_TRUE(initSound(ui::mainWindow()));
  }
  void TearDown() override {
    releaseSound();
    host::sound::Device::setDefaultFactory({});
    host::timer::setManualDrive(false);
    MatchScreens::TearDown();
  }
};

TEST_F(MatchMusic, TheMatchWinnerIsAnnouncedWithTheVictoryJingleInPlaceOfTheMusic) {
  settings.musicInMenus = 1;
  settings.selectedMaps = {"solo", "solo"};
  enter(preGame);
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(isMusicOn());  // the menu music of the pre-game screen
  EXPECT_EQ(musicJingleCount(), 0);
  for (int round = 0; round < 2; ++round) {
    startRound();
    game.onRoundResult(0);
  }
  ASSERT_EQ(currentControl, &preGame);
  ASSERT_TRUE(preGame.matchOver);
  EXPECT_FALSE(isMusicOn());
  EXPECT_EQ(musicJingleCount(), 1);
  const MusicChannelInfo jingle = musicChannelInfo(1);
  EXPECT_TRUE(jingle.playing);
  EXPECT_EQ(jingle.fileName, kMatchWonJingle);
}

// ---- mended faults ------------------------------------------------------------------------

TEST_F(MatchScreens, MapsThatCannotBeLoadedGiveTheEmptyWorld) {
  struct Case {
    const char* what;
    std::string entry;
    bool hideMapFolder;
  };
  const Case cases[] = {
      {"a map file that vanished", "gone", false},
      {"a name leading out of the map folder", "../outside", false},
      {"a name with a backslash", "..\\outside", false},
      {"an absolute name", (dir / "outside").string(), false},
      {"a random pick with no maps", kRandomMapEntry, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hideMapFolder) fs::rename(dir / "map", dir / "map.hidden");
    settings.selectedMaps = {c.entry};
    enter(preGame);
    clickChild(preGame, PreStart);
    ASSERT_EQ(currentControl, &preview);
    ASSERT_NE(game.world, nullptr);
    EXPECT_EQ(game.world->cols, 50);
    EXPECT_EQ(game.world->rows, 50);
    EXPECT_EQ(game.world->playerCount, 0);
    EXPECT_EQ(game.world->mapAuthor, "");
    frame();  // the preview draws the empty picture
    clickChild(preview, MiniMapBack);
    preGame.Leave();
    currentControl = nullptr;
    if (c.hideMapFolder) fs::rename(dir / "map.hidden", dir / "map");
  }
}

TEST_F(MatchScreens, RoundsToWinBelowOneOrHugeDrawsTheScoreTable) {
  struct Case {
    std::int32_t roundsToWin;
    bool over;
  };
  for (const Case& c : {Case{0, true}, Case{-4, true}, Case{INT_MAX, false}}) {
    SCOPED_TRACE(c.roundsToWin);
    settings.roundsToWin = c.roundsToWin;
    preGame.ResetMatch();
    settings.selectedMaps = {"solo"};
    settings.foundMaps = {"solo"};
    preGame.SetRoundResult(1);
    enter(preGame);  // draws the score table
    EXPECT_EQ(bool(preGame.matchOver), c.over);
    EXPECT_EQ(preGame.matchWinner, c.over ? 1 : -1);
    preGame.Leave();
    currentControl = nullptr;
  }
}

TEST_F(MatchScreens, CommandsPostedForAnotherScreenAreIgnored) {
  settings.selectedMaps = {"solo"};
  enter(preGame);
  // Escape and Return at once: 6 (menu) then 5 (start), which then reaches the menu.
  for (int id : {PreMenu, PreStart})
    ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(std::uint32_t(id), 0), 0);
  drain();
  ASSERT_EQ(currentControl, &menu);
  EXPECT_EQ(game.world, nullptr);
  // Ids no screen has, and the lists' ids without a list notification.
  clickChild(menu, MenuNewGame);
  ASSERT_EQ(currentControl, &preGame);
  for (std::uint32_t id : {0u, 1u, 7u, 0xFFFFu})
    ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(id, 0), 0);
  drain();
  EXPECT_EQ(currentControl, &preGame);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo"}));
  clickChild(preGame, PreStart);
  ASSERT_EQ(currentControl, &preview);
  for (std::uint32_t id : {2u, 5u, 6u, 0xFFFFu})
    ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(id, 0), 0);
  drain();
  frame(2000);
  EXPECT_EQ(currentControl, &preview);
  EXPECT_EQ(settings.foundMaps, (Names{"solo"}));
}

TEST_F(MatchScreens, AWonMatchTakesNoCommandOfTheButtonsItNoLongerShows) {
  settings.selectedMaps = {"solo", "solo", "duel"};
  settings.foundMaps = {"solo", "solo"};
  preGame.SetRoundResult(1);
  preGame.SetRoundResult(1);
  enter(preGame);
  ASSERT_TRUE(preGame.matchOver);
  // Add, remove, clear and start (an entry is still unplayed), as a key or a
  // screen before could have posted them.
  for (int id : {PreAdd, PreRemove, PreClear, PreStart})
    ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(std::uint32_t(id), 0), 0);
  drain();
  frame(1000);
  EXPECT_EQ(currentControl, &preGame);
  EXPECT_EQ(listTexts(PrePlayList), (Names{"solo", "solo", "duel"}));
  // Return means the menu now.
  press(kKeyEnter);
  EXPECT_EQ(currentControl, &menu);
  EXPECT_EQ(preGame.roundsPlayed, 0);
}

TEST_F(MatchScreens, ControlsDeletedInsideTheirOwnNotificationsAreSafe) {
  settings.selectedMaps = {"solo", "duel"};
  enter(preGame);
  // Each button switches screens from inside its own click, which deletes it.
  clickChild(preGame, PreStart);
  ASSERT_EQ(currentControl, &preview);
  frame();
  clickChild(preview, MiniMapBack);
  ASSERT_EQ(currentControl, &preGame);
  // Return while an entry is being dragged: the list goes away mid-drag.
  frame(600);
  const ui::Point a = itemPoint(PrePlayList, 1);
  ui::test::mouseButton(true, true, a.x, a.y);
  drain();
  ui::test::mouseMove(a.x, a.y - 5);
  drain();
  EXPECT_EQ(preGame.draggedEntry, 1);
  press(kKeyEnter);
  ASSERT_EQ(currentControl, &preview);
  ui::test::mouseMove(a.x, a.y - 20);
  ui::test::mouseButton(true, false, a.x, a.y - 20);
  drain();
  frame();
  EXPECT_EQ(currentControl, &preview);
  // The preview still takes the mouse.
  clickChild(preview, MiniMapBack);
  EXPECT_EQ(currentControl, &preGame);
}

// The picture of a map whose objects lie outside the grid shows none of them:
// the preview equals that of the same map without them.
TEST_F(MatchScreens, ThePreviewDrawsNothingOfObjectsOffTheMap) {
  settings.selectedMaps = {"probe"};
  // Right of a narrow map, where the screen still has room for a marker.
  const std::vector<mapformat::MapRecord> offMap{{501, 12, 5}, {1300, 250, 3}, {870, 3, 240}};
  std::vector<std::uint32_t> pictures[2];
  Rect rects[2];
  for (int variant = 0; variant < 2; ++variant) {
    writeMap(dir / "map/probe.map", 10, 20, {{1, 1}}, variant ? offMap : std::vector<mapformat::MapRecord>{});
    enter(preGame);
    host::sys::seedRandom(11);  // the tank of player 0 faces the same way in both
    clickChild(preGame, PreStart);
    ASSERT_EQ(currentControl, &preview);
    ASSERT_NE(game.world, nullptr);
    preview.Redraw();
    rects[variant] = preview.pictureRect;
    Surface* back = display.back;
    for (int y = 0; y < back->height(); ++y)
      for (int x = 0; x < back->width(); ++x) pictures[variant].push_back(back->pixel(x, y));
    clickChild(preview, MiniMapBack);
    preGame.Leave();
    currentControl = nullptr;
  }
  fs::remove(dir / "map/probe.map");
  EXPECT_EQ(rects[0].left, rects[1].left);
  EXPECT_EQ(rects[0].bottom, rects[1].bottom);
  int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
  const int width = display.screenWidth;
  for (std::size_t i = 0; i < pictures[0].size() && i < pictures[1].size(); ++i)
    if (pictures[0][i] != pictures[1][i]) {
      const int x = int(i) % width, y = int(i) / width;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  EXPECT_TRUE(pictures[0] == pictures[1])
      << "differences in (" << minX << "," << minY << ")-(" << maxX << "," << maxY << "); picture ("
      << rects[1].left << "," << rects[1].top << ")-(" << rects[1].right << "," << rects[1].bottom << ")";
}

TEST(MiniMapText, InformationLineAndMarkerPoints) {
  EXPECT_EQ(MiniMapControl::infoLine("Jo", 240000), "Created by Jo, time limit 240 s");
  EXPECT_EQ(MiniMapControl::infoLine("", 999), "Created by , time limit 0 s");
  EXPECT_EQ(MiniMapControl::infoLine("x", -1500), "Created by x, time limit 0 s");
  const Rect R{112, 150, 712, 550};  // a 30 x 20 map at 20 pixels a cell
  std::int32_t px = 0, py = 0;
  ASSERT_TRUE(MiniMapControl::markerPoint(R, 30, 20, 10, 10, px, py));
  EXPECT_EQ(px, 112);
  EXPECT_EQ(py, 150);
  ASSERT_TRUE(MiniMapControl::markerPoint(R, 30, 20, 310, 210, px, py));
  EXPECT_EQ(px, 412);
  EXPECT_EQ(py, 350);
  // Outside the map, or no picture: no marker.
  for (auto [x, y] : {std::pair{4010, 10}, {10, 5000}, {0, 10}, {10, -40}})
    EXPECT_FALSE(MiniMapControl::markerPoint(R, 30, 20, x, y, px, py)) << x << "," << y;
  EXPECT_FALSE(MiniMapControl::markerPoint(Rect{10, 10, 10, 10}, 30, 20, 10, 10, px, py));
  EXPECT_FALSE(MiniMapControl::markerPoint(R, 0, 20, 10, 10, px, py));
}

}  // namespace

TEST_F(MatchScreens, ARoundWaitingBehindThePreGameScreenIsRetiledWhenItChangesTheDepth) {
  settings.gameDepth = 16;
  settings.menuDepth = 16;
  enter(menu);
  clickChild(menu, MenuNewGame);
  ASSERT_EQ(currentControl, &preGame);
  clickItem(PreMapList, indexOf(PreMapList, "solo"));
  clickChild(preGame, PreAdd);
  startRound();
  // Escape pauses the round behind the menu: its world and views stay.
  game.HandleMessage(nullptr, ui::kMsgKeyDown, ui::kVkEscape, 0);
  ASSERT_EQ(currentControl, &menu);
  ASSERT_NE(game.world, nullptr);
  ASSERT_TRUE(game.viewsCreated);
  ASSERT_EQ(display.depth, 16);
  int retiles = 0;
  const auto linked = preGame.link.retileWaitingRound;
  ASSERT_TRUE(linked);
  preGame.link.retileWaitingRound = [&] {
    ++retiles;
    linked();
  };

  // The same depth: nothing to retile.
  switchTo(&preGame);
  EXPECT_EQ(retiles, 0);
  switchTo(&menu);

  settings.menuDepth = 32;
  switchTo(&preGame);
  ASSERT_EQ(display.depth, 32);
  EXPECT_EQ(retiles, 1);
  ASSERT_NE(game.world, nullptr);
  EXPECT_EQ(game.world->Sheet(), display.tileSource);
  int objects = 0;
  for (GameObject* o = game.world->objects; o; o = o->next, ++objects)
    EXPECT_EQ(o->surface, display.tileSource) << "object " << objects;
  EXPECT_GT(objects, 0);
}
