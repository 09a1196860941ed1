// The options screen: its controls, what each one changes in the settings and
// when the change is kept.
#include "screens/options.h"

#include <host/ui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/settings.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/typeface.h"
#include "screens/controls.h"
#include "screens/syscontrols.h"

namespace bv {

namespace ui = host::ui;

namespace {

// The order of kPanels and of the panels array; the enumerators index both.
enum Panel { PanelPlayers, PanelSound, PanelDisplay, PanelRules };

// Panels for a 1024-wide screen: left, top, width, height, and their label
// pictures in the menu bitmap.
struct PanelSpec {
  // In units of the 1024-wide layout; Enter turns them into screen rectangles with layoutPlaced,
  // and every control is placed from those.
  int left, top, width, height;
  Rect label;
};
// Players at the top left, sound at the top right, display at the bottom left, rules at the bottom
// right.
constexpr PanelSpec kPanels[4] = {
    {50, 120, 490, 230, {343, 130, 438, 162}},
    {594, 120, 380, 230, {438, 130, 513, 162}},
    {50, 400, 490, 220, {513, 132, 610, 162}},
    {594, 400, 380, 220, {681, 234, 752, 265}},
};

// Label pictures beside the controls: panel, x and y offsets, picture.
struct LabelSpec {
  // dx and dy are scaled offsets from the panel's top left. dy is the label's top at layout size;
  // Redraw centres a rescaled label on the middle derived from it.
  Panel panel;
  int dx, dy;
  Rect picture;
};
// The sound labels are 30 units apart from 40 and line up with the two check boxes (40, 70) and
// the two volume bars (104, 134). The rules labels at 39 and 71 sit beside the rounds field (40)
// and the speed bar (74).
constexpr LabelSpec kLabels[] = {
    {PanelSound, 40, 40, {132, 292, 244, 312}},    {PanelSound, 40, 70, {244, 292, 357, 312}},
    {PanelSound, 40, 100, {0, 292, 132, 312}},     {PanelSound, 40, 130, {0, 246, 113, 269}},
    {PanelSound, 40, 160, {0, 269, 141, 292}},     {PanelDisplay, 75, 40, {168, 200, 294, 223}},
    {PanelDisplay, 75, 70, {113, 223, 213, 246}},  {PanelDisplay, 75, 100, {113, 246, 312, 269}},
    {PanelDisplay, 75, 130, {141, 269, 360, 292}}, {PanelRules, 40, 39, {0, 488, 156, 511}},
    {PanelRules, 40, 71, {420, 340, 526, 361}},
};

// 157 x 50, matching the scale(157) by scale(50) title rectangle in Redraw.
constexpr Rect kTitle{610, 130, 767, 180};
// The smallest scale of the label pictures (a 640 x 480 page lays out at 0.625).
constexpr double kLabelLeastScale = 0.8;
// The fields are dark leather wells with amber type; an open list is a
// lighter leather with parchment type.
constexpr TextColor kFieldBack{30, 16, 6}, kListBack{70, 42, 22}, kListText{240, 218, 176};
// 45 x 20 pictures for the player and music check boxes; the view options use the 20 x 20 pair
// below.
constexpr Rect kPlayerBoxOff{44, 180, 89, 200}, kPlayerBoxOn{89, 180, 134, 200};
constexpr Rect kViewBoxOff{134, 180, 154, 200}, kViewBoxOn{154, 180, 174, 200};
constexpr Rect kBackNormal{0, 0, 153, 52}, kBackPressed{153, 0, 306, 52};
constexpr Rect kKeysNormal{306, 0, 459, 52}, kKeysPressed{459, 0, 612, 52};
// The controller list: the five controllers of a person (named as the key
// screen's headings and the help page name them), then the computer at its
// three levels (entry kFirstComputerEntry + level - 1).
constexpr const char* kControllerEntries[] = {kControllerNames[0], kControllerNames[1], kControllerNames[2],
                                              kControllerNames[3], kControllerNames[4], "CPU easy",
                                              "CPU normal",        "CPU hard"};
// Leave inverts this: entry kFirstComputerEntry + k becomes computer level kComputerEasy + k.
constexpr int kFirstComputerEntry = kMaxController + 1;

// left and top are already screen pixels; only the width and height are scaled from layout units.
Rect sized(int left, int top, int width, int height) {
  return {left, top, left + scale(width), top + scale(height)};
}

// Heights of the one-line fields: room for the player names' label type and
// for the lists' small print.
int nameFieldHeight() {
  return interfaceFieldHeight(TypeSize::Label, 20);
}
int listFieldHeight() {
  return interfaceFieldHeight(TypeSize::Small, 20);
}

bool isControllerCombo(int id) {
  // The controller combos of players 0 to 3 (id 3p + 2); the player ids follow that pattern of
  // three per player.
  return id == 2 || id == 5 || id == 8 || id == 11;
}

}  // namespace

// Only a leading run of modes below 800 x 600 is skipped. For example, modes 640x480, 800x600,
// 1024x768 give skipped 1 and two listed entries, and if every mode is too small the list is empty
// and skipped equals the mode count.
std::vector<DisplayMode> listedModes(const std::vector<DisplayMode>& modes, int& skipped) {
  skipped = 0;
  while (skipped < int(modes.size()) && !(modes[skipped].width >= 800 && modes[skipped].height >= 600))
    ++skipped;
  return {modes.begin() + skipped, modes.end()};
}

// For example "1024 x 768 , 32 bit".
std::string modeText(const DisplayMode& m) {
  return std::to_string(m.width) + " x " + std::to_string(m.height) + " , " + std::to_string(m.depth) +
         " bit";
}

// -1 only for an empty list; otherwise the result is always a valid index.
int modeSelection(const std::vector<DisplayMode>& listed, const DisplayMode& game) {
  if (listed.empty()) return -1;
  for (int i = 0; i < int(listed.size()); ++i)
    if (listed[i] == game) return i;
  // Not listed (a mode of another machine, or one below the smallest the
  // game supports): the nearest smaller entry, else the first, so that
  // leaving the screen always stores a listed mode.
  int best = -1;
  // The last entry that compares <= game wins, so on a list in ascending order it is the largest
  // mode not above the game's.
  for (int i = 0; i < int(listed.size()); ++i)
    if (listed[i] <= game) best = i;
  return best >= 0 ? best : 0;
}

// Reads only the leading digits and clamps at INT32_MAX, with 1 as the least. "12x" gives 12,
// while "", "abc" and "0" all give 1.
std::int32_t roundsFromText(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return static_cast<std::int32_t>(std::max<std::int64_t>(value, 1));
}

// Keeps at most kMaxTextLength characters. A text cut at that length keeps the full length only if
// it ends in '/' or '\', and otherwise loses one more character.
std::string storedMusicFolder(std::string_view text) {
  std::string folder(text.substr(0, kMaxTextLength));
  const bool hasSeparator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  if (!folder.empty() && !hasSeparator && folder.size() >= kMaxTextLength) folder.resize(kMaxTextLength - 1);
  return folder;
}

OptionsControl::OptionsControl() : BaseControl(kOptionsChildCount) {}

void OptionsControl::Enter() {
  BaseControl::Enter();
  musicKeyEnabled = 0;  // F5 is handled here, with the folder being typed
  // The bevel colours and the background tile are set on each entry, and Leave does not restore
  // them.
  uiColorLight = makeColor(170, 95, 30);
  uiColorDark = makeColor(81, 15, 0);
  backgroundTile = {0, 600, 756, 1112};
  for (int i = 0; i < 4; ++i) {
    const PanelSpec& p = kPanels[i];
    // Computed before createControls, which places every control from these rectangles.
    panels[i] = layoutPlaced(p.left, p.top, p.width, p.height);
  }
  nameFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Label));
  listFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Small));
  // The fonts must exist first: the name fields and lists take raw pointers to them through
  // setFont.
  createControls();
  needsRedraw = 1;
}

void OptionsControl::createControls() {
  const ui::Hwnd parent = ui::mainWindow();
  Surface* menu = display.menuBitmap.get();
  const Rect& pl = panels[PanelPlayers];
  const Rect& so = panels[PanelSound];
  const Rect& di = panels[PanelDisplay];
  const Rect& ru = panels[PanelRules];

  for (int p = 0; p < kPlayerCount; ++p) {
    // Player rows are 43 layout units apart starting 40 below the panel's top, and the row's check
    // box, name field and combo share this top. The ids per player p are 3p for the name, 3p + 1
    // for the active box and 3p + 2 for the controller.
    const int top = pl.top + scale(40 + 43 * p);
    const Rect nr{pl.left + scale(100), top, pl.left + scale(100) + scale(220), top + nameFieldHeight()};
    auto name = std::make_unique<OEdit>(nr.left, nr.top, nr.right, nr.bottom, 3 * p, parent, false, 0u);
    name->setFont(nameFont.get());
    name->setText(std::string_view(settings.playerSetups[p].name).substr(0, kMaxTextLength));
    setChild(3 * p, std::move(name));

    // Tall enough to show every entry of the list without scrolling.
    const Rect cr = sized(pl.left + scale(335), top, 115, 190);
    auto combo =
        std::make_unique<OCombo>(cr.left, cr.top, cr.right, cr.bottom, 3 * p + 2, parent, listFieldHeight());
    combo->setFont(listFont.get());
    for (const char* n : kControllerEntries) combo->addString(n);
    const std::int32_t level = settings.computerLevelOf(p);
    // A computer player selects its level's entry: level 2 gives kFirstComputerEntry + 1. A person
    // selects the entry numbered by their controller.
    combo->setSelection(level != kComputerNone ? kFirstComputerEntry + level - 1 : settings.controllerOf(p));
    setChild(3 * p + 2, std::move(combo));
  }

  // Kept, so that Leave can map the list's selection back to a mode.
  modeEntries = listedModes(display.modes, skippedModes);
  {
    // 180 wide, ending 40 units from the display panel's right edge; the 500 is room for the open
    // list.
    const Rect r = sized(di.right - scale(40) - scale(180), di.top + scale(40), 180, 500);
    auto combo =
        std::make_unique<OCombo>(r.left, r.top, r.right, r.bottom, OptDisplayMode, parent, listFieldHeight());
    combo->setFont(listFont.get());
    for (const DisplayMode& m : modeEntries) combo->addString(modeText(m));
    combo->setSelection(
        modeSelection(modeEntries, {settings.gameWidth, settings.gameHeight, settings.gameDepth}));
    setChild(OptDisplayMode, std::move(combo));
  }

  auto checkBox = [&](int id, const Rect& r, const Rect& off, const Rect& on, std::uint8_t* byte,
                      bool tiled) {
    // Each box gets the address of its settings byte. Only the tiled ones (the view options) get
    // the background tile and the flashbulb sound on both states.
    auto box = std::make_unique<OCheckBox>(r.left, r.top, r.right, r.bottom, id, parent, off, on, menu, byte,
                                           tiled ? &backgroundTile : nullptr);
    if (tiled) box->soundOn = box->soundOff = SfxFlashbulb;
    setChild(id, std::move(box));
  };
  for (int p = 0; p < kPlayerCount; ++p)
    checkBox(3 * p + 1, sized(pl.left + scale(40), pl.top + scale(40 + 43 * p), 45, 20), kPlayerBoxOff,
             kPlayerBoxOn, &settings.playerSetups[p].active, false);
  checkBox(OptMusicInGame, sized(so.right - scale(40) - scale(45), so.top + scale(40), 45, 20), kPlayerBoxOff,
           kPlayerBoxOn, &settings.musicInGame, false);
  checkBox(OptMusicInMenus, sized(so.right - scale(40) - scale(45), so.top + scale(70), 45, 20),
           kPlayerBoxOff, kPlayerBoxOn, &settings.musicInMenus, false);

  auto scrollBar = [&](int id, const Rect& r, int minimum, int maximum, int pos, int page) {
    auto b = std::make_unique<OScrollBar>(r.left, r.top, r.right, r.bottom, id, parent);
    b->setup(minimum, maximum, pos, page);
    setChild(id, std::move(b));
  };
  // Both volume bars range from 0 to 23 with a page of 4 and start at the checked setting.
  scrollBar(OptMusicVolume, sized(so.right - scale(40) - scale(100), so.top + scale(104), 100, 16), 0, 23,
            settings.musicVolumeChecked(), 4);
  scrollBar(OptEffectsVolume, sized(so.right - scale(40) - scale(100), so.top + scale(134), 100, 16), 0, 23,
            settings.effectsVolumeChecked(), 4);
  {
    // Spans the sound panel less 40 units on each side, 190 units down, one small-type line tall.
    const Rect r{so.left + scale(40), so.top + scale(190), so.right - scale(40),
                 so.top + scale(190) + interfaceFieldHeight(TypeSize::Small, 12)};
    auto folder = std::make_unique<OEdit>(r.left, r.top, r.right, r.bottom, OptMusicFolder, parent, true, 0u);
    folder->setFont(listFont.get());
    folder->setText(settings.musicFolder);
    setChild(OptMusicFolder, std::move(folder));
  }
  // View option boxes are 30 units apart from row 70 of the display panel.
  for (int i = 0; i < kViewOptionCount; ++i)
    checkBox(OptView1 + i, sized(di.left + scale(40), di.top + scale(70 + 30 * i), 20, 20), kViewBoxOff,
             kViewBoxOn, &settings.viewOptions[i], true);
  {
    const int left = ru.right - scale(40) - scale(40), top = ru.top + scale(40);
    const Rect r{left, top, left + scale(40), top + nameFieldHeight()};
    // A 40-unit numeric field, centred, ending 40 units from the rules panel's right edge.
    auto rounds = std::make_unique<OEdit>(r.left, r.top, r.right, r.bottom, OptRounds, parent, false,
                                          ui::kEditNumber | ui::kEditCenter);
    rounds->setFont(nameFont.get());
    rounds->setText(std::to_string(settings.roundsToWin));
    setChild(OptRounds, std::move(rounds));
  }
  // Speed runs from 5 to 20 with a page of 2.
  scrollBar(OptSpeed, sized(ru.right - scale(40) - scale(100), ru.top + scale(74), 100, 16), 5, 20,
            settings.vehicleSpeedChecked(), 2);

  auto button = [&](int id, int x, int y, const Rect& normal, const Rect& pressed) {
    const Rect r = layoutPlaced(x, y, 153, 52);
    auto b =
        std::make_unique<OButton>(r.left, r.top, r.right, r.bottom, id, parent, normal, pressed, menu, true);
    b->backgroundSurface = menu;
    b->backgroundTile = backgroundTile;
    setChild(id, std::move(b));
  };
  // The same two places that the map preview uses for its Back and Start buttons.
  button(OptBack, 559, 696, kBackNormal, kBackPressed);
  button(OptKeys, 312, 696, kKeysNormal, kKeysPressed);
}

void OptionsControl::Leave() {
  for (int p = 0; p < kPlayerCount; ++p) {
    // Leave copies only the name fields, combos, folder and rounds field into the settings; the
    // check boxes and scroll bars are bound to the settings or written in HandleMessage.
    if (auto* name = dynamic_cast<OEdit*>(child(3 * p))) settings.playerSetups[p].name = name->getText();
    // A combo without a selection keeps the controller the player had; a
    // computer entry keeps it too (it applies again once a person plays).
    if (auto* combo = dynamic_cast<OCombo*>(child(3 * p + 2)); combo && combo->getSelection() >= 0) {
      const int sel = combo->getSelection();
      if (sel >= kFirstComputerEntry) {
        // For example, sel = kFirstComputerEntry + 2 stores kComputerEasy + 2.
        settings.setComputerLevel(p, kComputerEasy + (sel - kFirstComputerEntry));
      } else {
        settings.setComputerLevel(p, kComputerNone);
        // A person entry clears any computer level and stores the entry as the controller number.
        settings.playerSetups[p].controller = sel;
      }
    }
  }
  if (auto* folder = dynamic_cast<OEdit*>(child(OptMusicFolder))) {
    settings.musicFolder = storedMusicFolder(folder->getText());
    rescanMusicFolder();
  }
  if (auto* modes = dynamic_cast<OCombo*>(child(OptDisplayMode))) {
    const int sel = modes->getSelection();
    // With no valid selection the stored mode is left as it was. The menu depth always follows the
    // game depth.
    if (sel >= 0 && sel < int(modeEntries.size())) {
      const DisplayMode& m = modeEntries[std::size_t(sel)];
      settings.gameWidth = m.width;
      settings.gameHeight = m.height;
      settings.gameDepth = m.depth;
      settings.menuDepth = m.depth;
    }
  }
  if (auto* rounds = dynamic_cast<OEdit*>(child(OptRounds)))
    settings.roundsToWin = roundsFromText(rounds->getText());
  // An optional hook, run after all settings are written.
  if (setPlayersSpeed) setPlayersSpeed();
  BaseControl::Leave();
  // The fonts are released only after the base Leave, as the controls were given raw pointers to
  // them.
  nameFont.reset();
  listFont.reset();
}

void OptionsControl::Frame() {
  BaseControl::Frame();
  // F5 does what the menu-music box does: it stores the typed folder, rescans it, and starts a
  // track if menu music is on.
  if (takeKeyAction(keyDown(kKeyF5))) {
    if (auto* folder = dynamic_cast<OEdit*>(child(OptMusicFolder)))
      settings.musicFolder = storedMusicFolder(folder->getText());
    rescanMusicFolder();
    if (settings.musicInMenus) playNextTrack(nullptr);
  }
  // Esc posts the Back command, as the Back button does.
  if (keyReady && keyDown(kKeyEsc)) goBack();
  // Return in a text field passes the focus on to the next control (the
  // focus handling of the key message), which also ends the typing.
}

std::vector<FocusItem> OptionsControl::focusItems() const {
  // Within each player row the order is the active box, then the name field, then the controller.
  // The sound, display and rules controls follow, then Keys and Back.
  static constexpr int kOrder[] = {1,
                                   0,
                                   2,
                                   4,
                                   3,
                                   5,
                                   7,
                                   6,
                                   8,
                                   10,
                                   9,
                                   11,
                                   OptMusicInGame,
                                   OptMusicInMenus,
                                   OptMusicVolume,
                                   OptEffectsVolume,
                                   OptMusicFolder,
                                   OptDisplayMode,
                                   OptView1,
                                   OptView1 + 1,
                                   OptView1 + 2,
                                   OptRounds,
                                   OptSpeed,
                                   OptKeys,
                                   OptBack};
  std::vector<FocusItem> items;
  for (int id : kOrder)
    if (const OComCtrl* c = child(id)) {
      Rect r = c->rectangle;
      // A drop-down list's rectangle holds the room of its open list.
      if (isControllerCombo(id) || id == OptDisplayMode)
        r.bottom = std::min(r.bottom, r.top + listFieldHeight());
      items.push_back({id, r});
    }
  return items;
}

void OptionsControl::goBack() {
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(OptBack, 0), 0);
}

void OptionsControl::Redraw() {
  Surface* back = display.back;
  Surface* menu = display.menuBitmap.get();
  tile(backgroundTile, menu, back, nullptr, false);
  // Centred on layout column 512: 157 units wide, starting 78 to the left of the centre.
  const Rect title{layoutX(512) - scale(78), layoutY(15), layoutX(512) - scale(78) + scale(157),
                   layoutY(15) + scale(50)};
  blt(&title, menu, back, &kTitle, host::video::kBltSrcColorKey | host::video::kBltWait);
  // The group frames need the back page locked, while the blits before and after are done with it
  // unlocked.
  if (lock(back) == host::kOk) {
    for (int i = 0; i < 4; ++i)
      groupFrame(panels[i], menu, &kPanels[i].label, backgroundTile, 2, uiColorDark, uiColorLight, 40);
    unlock();
  }
  // The labels scale with the layout but not below kLabelLeastScale, so that
  // their words stay readable on a small page; a label drawn larger than its
  // layout size keeps its left edge and its vertical middle.
  const double labelScale = std::max(display.layoutScale, kLabelLeastScale);
  for (const LabelSpec& l : kLabels) {
    const Rect& p = panels[l.panel];
    // The middle comes from the layout-scaled height, so a label drawn larger than its layout size
    // grows equally above and below that line.
    const int left = p.left + scale(l.dx), middle = p.top + scale(l.dy) + scale(l.picture.height()) / 2;
    const int w = static_cast<int>(std::lround(l.picture.width() * labelScale));
    const int h = static_cast<int>(std::lround(l.picture.height() * labelScale));
    const Rect r{left, middle - h / 2, left + w, middle - h / 2 + h};
    blt(&r, menu, back, &l.picture, host::video::kBltSrcColorKey | host::video::kBltWait);
  }
  if (lock(back) != host::kOk) return;
  bevel({3, 3, display.screenWidth - 3, display.screenHeight - 3}, true, 3, uiColorDark, uiColorLight, 40);
  for (int y : {80, 668}) bevel(layoutRect(50, y, 974, y), false, 2, uiColorDark, uiColorLight, 40);
  // A combo's closed field: its rectangle cut to one list line.
  auto fieldOf = [&](int id) {
    Rect r = child(id)->rectangle;
    r.bottom = std::min(r.bottom, r.top + listFieldHeight());
    return r;
  };
  for (int p = 0; p < kPlayerCount; ++p) {
    if (child(3 * p)) bevel(child(3 * p)->rectangle, false, 3, uiColorDark, uiColorLight, 40);
    if (child(3 * p + 2)) bevel(fieldOf(3 * p + 2), false, 3, uiColorDark, uiColorLight, 40);
    if (child(3 * p + 1)) bevel(child(3 * p + 1)->rectangle, true, 3, uiColorDark, uiColorLight, 40);
  }
  for (int id : {OptMusicInGame, OptMusicInMenus})
    if (child(id)) bevel(child(id)->rectangle, true, 3, uiColorDark, uiColorLight, 40);
  // Ids 14 to 23 get the same bevel as the name fields; an id without a child is skipped.
  for (int id = 14; id <= 23; ++id)
    if (child(id)) bevel(child(id)->rectangle, false, 3, uiColorDark, uiColorLight, 40);
  if (child(OptDisplayMode)) bevel(fieldOf(OptDisplayMode), false, 3, uiColorDark, uiColorLight, 40);
  unlock();
}

ui::LResult OptionsControl::HandleMessage(ui::Hwnd window, std::uint32_t message, ui::WParam w,
                                          ui::LParam l) {
  const ui::LResult result = BaseControl::HandleMessage(window, message, w, l);
  switch (message) {
    case ui::WM_COMMAND: {
      const int id = int(ui::loWord(w));
      const std::uint32_t code = ui::hiWord(w);
      if ((isControllerCombo(id) || id == OptDisplayMode) &&
          (code == ui::kNotifyDropDown || code == ui::kNotifyCloseUp)) {
        // Both pages show the same picture while the list is open.
        if (display.primary && display.back) bltFast(0, 0, display.primary, display.back, nullptr, 0);
        // Returns before the click handling below.
        return result;
      }
      // Only clicks on this screen's own children are handled; a command for an id of another
      // screen, posted before a switch, is ignored.
      if (code != ui::kNotifyClicked || !child(id)) return result;
      if (id == OptMusicInMenus) {
        // Runs after the base handler; the folder typed so far is stored and rescanned before the
        // music starts or fades.
        if (auto* folder = dynamic_cast<OEdit*>(child(OptMusicFolder)))
          settings.musicFolder = storedMusicFolder(folder->getText());
        rescanMusicFolder();
        if (settings.musicInMenus)
          playNextTrack(nullptr);
        else
          fadeOutMusic();
      } else if (id == OptBack) {
        if (BaseControl* menu = screen(ScreenId::Menu)) switchTo(menu);
      } else if (id == OptKeys) {
        if (BaseControl* keys = screen(ScreenId::KeySet)) switchTo(keys);
      }
      return result;
    }
    case ui::WM_HSCROLL: {
      // The message's lParam names the scroll bar's window, which is matched against each child's
      // window.
      const auto bar = reinterpret_cast<ui::Hwnd>(l);
      const std::int32_t pos = ui::scrollGet(bar).pos;
      const bool end = ui::loWord(w) == ui::SB_ENDSCROLL;
      auto is = [&](int id) { return child(id) && child(id)->window == bar; };
      if (is(OptEffectsVolume)) {
        // A volume is applied only when the position changes. The sample sound plays only when the
        // drag ends.
        if (pos != settings.effectsVolume) {
          settings.effectsVolume = pos;
          setEffectsVolume(effectsLevelFromSetting(pos));
        }
        if (end) playEffect(SfxSetSFXVolume, 0);
      } else if (is(OptMusicVolume)) {
        if (pos != settings.musicVolume) {
          settings.musicVolume = pos;
          // 0.05 per step: position 20 gives 1.0 and 23 gives 1.15.
          setMusicVolume(float(pos) * 0.05f);
        }
      } else if (is(OptSpeed)) {
        // Speed is stored on every message, with a sound when the drag ends.
        settings.vehicleSpeed = pos;
        if (end) playEffect(SfxSpeed, 0);
      }
      return result;
    }
    case ui::WM_CTLCOLOREDIT: {
      auto* request = reinterpret_cast<ui::ColorRequest*>(l);
      if (!request) return result;
      const bool controller = request->control && isControllerCombo(int(ui::controlId(request->control)));
      // Controller combos get red text and the other fields amber, both on the dark well colour;
      // returning 1 reports the request as answered.
      request->text = controller ? TextColor{255, 80, 80} : TextColor{255, 150, 20};
      request->back = kFieldBack;
      return 1;
    }
    case ui::WM_CTLCOLORLISTBOX: {
      auto* request = reinterpret_cast<ui::ColorRequest*>(l);
      if (!request) return result;
      // Open lists use parchment text on the lighter leather, for every list on this screen.
      request->text = kListText;
      request->back = kListBack;
      return 1;
    }
    default:
      return result;
  }
}

}  // namespace bv
