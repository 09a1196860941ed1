// The options screen on the null back ends: its controls and layout, the
// values it acts on at once and the ones it reads back when left.
#include <host/ui.h>

#include <climits>
#include <string>

#include "options_fixture.h"
#include "screens/syscontrols.h"

using namespace bv;

namespace {

using namespace optfix;

// listedModes drops only the run of modes below 800 x 600 at the front and reports its length in
// skipped. In the second call the 640 x 480 mode comes after an 800 x 600 one, so nothing is
// skipped and both modes stay.
TEST(OptionsModes, LeadingModesBelow800x600AreSkippedLaterOnesKept) {
  int skipped = -1;
  std::vector<DisplayMode> all = {{640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {1024, 768, 16}};
  auto listed = listedModes(all, skipped);
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(listed, (std::vector<DisplayMode>{{800, 600, 16}, {1024, 768, 16}}));
  listed = listedModes({{800, 600, 16}, {640, 480, 16}}, skipped);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(modeText({1024, 768, 16}), "1024 x 768 , 16 bit");
}

// modeSelection returns the index of an exact match. Failing that, it returns the nearest smaller
// listed mode: 1152 x 864 lands on index 2, the 1024 x 768 32-bit entry. A mode below every entry
// gives 0, and an empty list gives -1.
TEST(OptionsModes, SelectionIsAlwaysAListedEntry) {
  const std::vector<DisplayMode> listed = {{800, 600, 16}, {1024, 768, 16}, {1024, 768, 32}};
  EXPECT_EQ(modeSelection(listed, {1024, 768, 32}), 2);
  EXPECT_EQ(modeSelection(listed, {1152, 864, 16}), 2);  // not offered: the nearest smaller
  EXPECT_EQ(modeSelection(listed, {640, 480, 16}), 0);   // below every listed mode: the first
  EXPECT_EQ(modeSelection({}, {640, 480, 16}), -1);
}

// Stored values are made valid: empty or zero rounds become 1, and a count too big for an int is
// clamped to INT_MAX. A stored music folder never goes past 254 characters, and an empty folder
// stays empty.
TEST(OptionsValues, RoundsAndMusicFolderAreStoredValid) {
  EXPECT_EQ(roundsFromText(""), 1);
  EXPECT_EQ(roundsFromText("0"), 1);
  EXPECT_EQ(roundsFromText("12"), 12);
  EXPECT_EQ(roundsFromText("99999999999"), INT_MAX);
  EXPECT_EQ(storedMusicFolder(std::string(254, 'a')).size(), 253u);  // room for the '/'
  EXPECT_EQ(storedMusicFolder(std::string(253, 'a') + "/").size(), 254u);
  EXPECT_EQ(storedMusicFolder(""), "");
  EXPECT_EQ(storedMusicFolder("snd/"), "snd/");
}

// dynamic_cast returns null when the id holds a control of another type or no child at all.
class OptionsTest : public ScreensTest {
 protected:
  OEdit* edit(int id) { return dynamic_cast<OEdit*>(options.child(id)); }
  OCombo* combo(int id) { return dynamic_cast<OCombo*>(options.child(id)); }
  OScrollBar* bar(int id) { return dynamic_cast<OScrollBar*>(options.child(id)); }
};

// Each player takes three ids, with the name edit at 3p and the controller list at 3p + 2. So edit
// 3 is player 1's name and combo 11 (3 * 3 + 2) is player 3's list.
TEST_F(OptionsTest, EnterCreatesTheControlsFilledFromTheSettings) {
  settings.playerSetups[1].name = "Elsk";
  settings.playerSetups[3].controller = 4;
  settings.roundsToWin = 7;
  settings.musicFolder = "music/";
  settings.gameWidth = 1280;
  settings.gameHeight = 720;
  settings.gameDepth = 32;
  enter(options);
  int count = 0;
  // Ids 18 and 19 hold no control, so the loop counts only the children Enter created.
  for (int id = 0; id < kOptionsChildCount; ++id) count += options.child(id) != nullptr;
  EXPECT_EQ(count, 25);
  EXPECT_EQ(options.child(18), nullptr);
  EXPECT_EQ(options.child(19), nullptr);
  // Player 1's name edit: players panel (50,120), +100, +40+43.
  EXPECT_EQ(options.child(3)->rectangle, (Rect{150, 203, 370, 223}));
  EXPECT_EQ(options.child(OptDisplayMode)->rectangle, (Rect{320, 440, 500, 940}));
  EXPECT_EQ(edit(3)->getText(), "Elsk");
  EXPECT_EQ(combo(11)->getSelection(), 4);
  EXPECT_EQ(ui::comboCount(combo(2)->window), 8);  // five controllers, three computer levels
  EXPECT_EQ(edit(OptRounds)->getText(), "7");
  EXPECT_EQ(edit(OptMusicFolder)->getText(), "music/");
  const ui::ScrollInfo speed = ui::scrollGet(bar(OptSpeed)->window);
  EXPECT_EQ(speed.min, 5);
  EXPECT_EQ(speed.max, 20);
  EXPECT_EQ(speed.page, 2);
  // The standard list starts at 640 x 480 16 and 32: both skipped.
  ASSERT_EQ(ui::comboCount(combo(OptDisplayMode)->window), int(display.modes.size()) - 2);
  // The combo's index is offset by the two skipped leading modes, hence sel + 2 when looking the
  // mode up in display.modes.
  const int sel = combo(OptDisplayMode)->getSelection();
  EXPECT_EQ(display.modes[std::size_t(sel + 2)], (DisplayMode{1280, 720, 32}));
}

TEST_F(OptionsTest, LeaveReadsBackNamesControllersModeRoundsAndFolder) {
  // menuDepth is set here so the check after Leave shows that choosing a game mode leaves it
  // alone.
  settings.menuDepth = 16;
  enter(options);
  edit(0)->setText("Uusi nimi \xE4");
  combo(2)->setSelection(3);
  combo(OptDisplayMode)->setSelection(0);  // 800 x 600 16
  // An empty rounds field is read back through the same rule as roundsFromText, giving 1.
  edit(OptRounds)->setText("");
  // 254 characters with no trailing '/' come back as 253, as in storedMusicFolder.
  edit(OptMusicFolder)->setText(std::string(254, 'm'));
  bool speedApplied = false;
  // Leave calls this hook, so the test can see the speed being applied without a game running.
  options.setPlayersSpeed = [&] { speedApplied = true; };
  options.Leave();
  currentControl = nullptr;
  EXPECT_EQ(settings.playerSetups[0].name, "Uusi nimi \xE4");
  EXPECT_EQ(settings.playerSetups[0].controller, 3);
  EXPECT_EQ(settings.gameWidth, 800);
  EXPECT_EQ(settings.gameHeight, 600);
  EXPECT_EQ(settings.gameDepth, 16);
  EXPECT_EQ(settings.menuDepth, 16);
  EXPECT_EQ(settings.roundsToWin, 1);
  EXPECT_EQ(settings.musicFolder.size(), 253u);
  EXPECT_TRUE(speedApplied);
  EXPECT_EQ(options.child(0), nullptr);  // the children went with the screen
}

// The computer's levels follow the five controllers in the same list: the
// settings' level shows as the selection, and choosing an entry stores the
// level in the reserved field while the person's controller is kept.
TEST_F(OptionsTest, ComputerLevelsAreChosenInTheControllerList) {
  // reserved is cleared first so it holds only the level set below.
  settings.reserved = 0;
  settings.playerSetups[0].controller = 2;
  settings.playerSetups[1].controller = 1;
  settings.setComputerLevel(1, kComputerHard);
  enter(options);
  // Entries 0 to 4 are the controllers and 5, 6 and 7 are easy, normal and hard. Player 2, at
  // hard, therefore shows 7.
  EXPECT_EQ(combo(2)->getSelection(), 2);
  EXPECT_EQ(combo(5)->getSelection(), 7);
  combo(2)->setSelection(6);  // player 1: computer, normal
  combo(5)->setSelection(0);  // player 2: a person on key set 1
  combo(8)->setSelection(5);  // player 3: computer, easy
  options.Leave();
  currentControl = nullptr;
  EXPECT_EQ(settings.computerLevelOf(0), kComputerNormal);
  // A computer level is stored beside the person's controller, so player 1 keeps controller 2.
  EXPECT_EQ(settings.playerSetups[0].controller, 2);
  EXPECT_EQ(settings.computerLevelOf(1), kComputerNone);
  // Choosing a controller stores it and clears that player's computer level.
  EXPECT_EQ(settings.playerSetups[1].controller, 0);
  EXPECT_EQ(settings.computerLevelOf(2), kComputerEasy);
  // Player 4's list was not touched, so no level is stored for that player.
  EXPECT_EQ(settings.computerLevelOf(3), kComputerNone);
}

TEST_F(OptionsTest, TypedNamesStopAt254Characters) {
  enter(options);
  // Id 6 is player 2's name edit (3 * 2). The click gives it focus so the typed text reaches it.
  centreClick(options.child(6)->rectangle);
  ASSERT_EQ(ui::focus(), options.child(6)->window);
  // The 220-pixel field refuses what does not fit, so the name stays short.
  ui::test::typeText(std::string(300, 'i'));
  options.Leave();
  currentControl = nullptr;
  EXPECT_GT(settings.playerSetups[2].name.size(), 0u);
  EXPECT_LE(settings.playerSetups[2].name.size(), kMaxTextLength);
}

TEST_F(OptionsTest, ScrollBarsActAtOnceWithinTheirRanges) {
  settings.effectsVolume = 19;
  settings.musicVolume = 0;
  settings.vehicleSpeed = 18;
  enter(options);
  // Clicking the right arrow moves a bar one step; the change must show in the settings at once,
  // with no Leave.
  auto rightArrow = [&](int id) {
    const auto parts = ui::scrollParts(bar(id)->window);
    centreClick(parts.rightArrow);
  };
  rightArrow(OptEffectsVolume);
  EXPECT_EQ(settings.effectsVolume, 20);
  rightArrow(OptEffectsVolume);
  EXPECT_EQ(settings.effectsVolume, 20);  // 0..23 with a page of 4 ends at 20
  rightArrow(OptMusicVolume);
  EXPECT_EQ(settings.musicVolume, 1);
  rightArrow(OptSpeed);
  rightArrow(OptSpeed);
  EXPECT_EQ(settings.vehicleSpeed, 19);  // 5..20 with a page of 2 ends at 19
  const auto parts = ui::scrollParts(bar(OptSpeed)->window);
  // This rectangle is the trough between the left arrow and the thumb. A click there moves a page:
  // 19 - 2 = 17.
  centreClick({parts.leftArrow.right, parts.leftArrow.top, parts.thumb.left, parts.thumb.bottom});
  EXPECT_EQ(settings.vehicleSpeed, 17);  // a page to the left
}

TEST_F(OptionsTest, ColourRequestsAnswerRedForControllersOrangeOtherwiseOnLeatherAndParchmentOnLeatherLists) {
  enter(options);
  ui::ColorRequest r;
  // Combo 5 is a controller list, so its edit-colour request is answered red on the dark
  // background. A result other than -1 means the message was handled.
  r.control = combo(5)->window;
  EXPECT_NE(options.HandleMessage(ui::mainWindow(), ui::WM_CTLCOLOREDIT, 0, reinterpret_cast<ui::LParam>(&r)),
            -1);
  EXPECT_EQ((std::array<int, 6>{r.text.r, r.text.g, r.text.b, r.back.r, r.back.g, r.back.b}),
            (std::array<int, 6>{255, 80, 80, 30, 16, 6}));
  r = {};
  r.control = combo(OptDisplayMode)->window;
  options.HandleMessage(ui::mainWindow(), ui::WM_CTLCOLOREDIT, 0, reinterpret_cast<ui::LParam>(&r));
  EXPECT_EQ((std::array<int, 3>{r.text.r, r.text.g, r.text.b}), (std::array<int, 3>{255, 150, 20}));
  r = {};
  r.control = combo(OptDisplayMode)->window;
  // The preset text colour shows that the list-box answer overwrites it with parchment on leather.
  r.text = {1, 2, 3};
  options.HandleMessage(ui::mainWindow(), ui::WM_CTLCOLORLISTBOX, 0, reinterpret_cast<ui::LParam>(&r));
  EXPECT_EQ((std::array<int, 6>{r.text.r, r.text.g, r.text.b, r.back.r, r.back.g, r.back.b}),
            (std::array<int, 6>{240, 218, 176, 70, 42, 22}));
}

TEST_F(OptionsTest, OpeningAListMakesBothPagesAlike) {
  enter(options);
  // The back page is painted green first, so any pixel the opened list drew to only one page would
  // differ between the two.
  fill(display.back, nullptr, makeColor(0, 255, 0));
  const Rect field = ui::windowRect(combo(2)->window);
  click(field.left + 5, field.top + 5);
  ASSERT_TRUE(ui::comboIsOpen(combo(2)->window));
  // The pages are sampled on a 41 x 37 pixel grid rather than at every pixel.
  for (int y = 0; y < 768; y += 37)
    for (int x = 0; x < 1024; x += 41) ASSERT_EQ(display.back->pixel(x, y), display.primary->pixel(x, y));
}

TEST_F(OptionsTest, EscLeavesOnlyAfter500ms) {
  enter(options);
  // Esc is held down across both frames. The first frame, before 500 ms have passed, must leave
  // the options screen current.
  ui::test::key(kKeyEsc, true);
  options.Frame();
  drain();
  EXPECT_EQ(currentControl, &options);
  // After 501 ms the same held key leaves to the main menu on the next frame.
  clock.advance(501);
  options.Frame();
  drain();
  ui::test::key(kKeyEsc, false);
  EXPECT_EQ(currentControl, &menu);
}

TEST_F(OptionsTest, KeyButtonLeadsToTheKeyScreenAndBack) {
  enter(options);
  centreClick(options.child(OptKeys)->rectangle);
  EXPECT_EQ(currentControl, &keys);
  keys.Frame();
  // Child 0 of the key screen leads back to the options screen.
  centreClick(keys.child(0)->rectangle);
  EXPECT_EQ(currentControl, &options);
}

}  // namespace

namespace {
using namespace optfix;

TEST_F(ScreensTest, ControllerChosenInTheOpenListWithTheMouse) {
  enter(options);
  auto* combo = dynamic_cast<OCombo*>(options.child(5));
  ASSERT_NE(combo, nullptr);
  const Rect field = ui::windowRect(combo->window);
  click(field.left + 5, field.top + 5);
  ui::test::paintControls();
  const Rect list = ui::comboListRect(combo->window);
  ASSERT_GT(list.height(), 0);
  // The list's height less its 2-pixel border, divided by the 8 entries, gives one entry's height.
  // For example, a 130-pixel list gives 16.
  const int item = (list.height() - 2) / 8;  // every entry shows
  // This aims at the middle of the fourth entry, index 3: with 16-pixel entries that is list.top +
  // 1 + 48 + 8.
  click(field.left + 5, list.top + 1 + 3 * item + item / 2);
  ui::test::paintControls();
  EXPECT_EQ(combo->getSelection(), 3);
  options.Frame();
  options.Leave();
  currentControl = nullptr;
  // Combo 5 is player 2's list, stored in playerSetups[1] when the screen is left.
  EXPECT_EQ(settings.playerSetups[1].controller, 3);
}
}  // namespace
