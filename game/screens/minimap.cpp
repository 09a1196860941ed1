// The map preview: choosing the round's map, loading it and drawing the
// whole map scaled down.
#include "screens/minimap.h"

#include <host/ui.h>

#include <algorithm>
#include <string>

#include "core/settings.h"
#include "objects/player.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/typeface.h"
#include "screens/controls.h"
#include "screens/game_control.h"
#include "screens/playlist.h"

namespace bv {

namespace ui = host::ui;

namespace {

// Picture rectangles of the Start button in the menu bitmap, normal and pressed; each is 153 x 52,
// the size that layoutPlaced gives the buttons in Enter.
constexpr Rect kStartNormal{153, 52, 306, 104}, kStartPressed{306, 52, 459, 104};
constexpr Rect kBackNormal{0, 315, 153, 367}, kBackPressed{153, 315, 306, 367};
constexpr int kTitleTextureX = 0, kTitleTextureY = 1142, kTitleTextureRows = 24;
// World units per map cell: markerPoint divides a world position by cols (or rows) times this to
// get its fraction across the picture.
constexpr std::int32_t kPreviewCellSize = 20;

}  // namespace

MiniMapControl::MiniMapControl() : BaseControl(kMiniMapChildCount) {}

MiniMapControl::~MiniMapControl() = default;

// Never null: without a linked game screen it falls back to the program's game screen, so the
// callers dereference it without a check.
GameControl* MiniMapControl::game() const {
  return link.game ? link.game : &gameControl();
}

// Whole seconds by integer division, clamped at zero: 90500 ms gives "time limit 90 s", and -300
// ms gives "time limit 0 s".
std::string MiniMapControl::infoLine(const std::string& author, std::int32_t timeLeftMs) {
  const std::int32_t seconds = std::max<std::int32_t>(timeLeftMs / 1000, 0);
  return "Created by " + author + ", time limit " + std::to_string(seconds) + " s";
}

// Rejects an empty map or a picture with no width or height. It takes 10 units (half a cell) off
// the position and divides by the map's extent. For example, with cols 40 the extent is 800, x 410
// gives fx 0.5, and a picture from 100 to 900 puts px at 500.
bool MiniMapControl::markerPoint(const Rect& picture, std::int32_t cols, std::int32_t rows, std::int32_t x,
                                 std::int32_t y, std::int32_t& px, std::int32_t& py) {
  if (cols <= 0 || rows <= 0 || picture.right <= picture.left || picture.bottom <= picture.top) return false;
  const double fx = (x - 10.0) / (static_cast<double>(cols) * kPreviewCellSize);
  const double fy = (y - 10.0) / (static_cast<double>(rows) * kPreviewCellSize);
  // The bounds are inclusive, so a start on the far edge lands exactly on picture.right or
  // picture.bottom.
  if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0)) return false;
  px = picture.left + static_cast<std::int32_t>(fx * (picture.right - picture.left));
  py = picture.top + static_cast<std::int32_t>(fy * (picture.bottom - picture.top));
  return true;
}

// ---- entering and leaving ---------------------------------------------------------------------

void MiniMapControl::Enter() {
  BaseControl::Enter();
  // An unlinked preview always takes entry 0 of the play list.
  const std::int32_t index = link.roundIndex ? link.roundIndex() : 0;
  // The pre-game screen comes here only with an entry at that index; without
  // one the round gets the empty world.
  std::string name;
  if (index >= 0 && static_cast<std::size_t>(index) < settings.selectedMaps.size())
    name = resolveMapEntry(settings.selectedMaps[static_cast<std::size_t>(index)]);
  // Every visit pushes exactly one entry, even an empty name, so the Back command can pop the same
  // entry and leave foundMaps as it was.
  settings.foundMaps.push_back(name);
  loadedMap = name;
  // A name that would leave the map folder gives the empty world.
  game()->LoadMap(name);

  // The fonts live only while the screen is entered; Leave releases them, and Redraw draws no text
  // while they are null.
  titleFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Title));
  infoFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Small));

  ui::Hwnd parent = ui::mainWindow();
  Surface* menu = display.menuBitmap.get();
  auto button = [&](int id, const Rect& normal, const Rect& pressed) {
    // Start sits at layout x 559 and Back at 312, both on row 696; these are the places the
    // options screen uses for its Back and Keys buttons.
    const int x = id == MiniMapStart ? 559 : 312;
    const Rect r = layoutPlaced(x, 696, 153, 52);
    auto b =
        std::make_unique<OButton>(r.left, r.top, r.right, r.bottom, id, parent, normal, pressed, menu, true);
    b->backgroundSurface = menu;
    b->backgroundTile = backgroundTile;
    setChild(id, std::move(b));
  };
  button(MiniMapBack, kBackNormal, kBackPressed);
  button(MiniMapStart, kStartNormal, kStartPressed);
  needsRedraw = 1;
}

void MiniMapControl::Leave() {
  BaseControl::Leave();
  titleFont.reset();
  infoFont.reset();
}

// ---- the frame --------------------------------------------------------------------------------------

void MiniMapControl::Frame() {
  BaseControl::Frame();
  // Held keys repeat their command on every frame: holding Return keeps the
  // countdown from running out.
  if (keyReady && keyDown(kKeyEsc)) goBack();
  // Return counts only while no control has the focus; with a focused control the key is left to
  // the focus handling.
  if (keyReady && focusedId < 0 && keyDown(kKeyEnter)) acceptDefault();
  if (countdownRunning) {
    // The remaining delay falls by the ticks elapsed since the last frame; at 16 ms a frame, 1000
    // ms runs out after 63 frames.
    countdown -= static_cast<int>(currentTick - previousTick);
    if (countdown <= 0) {
      switchTo(game());
      // The rest of the frame is skipped once the game screen has been made current.
      return;
    }
  }
  if (framesSinceEnter > 2) eraseIdleChannel();
}

std::vector<FocusItem> MiniMapControl::focusItems() const {
  std::vector<FocusItem> items;
  // Back first, then Start; an id without a child is left out.
  for (int id : {MiniMapBack, MiniMapStart})
    if (const OComCtrl* c = child(id)) items.push_back({id, c->rectangle});
  return items;
}

void MiniMapControl::acceptDefault() {
  // Posted rather than handled directly, so Return takes the same path as a click on Start,
  // through HandleMessage.
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MiniMapStart, 0), 0);
}

void MiniMapControl::goBack() {
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MiniMapBack, 0), 0);
}

ui::LResult MiniMapControl::HandleMessage(ui::Hwnd window, std::uint32_t message, ui::WParam w,
                                          ui::LParam l) {
  // The base handler always runs first, and its result is returned unchanged on every path.
  const ui::LResult result = BaseControl::HandleMessage(window, message, w, l);
  if (message != ui::WM_COMMAND || ui::hiWord(w) != ui::kNotifyClicked) return result;
  const int id = static_cast<int>(ui::loWord(w));
  // Only this screen's own commands: one posted just before a switch can
  // name an id of another screen.
  if (!child(id)) return result;
  if (id == MiniMapStart) {
    // Each Start sets the delay back to its full length, so a repeated command postpones the
    // round.
    countdownRunning = 1;
    countdown = kMiniMapStartDelayMs;
    // The music follows the in-game setting: it fades if in-game music is off but still playing,
    // and a track starts if it is on but nothing plays.
    if (!settings.musicInGame && isMusicOn()) fadeOutMusic();
    if (settings.musicInGame && !isMusicOn()) playNextTrack(nullptr);
  } else if (id == MiniMapBack) {
    // Undoes Enter: the recorded map choice is dropped and the loaded world is destroyed before
    // the pre-game screen takes over.
    if (!settings.foundMaps.empty()) settings.foundMaps.pop_back();
    game()->DestroyWorld();
    if (BaseControl* preGame = screen(ScreenId::PreGame)) switchTo(preGame);
  }
  return result;
}

// ---- drawing -------------------------------------------------------------------------------------------

void MiniMapControl::Redraw() {
  // Without a back page nothing is drawn, not even the background.
  Surface* back = display.back;
  if (!back) return;
  tile(backgroundTile, display.menuBitmap.get(), back, nullptr, false);
  World* world = game()->world.get();
  const std::int32_t W = display.screenWidth, H = display.screenHeight;
  // The title's rectangle has room for the title type on every mode; the
  // information line sits under it, clear of the divider at 80.
  const Rect title{layoutX(0) + 150, layoutY(12), layoutX(1024) - 150, layoutY(46)};
  const std::uint32_t centred =
      host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine;
  if (titleFont)
    drawShadowTexturedText(world ? world->mapName : std::string(), title, display.menuBitmap.get(),
                           kTitleTextureX, kTitleTextureY, *titleFont, 2, 2, centred, back,
                           kTitleTextureRows);
  const Rect info{title.left, layoutY(50), title.right, layoutY(74)};
  if (infoFont && world)
    drawShadowText(infoLine(world->mapAuthor, world->timeLeft), info, *infoFont, {220, 160, 60}, 1, 1,
                   centred, back);

  // DrawPreview reports the rectangle it filled. Without a world the picture is an empty rectangle
  // at layout (100, 100), so its bevel has no area.
  pictureRect = world ? world->DrawPreview(layoutX(100), layoutY(100), layoutX(924), layoutY(648), back)
                      : layoutRect(100, 100, 100, 100);
  const Rect R = pictureRect;
  // The bevels and marker lines write to the back page directly and need it locked; text is drawn
  // only while it is unlocked.
  if (lock(back) != host::kOk) return;
  bevel(R, false, 3, uiColorDark, uiColorLight, 40);
  bevel({3, 3, W - 3, H - 3}, true, 3, uiColorDark, uiColorLight, 40);
  // Two divider lines across the page at layout rows 80 and 668.
  for (int y : {80, 668}) bevel(layoutRect(50, y, 974, y), false, 2, uiColorDark, uiColorLight, 40);
  if (world) {
    const std::uint32_t white = makeColor(255, 255, 255);
    for (int i = 0; i < kPlayerCount; ++i) {
      const GameObject* player = world->players[i];
      std::int32_t px = 0, py = 0;
      // A player that does not exist or whose start falls outside the picture gets neither a
      // marker nor a label.
      if (!player || !markerPoint(R, world->cols, world->rows, player->x, player->y, px, py)) continue;
      // The marker is a diagonal ending 5 units short of the start point, plus a horizontal leader
      // running left from the diagonal's upper end at py - 20.
      colorLine(px - scale(20), py - scale(20), px - scale(5), py - scale(5), white);
      colorLine(px - scale(50), py - scale(20), px - scale(20), py - scale(20), white);
      // Released for the text; the lock is taken again before the next player's lines.
      unlock();
      Rect label;
      label.right = px - scale(55);
      label.left = label.right - scale(150);
      // The label box spans py - 30 to py - 10, so its vertical middle is py - 20, on the leader
      // line. It ends 55 units left of the point and is 150 wide, with the name right-aligned
      // against the leader.
      label.top = py - scale(20) - scale(10);
      label.bottom = label.top + scale(20);
      if (infoFont)
        drawShadowText(settings.playerSetups[i].name, label, *infoFont, PlayerTextColour(i), 1, 1,
                       host::text::kAlignRight | host::text::kAlignVCenter | host::text::kSingleLine, back);
      if (lock(back) != host::kOk) return;
    }
  }
  // Ends the lock taken for the last marker, or the first lock when there is no world or no
  // marker.
  unlock();
}

}  // namespace bv
