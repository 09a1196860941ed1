// The main menu: its buttons on the ellipse, the resume countdown and the
// hand-over to the other screens.
#include "screens/menu.h"

#include <host/sys.h>
#include <host/ui.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/folders.h"
#include "core/settings.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/music.h"
#include "screens/controls.h"
#include "world/geometry.h"

namespace bv {

namespace ui = host::ui;

// Indexed by button id (createButton reads kMenuButtons[id]): normal and pressed 200x130 images on
// the game bitmap, then the button's slot on the ellipse. Without Play only slots 1..4 are used,
// and with a count of 4, slot 4 lands on the same angle as slot 0.
const MenuButtonImages kMenuButtons[5] = {
    {{0, 1440, 200, 1570}, {200, 1440, 400, 1570}, 1},    // New game
    {{400, 1440, 600, 1570}, {600, 1440, 800, 1570}, 3},  // Quit
    {{0, 1570, 200, 1700}, {200, 1570, 400, 1700}, 0},    // Play (continue)
    {{400, 1570, 600, 1700}, {600, 1570, 800, 1700}, 4},  // Options
    {{360, 2120, 560, 2250}, {560, 2120, 760, 2250}, 2},  // Help
};

namespace {

constexpr int kImageWidth = 200;
constexpr int kImageHeight = 130;
// Milliseconds between pressing Play during a game and the game resuming.
constexpr int kResumeDelayMs = 1000;
constexpr std::uint32_t kIdleChannelDelayMs = 1500;

}  // namespace

// Places slot centres on an ellipse around layout point (512, 384) with radii 332.5 and 250. Four
// buttons start at 0°, five at 90°. Count 4, slot 2: angle π, x = 512 - 332 = 180, y = 384. Count
// 5, slot 1: angle 162°, x = 512 - trunc(316.2) = 196, y = 384 - trunc(77.25) = 307. The button
// rectangle is centred on that point.
Rect menuButtonRect(const LayoutFrame& frame, int slot, int count) {
  const double offsetDegrees = count == 4 ? 0.0 : 90.0;
  const double angle = (static_cast<double>(slot) / count + offsetDegrees / 360.0) * 2.0 * kPi;
  const int cx = frame.x(512 - std::trunc(std::cos(angle) * -332.5));
  const int cy = frame.y(384 - std::trunc(std::sin(angle) * 250));
  Rect r;
  r.left = cx - frame.size(kImageWidth / 2.0);
  r.top = cy - frame.size(kImageHeight / 2.0);
  r.right = r.left + frame.size(kImageWidth);
  r.bottom = r.top + frame.size(kImageHeight);
  return r;
}

// Builds a 4:3 frame from the width alone; for example, 1024 gives a height of 768.
Rect menuButtonRect(int32_t screenWidth, int slot, int count) {
  return menuButtonRect(layoutFor(screenWidth, screenWidth / 4 * 3), slot, count);
}

// Five children, one per button id.
MenuControl::MenuControl() : BaseControl(5), openDocument(host::sys::openDocument) {
  std::string folder;
  // The data folder (installed or portable), or the executable's folder when
  // no folders were set up (tests).
  const std::string& data = folders().data;
  // When the folder cannot be converted, the help page falls back to the bare file name.
  if (!host::sys::utf8ToCp1252(data.empty() ? host::sys::executableFolder() : data, folder)) folder.clear();
  helpPage = folder.empty() ? std::string(kHelpFile) : folder + "/" + kHelpFile;
}

std::string helpFailureText(const std::string& page) {
  return "The help page could not be opened:\n" + page;
}

// A missing page or an opener that cannot start is reported at once; an
// opener that finds no application to show the page ends with a failure a
// moment later, which Frame reports.
void MenuControl::openHelp() {
  // The state is cleared before each attempt so that a failure left from an earlier opening is not
  // reported again.
  helpOpened = false;
  helpFailed_->store(false);
  if (host::sys::fileExists(helpPage)) {
    // The callback keeps only a weak reference, so a late callback after the flag is gone writes
    // nothing; it sets the flag only on failure.
    std::weak_ptr<std::atomic<bool>> failed = helpFailed_;
    helpOpened = openDocument(helpPage, [failed](bool succeeded) {
      if (auto flag = failed.lock(); flag && !succeeded) flag->store(true);
    });
  }
  if (!helpOpened) host::sys::messageBox(helpFailureText(helpPage), "Help", host::sys::BoxIcon::Stop);
}

// In-game buttons get no background tile because they stand over the game picture; Enter passes
// !game.
void MenuControl::createButton(int id, int count, bool withBackground) {
  const MenuButtonImages& images = kMenuButtons[id];
  const Rect r = menuButtonRect(display.layout, images.slot, count);
  auto button = std::make_unique<OButton>(r.left, r.top, r.right, r.bottom, id, ui::mainWindow(),
                                          images.normal, images.pressed, display.gameBitmap.get(), true);
  if (withBackground) {
    button->backgroundSurface = display.menuBitmap.get();
    button->backgroundTile = backgroundTile;
  }
  setChild(id, std::move(button));
}

void MenuControl::Enter() {
  BaseControl::Enter();
  // The depth is taken before the mode change so that the game is retiled only when the colour
  // depth really changed.
  const int32_t depthBefore = display.depth;
  const DisplayMode mode = settings.menuMode();
  const bool changed = applyDisplayMode(mode.width, mode.height, mode.depth);
  // The pages may be new after a mode change.
  display.controlSurface = display.back;
  if (changed && display.depth != depthBefore && gameInProgress() && link.retileGame) link.retileGame();
  if (changed && gameInProgress() && link.drawGamePicture) link.drawGamePicture();
  if (display.pageIndex == 0) flip();
  // Set again after the possible flip, so controls draw on whatever display.back names now.
  display.controlSurface = display.back;

  uiColorLight = makeColor(170, 95, 30);
  uiColorDark = makeColor(81, 15, 0);
  backgroundTile = {0, 600, 756, 1112};

  const bool game = gameInProgress();
  // Play (continue) exists only when there is something to continue; otherwise the four other
  // buttons fill slots 1..4.
  const int count = (game || matchUnderWay()) ? 5 : 4;
  if (count == 5) createButton(MenuPlay, count, !game);
  createButton(MenuNewGame, count, !game);
  createButton(MenuQuit, count, !game);
  createButton(MenuOptions, count, !game);
  createButton(MenuHelp, count, !game);
  helpOpened = false;
  needsRedraw = 1;
}

void MenuControl::Leave() {
  BaseControl::Leave();
}

void MenuControl::Redraw() {
  Surface* back = display.back;
  const bool game = gameInProgress();
  if (game) {
    if (link.drawGamePicture) link.drawGamePicture();
  } else {
    tile(backgroundTile, display.menuBitmap.get(), back, nullptr, false);
    if (lock(back) == host::kOk) {
      bevel({3, 3, display.screenWidth - 3, display.screenHeight - 3}, true, 3, uiColorDark, uiColorLight,
            40);
      unlock();
    }
  }
  const Rect emblem = layoutPlaced(332, 254, 360, 260);
  // The emblem stands in front of the page on a soft shadow.
  castShadow(back, {0, 0, display.screenWidth, display.screenHeight}, emblem, display.gameBitmap.get(),
             kMenuEmblem, std::max(3, scale(7)), std::max(3, scale(10)));
  blt(&emblem, display.gameBitmap.get(), back, &kMenuEmblem,
      host::video::kBltSrcColorKey | host::video::kBltWait);
  // During a game only the emblem is drawn over the game picture; the credits and the version line
  // are skipped.
  if (game) return;
  const Rect credits{layoutX(1014) - scale(308), layoutY(758) - scale(24), layoutX(1014), layoutY(758)};
  blt(&credits, display.menuBitmap.get(), back, &kMenuCredits,
      host::video::kBltSrcColorKey | host::video::kBltWait);
  if (settings.fontSmall) {
    const Rect versionRect{layoutX(15), layoutY(758) - scale(20), layoutX(15) + scale(200), layoutY(758)};
    drawShadowText("Version 1.0", versionRect, *settings.fontSmall, {255, 200, 80}, 1, 1,
                   host::text::kAlignLeft | host::text::kAlignVCenter | host::text::kSingleLine, back);
  }
}

void MenuControl::Frame() {
  BaseControl::Frame();
  // exchange both reads and clears the flag, so each failure of the opener is reported once.
  if (helpFailed_->exchange(false))
    host::sys::messageBox(helpFailureText(helpPage), "Help", host::sys::BoxIcon::Stop);
  const bool game = gameInProgress();
  // Esc counts only during a game; goBack posts Play, which starts the resume countdown.
  if (game && takeKeyAction(keyDown(kKeyEsc))) goBack();
  // Once the focus was placed, Return presses the focused button instead.
  if (focusedId < 0 && takeKeyAction(keyDown(kKeyEnter))) acceptDefault();
  // Music is settled only on the frame where the counter equals 3, so once per visit to the menu.
  if (framesSinceEnter == 3) {
    if (settings.musicInMenus && !isMusicOn()) playNextTrack(nullptr);
    if (!settings.musicInMenus && isMusicOn()) fadeOutMusic();
  }
  if (countdownRunning) {
    // Elapsed milliseconds are subtracted each frame; at about 16 ms per frame the 1000 ms run out
    // after roughly 63 frames. Leave runs before resumeGame.
    countdown -= static_cast<int>(currentTick - previousTick);
    if (countdown <= 0) {
      Leave();
      if (link.resumeGame) link.resumeGame();
      resumeLoopingEffects();
      return;
    }
  }
  if (framesSinceEnter >= 3 && currentTick - enterTick > kIdleChannelDelayMs) eraseIdleChannel();
}

std::vector<FocusItem> MenuControl::focusItems() const {
  std::vector<FocusItem> items;
  // The focus order puts Play first and Quit last, whatever the slots; buttons not created are
  // skipped.
  for (int id : {MenuPlay, MenuNewGame, MenuOptions, MenuHelp, MenuQuit})
    if (const OComCtrl* c = child(id)) items.push_back({id, c->rectangle});
  return items;
}

void MenuControl::acceptDefault() {
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND,
                  ui::makeWParam((gameInProgress() || matchUnderWay()) ? MenuPlay : MenuNewGame, 0), 0);
}

void MenuControl::goBack() {
  if (gameInProgress()) ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MenuPlay, 0), 0);
}

ui::LResult MenuControl::HandleMessage(ui::Hwnd window, uint32_t message, ui::WParam w, ui::LParam l) {
  const ui::LResult result = BaseControl::HandleMessage(window, message, w, l);
  // The base handler always runs first; only click notifications from the five button ids are
  // handled here.
  if (message != ui::WM_COMMAND || ui::hiWord(w) != ui::kNotifyClicked || ui::loWord(w) >= 5) return result;
  BaseControl* preGame = screen(ScreenId::PreGame);
  switch (ui::loWord(w)) {
    // Without a pre-game screen nothing happens. Otherwise a running game is ended before the new
    // match starts and the pre-game screen takes over.
    case MenuNewGame:
      if (!preGame) break;
      Leave();
      if (gameInProgress() && link.endGame) link.endGame();
      if (link.startNewMatch) link.startNewMatch();
      currentControl = preGame;
      preGame->Enter();
      break;
    case MenuQuit:
      if (gameInProgress() && link.endGame) link.endGame();
      stopMusic();
      stopAllEffects();
      Leave();
      // The current control is cleared before WM_CLOSE is posted, once music and effects have
      // stopped.
      currentControl = nullptr;
      ui::postMessage(ui::mainWindow(), ui::WM_CLOSE, 0, 0);
      break;
    case MenuPlay:
      // With a match under way but no game running, Play goes back to the pre-game screen; in a
      // game it starts the countdown and sets the music to the in-game setting.
      if (!gameInProgress()) {
        if (!preGame) break;  // no pre-game screen yet
        Leave();
        currentControl = preGame;
        preGame->Enter();
      } else {
        countdown = kResumeDelayMs;
        countdownRunning = 1;
        if (!settings.musicInGame && isMusicOn()) fadeOutMusic();
        if (settings.musicInGame && !isMusicOn()) playNextTrack(nullptr);
      }
      break;
    case MenuOptions:
      if (BaseControl* options = screen(ScreenId::Options)) {
        Leave();
        currentControl = options;
        options->Enter();
      }
      break;
    case MenuHelp:
      openHelp();
      break;
    default:
      break;
  }
  return result;
}

}  // namespace bv
