// The game screen on a manual clock: the end of the round in its cases, the
// time bar's events with a 20 s limit, the debug keys, Escape and resume, a
// map without players, and the loops players hold at the end of a round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "objects/jet.h"
#include "objects/pointer.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "round_fixture.h"
#include "screens/game_control.h"
#include "screens/menu.h"

using namespace bv;

namespace {
using roundtest::openMap;
using roundtest::Round;

// Runs frames of `ms` until the round hands over its result or `limitMs` passes.
std::uint32_t runToEnd(Round& r, std::uint32_t limitMs, std::uint32_t ms = 20) {
  std::uint32_t t = 0;
  while (r.results.empty() && t < limitMs) {
    r.Frame(ms);
    t += ms;
  }
  return t;
}

TEST(GameRound, OnePlayerWinsSevenSecondsAfterTheStart) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  const std::uint32_t t = runToEnd(r, 20000);
  ASSERT_EQ(r.results, std::vector<int>{0});
  EXPECT_NEAR(t, 7000, 40);
  EXPECT_EQ(r.sink.plays[SfxDoomBell], 0);
  EXPECT_EQ(r.game.world, nullptr);  // the round was left
}

TEST(GameRound, TwoDyingInTheSameFrameRingTheBellAndDraw) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}));
  for (int i = 0; i < 10; ++i) r.Frame();
  r.Player(0)->health = r.Player(1)->health = 0;
  r.Frame();  // both die in their updates
  EXPECT_TRUE(r.game.roundOver);
  EXPECT_EQ(r.sink.plays[SfxDoomBell], 1);
  // The 7 s countdown started in the same frame, so it stays above 6.5 s.
  EXPECT_EQ(r.game.endCountdown, 7000 - 20);
  const std::uint32_t t = runToEnd(r, 20000);
  EXPECT_EQ(r.results, std::vector<int>{-1});
  EXPECT_NEAR(t, 6980, 40);
}

TEST(GameRound, TheLastTwoPlayersDyingOneAfterTheOtherDraw) {
  for (std::uint32_t gapMs : {200u, 3000u}) {
    SCOPED_TRACE(gapMs);
    Round r;
    r.players = {true, true, false, false};
    r.Load(openMap(40, 30, {{10, 10}, {30, 20}}));
    r.Frame();
    r.Player(1)->health = 0;
    r.Frame();
    EXPECT_TRUE(r.game.roundOver);
    EXPECT_EQ(r.game.endCountdown, 7000 - 20);
    for (std::uint32_t t = 0; t < gapMs; t += 20) r.Frame();
    const std::int32_t before = r.game.endCountdown;
    r.Player(0)->health = 0;
    r.Frame();
    EXPECT_EQ(r.sink.plays[SfxDoomBell], 1);
    // Raised to 6.5 s when lower, else kept.
    EXPECT_EQ(r.game.endCountdown, std::max(before - 20, 6500));
    runToEnd(r, 20000);
    EXPECT_EQ(r.results, std::vector<int>{-1});
  }
}

TEST(GameRound, TimeBarEventsWithATwentySecondLimit) {
  // Jets counted by the time left when each is created.
  std::vector<std::int32_t> strikes;
  Round r;
  const int token = ObjectFactory::Register([&](World& w, std::int32_t id) -> std::vector<GameObject*> {
    if (id != kJetTypeId && id != kJetShadowTypeId) return {};
    if (id == kJetTypeId) strikes.push_back(w.timeLeft);
    auto* o = new GameObject();
    o->SetWidth(1);
    o->SetHeight(1);
    return {o};
  });
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}, 20));
  std::int32_t timeUpAt = -1;
  bool redBar = false, whiteBar = false;
  while (r.results.empty() && r.game.roundOver == false) {
    const int before = r.sink.plays[SfxTimeUp];
    r.Frame(100);
    if (r.sink.plays[SfxTimeUp] != before) timeUpAt = r.game.world->timeLeft;
    // The page just drawn: the bar is white above 16 s left and red below.
    const std::uint32_t px = r.pages[r.page]->pixel(6, 763);
    if (r.game.world->timeLeft == 17000) whiteBar = px == r.pages[0]->mapRgb(250, 250, 250);
    if (r.game.world->timeLeft == 15500) redBar = px == r.pages[0]->mapRgb(250, 0, 0);
  }
  ObjectFactory::Unregister(token);
  EXPECT_TRUE(whiteBar);
  EXPECT_TRUE(redBar);
  EXPECT_EQ(timeUpAt, 16000);
  EXPECT_EQ(r.sink.plays[SfxTimeUp], 1);
  // Two players, one jet each, in the first frame past 15, 10 and 5 s left;
  // then in overtime (the clock repeats 10 s periods) at 10 and 5 s of each
  // period, i.e. every 5 s, until the overtime kill.
  const std::vector<std::int32_t> expected = {14900, 14900, 9900, 9900, 4900, 4900, 9900,
                                              9900,  4900,  4900, 9900, 9900, 4900, 4900};
  EXPECT_EQ(strikes, expected);
  // Everyone died when the overtime count passed 2, 20 s after the limit.
  EXPECT_EQ(r.game.world->overtime, 3);
  EXPECT_FALSE(r.Player(0)->alive);
  EXPECT_FALSE(r.Player(1)->alive);
}

TEST(GameRound, TheStrikeCountdownRunsOutWhereEachStrikeComes) {
  // World times at which jets are created, and the countdown before each frame.
  std::vector<std::uint32_t> strikes;
  Round r;
  const int token = ObjectFactory::Register([&](World& w, std::int32_t id) -> std::vector<GameObject*> {
    if (id != kJetTypeId && id != kJetShadowTypeId) return {};
    if (id == kJetTypeId && (strikes.empty() || strikes.back() != w.now)) strikes.push_back(w.now);
    auto* o = new GameObject();
    o->SetWidth(1);
    o->SetHeight(1);
    return {o};
  });
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}, 20));
  struct Sample {
    std::uint32_t now;
    std::int32_t due;
  };
  std::vector<Sample> samples;
  const std::uint32_t start = r.game.world->now;
  // Up to the overtime kill, 20 s after the limit; frames of uneven length.
  for (int i = 0; r.game.world->now - start < 39000; ++i) {
    samples.push_back({r.game.world->now, r.game.StrikeDueInMs()});
    r.Frame(i % 3 ? 17 : 23);
  }
  ObjectFactory::Unregister(token);
  // 15, 10, 5 s left, the end of the limit, then every 5 s of the overtime.
  ASSERT_EQ(strikes.size(), 7u);
  const std::uint32_t end = r.game.world->now;
  for (const Sample& s : samples) {
    if (s.due > 2000 || s.now + std::uint32_t(s.due) + 46 > end) continue;  // not due before the end
    // The strike comes where the countdown ends: in the frame that passes
    // it, or in the next one when the clock starts a new period.
    const auto next = std::find_if(strikes.begin(), strikes.end(),
                                   [&](std::uint32_t t) { return t >= s.now + std::uint32_t(s.due); });
    ASSERT_NE(next, strikes.end()) << "countdown " << s.due << " at " << s.now - start;
    EXPECT_LE(*next - (s.now + s.due), 46u) << "countdown " << s.due << " at " << s.now - start;
  }
  // And every strike was counted down for the whole warning time before it.
  for (std::uint32_t t : strikes)
    for (const Sample& s : samples)
      if (s.now < t && s.now + 1950 >= t) {
        EXPECT_LE(s.due, 2000) << "strike at " << t - start;
      }
}

// The round-end banner over the views, in the survivor's colour or amber for
// a draw, and the strike warning at the top of each view.
namespace {
// Pixels of exactly `c` on the page just drawn within `area`.
int countColour(Round& r, const Rect& area, TextColor c) {
  const Surface& page = *r.pages[r.page];
  const std::uint32_t want = page.mapRgb(c.r, c.g, c.b);
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += page.pixel(x, y) == want;
  return n;
}
}  // namespace

TEST(GameRound, TheBannerNamesTheSurvivorInHisColourOrSaysDraw) {
  ASSERT_TRUE(host::text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
  struct Case {
    std::vector<int> dying;
    int colourOf;  // -1: amber
    std::string text;
  };
  const Case cases[] = {{{1}, 0, settings.playerSetups[0].name + " wins the round"},
                        {{0}, 1, settings.playerSetups[1].name + " wins the round"},
                        {{0, 1}, -1, "Draw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Round r;
    r.players = {true, true, false, false};
    r.Load(openMap(80, 60, {{20, 30}, {60, 30}}));
    for (int i = 0; i < 5; ++i) r.Frame();
    const Rect area = r.game.ViewsArea();
    ASSERT_EQ(area, (Rect{3, 3, 1021, 705}));
    const Rect band{area.left, (area.top + area.bottom) / 2 - 60, area.right,
                    (area.top + area.bottom) / 2 + 60};
    const TextColor colour = PlayerTextColour(c.colourOf);
    EXPECT_EQ(countColour(r, band, colour), 0);
    for (int k : c.dying) r.Player(k)->health = 0;
    r.Frame();
    r.Frame();
    EXPECT_TRUE(r.game.roundOver);
    EXPECT_EQ(r.game.RoundEndText(), c.text);
    EXPECT_GT(countColour(r, band, colour), 100);
    // No other player's colour is written.
    for (int k = 0; k < 2; ++k)
      if (k != c.colourOf) {
        EXPECT_EQ(countColour(r, band, PlayerTextColour(k)), 0) << k;
      }
  }
}

TEST(GameRound, EachViewWarnsOfTheStrikeBlinkingAndCountingTheSeconds) {
  ASSERT_TRUE(host::text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
  Round r;
  r.Load(openMap(100, 100, {{10, 10}, {90, 10}, {10, 90}, {90, 90}}, 20));
  const TextColor red{255, 70, 40};
  int shownOn = 0, shownOff = 0, blinkedOff = 0;
  while (r.game.world->timeLeft > 14000) {
    r.Frame(20);
    const std::int32_t due = r.game.StrikeDueInMs();
    const bool warned = due <= 2000 && (due / 250) % 2 == 0;
    for (const auto& v : r.game.views) {
      // The top of the view, where the warning stands.
      const Rect top{v->rect.left, v->rect.top, v->rect.right, v->rect.top + v->rect.height() / 4};
      const int n = countColour(r, top, red);
      if (warned)
        shownOn += n > 30;
      else if (due <= 2000)
        blinkedOff += n == 0;
      else
        shownOff += n == 0;
    }
  }
  // 4 views, 2 s of warning at 20 ms a frame, half of it lit.
  EXPECT_GE(shownOn, 4 * 45);
  EXPECT_GE(blinkedOff, 4 * 45);
  EXPECT_GE(shownOff, 4 * 45);
}

TEST(GameRound, TheTimeBarShowsAScaleAndFlashesUnderSixteenSeconds) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}, 20));
  r.Frame();
  const Surface& page = *r.pages[r.page];
  // Bar area (4, 762)-(1020, 764): a minute tick at 60 s crosses the strip,
  // a 10 s tick stands above the frame only.
  const std::int32_t minuteX = 4 + 1016 * 60 / 300, tenX = 4 + 1016 * 10 / 300;
  EXPECT_EQ(page.pixel(minuteX, 758), page.mapRgb(250, 220, 150));
  EXPECT_EQ(page.pixel(minuteX, 762), page.mapRgb(40, 10, 0));
  EXPECT_EQ(page.pixel(minuteX, 766), page.mapRgb(250, 220, 150));
  EXPECT_EQ(page.pixel(tenX, 758), page.mapRgb(250, 220, 150));
  EXPECT_NE(page.pixel(tenX, 766), page.mapRgb(250, 220, 150));
  EXPECT_EQ(page.pixel(6, 763), page.mapRgb(250, 250, 250));
  // Under 16 s every page shows red and yellow by turns, 250 ms each.
  int red = 0, yellow = 0;
  while (r.game.world->timeLeft > 10000) {
    r.Frame(20);
    const Surface& drawn = *r.pages[r.page];
    const std::int32_t left = r.game.world->timeLeft;
    if (left > 16000) continue;
    const bool yellowPhase = (left / 250) % 2 != 0;
    const std::uint32_t want = yellowPhase ? drawn.mapRgb(255, 220, 40) : drawn.mapRgb(250, 0, 0);
    EXPECT_EQ(drawn.pixel(6, 763), want) << "time left " << left;
    (yellowPhase ? yellow : red) += drawn.pixel(6, 763) == want;
  }
  EXPECT_GT(red, 140);
  EXPECT_GT(yellow, 140);
}

TEST(GameRound, F8HalvesTheTimeAndF7KillsEveryone) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}, 200));
  while (r.game.world->timeLeft > 100000) r.Frame(100);
  const std::int32_t left = r.game.world->timeLeft;
  keyState[kKeyF8] = 0x80;
  r.Frame(100);
  EXPECT_EQ(r.game.world->timeLeft, (left - 100) / 2);
  r.Frame(100);  // the key lock holds for 500 ms
  EXPECT_EQ(r.game.world->timeLeft, (left - 100) / 2 - 100);
  keyState[kKeyF8] = 0;
  for (int i = 0; i < 6; ++i) r.Frame(100);
  keyState[kKeyF7] = 0x80;
  r.Frame(100);
  keyState[kKeyF7] = 0;
  r.Frame(100);
  EXPECT_FALSE(r.Player(0)->alive);
  EXPECT_FALSE(r.Player(1)->alive);
}

// A stand-in for the main menu.
struct MenuStub : BaseControl {
  MenuStub() : BaseControl(0) {}
  int entered = 0;
  void Enter() override { ++entered; }
  void Leave() override {}
};

TEST(GameRound, EscapeFreezesTheRoundAndEnteringResumesItWithAFullRedraw) {
  MenuStub menu;
  registerScreen(ScreenId::Menu, &menu);
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}));
  currentControl = &r.game;
  r.actions[0][ActForward] = true;
  for (int i = 0; i < 20; ++i) r.Frame();
  r.game.HandleMessage(nullptr, host::ui::kMsgKeyDown, host::ui::kVkEscape, 0);
  EXPECT_EQ(currentControl, &menu);
  EXPECT_EQ(menu.entered, 1);
  ASSERT_NE(r.game.world, nullptr);  // world and views stay
  EXPECT_FALSE(r.game.world->running);
  const std::int32_t left = r.game.world->timeLeft;
  const double x = r.Player(0)->exactX, y = r.Player(0)->exactY;
  r.clock.advance(60000);  // a minute in the menu: nothing moves
  EXPECT_EQ(r.Player(0)->exactX, x);
  currentControl = &r.game;
  r.game.Enter();
  EXPECT_TRUE(r.game.world->running);
  EXPECT_TRUE(r.game.world->fullRedraw[0]);
  EXPECT_TRUE(r.game.world->fullRedraw[1]);
  r.Frame();
  // The round goes on where it stopped (one step of at most 250 ms).
  EXPECT_GE(r.game.world->timeLeft, left - 250);
  EXPECT_NE(r.Player(0)->exactX + r.Player(0)->exactY, x + y);
  EXPECT_TRUE(r.results.empty());
  // F12 does the same.
  r.game.HandleMessage(nullptr, host::ui::kMsgKeyDown, host::ui::kVkF12, 0);
  EXPECT_EQ(menu.entered, 2);
  registerScreen(ScreenId::Menu, nullptr);
  currentControl = nullptr;
}

TEST(GameRound, AMapWithoutPlayersEndsAsADrawAcrossAPointerBoundary) {
  Round r;
  r.clock.set(29000);  // the pointer check runs at 30 s with no views
  r.Load(openMap(20, 20, {}));
  EXPECT_EQ(r.game.world->playerCount, 0);
  const std::uint32_t t = runToEnd(r, 20000);
  EXPECT_EQ(r.results, std::vector<int>{-1});
  EXPECT_EQ(r.sink.plays[SfxDoomBell], 1);
  // No one alive from the first frame: the 7 s countdown, never below 6.5 s.
  EXPECT_NEAR(t, 7000, 40);
}

TEST(GameRound, AnUnreadableMapIsAnEmptyRoundAndANameCannotLeaveTheMapFolder) {
  Round r;
  r.game.LoadMap("../bvdata");
  ASSERT_NE(r.game.world, nullptr);
  EXPECT_EQ(r.game.world->playerCount, 0);
  EXPECT_EQ(r.game.world->cols, 50);
}

TEST(GameRound, LoopsTwoPlayersHoldStopAtTheEndOfTheRound) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}));
  for (int k = 0; k < 2; ++k) {
    r.actions[static_cast<std::size_t>(k)][ActTurret] = true;
    r.actions[static_cast<std::size_t>(k)][ActLeft] = true;
    r.actions[static_cast<std::size_t>(k)][ActForward] = true;
  }
  for (int i = 0; i < 10; ++i) r.Frame();
  EXPECT_EQ(r.sink.holds[SfxTurretEngine], 2);
  EXPECT_EQ(r.sink.holds[SfxTankEngine1], 1);
  r.Player(1)->health = 0;  // one dies: its holds go
  r.Frame();
  EXPECT_EQ(r.sink.holds[SfxTurretEngine], 1);
  EXPECT_EQ(r.sink.holds[SfxTankEngine2], 0);
  runToEnd(r, 20000);
  ASSERT_EQ(r.results, std::vector<int>{0});
  EXPECT_EQ(r.sink.holds[SfxTurretEngine], 0);
  EXPECT_EQ(r.sink.holds[SfxTankEngine1], 0);
}

TEST(GameRound, PointersAppearEveryThirtySecondsBetweenFarPlayers) {
  Round r;
  r.players = {true, true, false, false};
  r.clock.set(25000);
  r.Load(openMap(80, 30, {{5, 10}, {75, 10}}));
  auto pointers = [&] {
    int n = 0;
    for (GameObject* o = r.game.world->objects; o; o = o->next) n += o->typeId >= 810 && o->typeId <= 813;
    return n;
  };
  while (r.clock.nowMs() < 29900) r.Frame(100);
  EXPECT_EQ(pointers(), 0);
  r.Frame(200);
  EXPECT_EQ(pointers(), 2);  // each player gets one pointing at the other
  for (int i = 0; i < 52; ++i) r.Frame(100);
  EXPECT_EQ(pointers(), 0);  // gone after five seconds
}

}  // namespace

namespace {
TEST(Pointer, CirclesItsPlayerPointingAtTheOtherWithinFiftyFiveToSeventyFivePixels) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(80, 30, {{5, 10}, {75, 10}}));
  GOPlayer* a = r.Player(0);
  GOPlayer* b = r.Player(1);
  std::vector<GameObject*> made = ObjectFactory::CreateObject(*r.game.world, kPointerTypeId + 1);
  ASSERT_EQ(made.size(), 1u);
  auto* ptr = dynamic_cast<GOPointer*>(made.front());
  ASSERT_NE(ptr, nullptr);
  EXPECT_EQ(ptr->FrameSource(), (SheetPos{520, 2300}));  // the blue strip of player 1
  ptr->pointee = b->Handle();
  ptr->owner = a->Handle();
  ptr->MoveExact(a->x, a->y);
  r.game.world->InsertObject(ptr);
  const ObjectHandle h = ptr->Handle();
  double nearest = 1e9, farthest = 0;
  int frames = 0;
  for (int i = 0; i < 300; ++i) {
    r.Frame(20);
    GameObject* o = r.game.world->Resolve(h);
    frames = i + 1;
    if (!o) break;
    const double d = std::hypot(o->x - a->x, o->y - a->y);
    nearest = std::min(nearest, d), farthest = std::max(farthest, d);
    EXPECT_EQ(o->frame, 2);  // the other player is due east: a quarter turn clockwise from up
    EXPECT_GT(o->x, a->x);
  }
  EXPECT_NEAR(nearest, 55, 1.5);
  EXPECT_NEAR(farthest, 75, 1.5);
  EXPECT_EQ(r.game.world->Resolve(h), nullptr);  // gone after 5 s
  EXPECT_EQ(frames, 250);
}
}  // namespace

namespace {
TEST(GameLayout, ViewsAndPanelsForOneToFourPlayers) {
  struct Case {
    std::array<bool, 4> players;
    std::vector<Rect> views;
    std::vector<Rect> panels;
  };
  const Case cases[] = {
      {{true, false, false, false}, {{3, 3, 1021, 705}}, {{0, 708, 1024, 758}}},
      {{true, true, false, false},
       {{3, 3, 509, 705}, {515, 3, 1021, 705}},
       {{0, 708, 512, 758}, {512, 708, 1024, 758}}},
      {{true, true, true, false},
       {{3, 53, 509, 705}, {515, 382, 1021, 705}, {515, 53, 1021, 376}},
       {{0, 708, 512, 758}, {512, 708, 1024, 758}, {512, 0, 1024, 50}}},
      {{true, true, true, true},
       {{3, 382, 509, 705}, {515, 382, 1021, 705}, {3, 53, 509, 376}, {515, 53, 1021, 376}},
       {{0, 708, 512, 758}, {512, 708, 1024, 758}, {0, 0, 512, 50}, {512, 0, 1024, 50}}},
  };
  for (const Case& c : cases) {
    Round r;
    r.players = c.players;
    r.Load(openMap(100, 100, {{10, 10}, {90, 10}, {10, 90}, {90, 90}}));
    SCOPED_TRACE(c.views.size());
    for (std::size_t i = 0; i < 4; ++i) {
      PlayerView* v = r.game.views[i].get();
      if (i >= c.views.size()) {
        EXPECT_EQ(v, nullptr);
        continue;
      }
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->rect, c.views[i]);
      EXPECT_EQ(v->margin, std::min(c.views[i].width(), c.views[i].height()) / 10);
      EXPECT_EQ(static_cast<GOPlayer*>(v->followed)->panel, c.panels[i]);
      EXPECT_EQ(v->followed, r.Player(static_cast<int>(i)));
    }
  }
}
}  // namespace
