// The game screen: round start and end, the frame, the round events, and the
// adapters from the world to the effects and the display.
#include "screens/game_control.h"

#include <host/sys.h>

#include <algorithm>

#include "core/log.h"
#include "core/settings.h"
#include "objects/pointer.h"
#include "objects/registry.h"
#include "objects/weapon.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/sheet_regions.h"
#include "screens/menu.h"
#include "world/factory.h"

namespace bv {

namespace {
// AddRoundEvents fires when world time crosses a multiple of this period within one step: with a
// previous time of 29990 and a time of 30010, 29990/30000 = 0 and 30010/30000 = 1, so pointers are
// made.
constexpr std::int32_t kPointerPeriodMs = 30000;
// From this much time left, the bar turns red and then flashes. The time-up sound plays once, in
// the frame whose step carries timeLeft across this value.
constexpr std::int32_t kTimeUpMs = 16000;
// Strikes start once timeLeft is at or under this value. Each later crossing of a multiple of
// kStrikePeriodMs launches one jet per living player.
constexpr std::int32_t kStrikeStartMs = 15000;
constexpr std::int32_t kStrikePeriodMs = 5000;
// Once fewer than two players are alive, this many milliseconds of world step pass before
// EndRound.
constexpr std::int32_t kRoundEndMs = 7000;
// When nobody is left alive, the end countdown is raised to at least this value so the doom bell
// can be heard.
constexpr std::int32_t kNoSurvivorMs = 6500;
constexpr Rect kLogoImage{0, 1360, 480, 1400};  // the game logo in the menu sheet
// The views warn of an air strike this long before it comes.
constexpr std::int32_t kStrikeWarningMs = 2000;
// The time bar and the warnings flash in periods of this length.
constexpr std::int32_t kFlashPeriodMs = 250;
// Time bar scale: a short tick every 10 s, a long one every minute.
constexpr std::int32_t kTickSeconds = 10, kLongTickSeconds = 60, kBarSeconds = 300;

// If the target is null or the lock fails, draw is skipped entirely. Otherwise draw runs with the
// surface locked and recorded in display.lockedSurface, and both the lock and the record are
// undone afterwards.
void withLocked(Surface* target, const std::function<void()>& draw) {
  if (!target || target->lock(display.lockInfo) != host::kOk) return;
  display.lockedSurface = target;
  draw();
  target->unlock();
  display.lockedSurface = nullptr;
}

// The world's sounds played as the game's effects.
class EffectsSink : public SoundSink {
 public:
  // Each method hands its call to the platform effect function of the same kind and returns that
  // function's result as it is.
  int Play(SfxId id, std::uint32_t flags) override { return playEffect(id, flags); }
  void Stop(SfxId id) override { stopEffect(id); }
  int PlayAt(SfxId id, std::uint32_t flags, std::uint32_t frequency) override {
    return playEffectAt(id, flags, frequency);
  }
  bool SetFrequency(SfxId id, int buffer, std::uint32_t frequency) override {
    return setEffectFrequency(id, buffer, frequency);
  }
  void StopBuffer(SfxId id, int buffer) override { stopEffectBuffer(id, buffer); }
};
// There is one sink for the process. Every world built with the default services gets its address.
EffectsSink effectsSink;

// The services of a round on screen: the process clock and generator, the
// effects, the display's flips, lost pages and sheet.
WorldServices GameWorldServices() {
  // The services start from the headless set. Only the sound, the flips, the lost-page check and
  // the sheet are replaced; every other field stays as Headless gives it.
  WorldServices s = WorldServices::Headless();
  s.sound = &effectsSink;
  s.flipNoWait = [] { return flipNoWait() == host::kOk; };
  s.flipWait = [] { flip(); };
  // The flag is read and cleared in one go, so a page restore is reported to the first caller
  // only.
  s.takeSurfacesRestored = [] {
    const bool restored = display.surfacesRestored;
    display.surfacesRestored = false;
    return restored;
  };
  // This is the sheet as it is when the services are built. Retile moves the objects to a newer
  // one later.
  s.sheet = display.tileSource;
  return s;
}
}  // namespace

// Object classes are registered before any world can be built. Services and participants are
// defaults that tests may replace before LoadMap.
GameControl::GameControl() : BaseControl(0) {
  RegisterObjectClasses();
  services = [] { return GameWorldServices(); };
  // The settings are read at each call, so each LoadMap takes the active flags current at that
  // time.
  participants = [] {
    std::array<bool, 4> p{};
    for (int i = 0; i < 4; ++i) p[static_cast<std::size_t>(i)] = settings.playerSetups[i].active != 0;
    return p;
  };
}

GameControl::~GameControl() = default;

// The screen is built on the first call and lives until the program ends.
GameControl& gameControl() {
  static GameControl game;
  return game;
}

// Returns null without a world, for a k outside 0-3, or when the slot holds no GOPlayer
// (dynamic_cast fails).
GOPlayer* GameControl::Player(int k) const {
  if (!world || k < 0 || k > 3) return nullptr;
  return dynamic_cast<GOPlayer*>(world->players[k]);
}

Surface* GameControl::Target() const {
  return drawSurface();
}

// A set layoutWidth wins, then the draw surface's width, and 1024 when there is no surface.
// ScreenH follows the same order with 768.
std::int32_t GameControl::ScreenW() const {
  if (layoutWidth) return layoutWidth;
  if (Surface* t = Target()) return t->width();
  return 1024;
}

std::int32_t GameControl::ScreenH() const {
  if (layoutHeight) return layoutHeight;
  if (Surface* t = Target()) return t->height();
  return 768;
}

// ---- loading and leaving -------------------------------------------------------------

void GameControl::LoadMap(const std::string& name) {
  // Views are dropped before the world is replaced, because each view is built with the world's
  // pointer.
  DestroyWorld();
  // mapPath gives "" for a name that would leave the map folder: the empty world.
  world = std::make_unique<World>(mapPath(name), services(), participants());
  SettleWorld(name);
}

void GameControl::LoadMapBytes(const std::uint8_t* data, std::size_t size, const std::string& name) {
  DestroyWorld();
  world = std::make_unique<World>(data, size, name, services(), participants());
  SettleWorld(name);
}

// SettleWorld needs a world; both loaders call it straight after building one.
void GameControl::SettleWorld(const std::string& name) {
  world->mapName = name;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k)) p->LoadKeys();
  // The step limit is zeroed so the settling Update advances no time. The limit is then put back
  // for the frames.
  const std::uint32_t maxStep = world->maxStep;
  world->maxStep = 0;
  world->Update();
  world->maxStep = maxStep;
}

// Views go first because they hold the world's pointer.
void GameControl::DestroyWorld() {
  for (auto& v : views) v.reset();
  viewsCreated = false;
  world.reset();
}

// Overlay records and the bar phase are always reset. The world, the views and BaseControl::Leave
// are only handled when views exist, so a loaded world whose views were never made survives Leave.
void GameControl::Leave() {
  overlays.Forget(0);
  overlays.Forget(1);
  timeBarPhase = -1;
  if (viewsCreated) {
    for (auto& v : views) v.reset();
    world.reset();
    BaseControl::Leave();
    viewsCreated = false;
  }
  roundOver = false;
}

// ---- layout ----------------------------------------------------------------------------

namespace {
// The view rectangles of the layout table for n players on W x H.
void viewRects(int n, std::int32_t W, std::int32_t H, Rect r[4]) {
  // Every layout keeps a 3 px border, a 6 px gap at the middle and the bottom 63 px for panels and
  // the time bar. For example, n=2 on 1024x768 gives {3,3,509,705} and {515,3,1021,705}. With
  // three players, view 0 fills the left below the logo strip (y 3-47) and views 2 and 1 stack on
  // the right. With four, players 0 and 1 are at the bottom. Any other n leaves r untouched.
  switch (n) {
    case 1:
      r[0] = {3, 3, W - 3, H - 63};
      break;
    case 2:
      r[0] = {3, 3, W / 2 - 3, H - 63};
      r[1] = {W / 2 + 3, 3, W - 3, H - 63};
      break;
    case 3:
      r[0] = {3, 53, W / 2 - 3, H - 63};
      r[1] = {W / 2 + 3, H / 2 - 2, W - 3, H - 63};
      r[2] = {W / 2 + 3, 53, W - 3, H / 2 - 8};
      break;
    case 4:
      r[0] = {3, H / 2 - 2, W / 2 - 3, H - 63};
      r[1] = {W / 2 + 3, H / 2 - 2, W - 3, H - 63};
      r[2] = {3, 53, W / 2 - 3, H / 2 - 8};
      r[3] = {W / 2 + 3, 53, W - 3, H / 2 - 8};
      break;
    default:
      break;
  }
}
}  // namespace

void GameControl::LayoutViews() {
  const std::int32_t W = ScreenW(), H = ScreenH();
  // Views are laid out for at most four players; a missing view is skipped.
  const int n = world ? std::min(world->playerCount, 4) : 0;
  Rect r[4];
  viewRects(n, W, H, r);
  for (int i = 0; i < n; ++i) {
    PlayerView* v = views[static_cast<std::size_t>(i)].get();
    if (!v) continue;
    v->SetRect(r[i].left, r[i].top, r[i].right, r[i].bottom);
    if (auto* p = dynamic_cast<GOPlayer*>(v->followed)) {
      // A view that reaches below the middle gets its panel beneath it, down to the 10 px time
      // bar. For example, bottom 705 on H 768 gives a panel from 708 to 758. A top view gets its
      // panel above it: top 53 gives 0 to 50.
      if (r[i].bottom > H / 2)
        p->panel = Rect{r[i].left - 3, r[i].bottom + 3, r[i].right + 3, H - 10};
      else
        p->panel = Rect{r[i].left - 3, 0, r[i].right + 3, r[i].top - 3};
    }
  }
}

// Top speed is the checked setting times 0.01, times 1.6 under EffectSpeed. For example, 100 gives
// 1.0, or 1.6 with the effect. This is only done once views exist.
void GameControl::SetPlayersSpeed() {
  if (!viewsCreated) return;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k))
      p->topSpeed = settings.vehicleSpeedChecked() * 0.01 * ((p->effects & EffectSpeed) ? 1.6 : 1);
}

void GameControl::Retile() {
  if (world) world->SetSurfaceAll(display.tileSource);
}

void GameControl::SetFrameColours() {
  for (auto& v : views)
    if (v) {
      v->frameDark = uiColorDark;
      v->frameLight = uiColorLight;
    }
}

// The sheet is changed only when the world's sheet differs from the display's.
void GameControl::RebuildForMode() {
  if (world && world->Sheet() != display.tileSource) Retile();
  LayoutViews();
  SetFrameColours();
  // The gaps between the views (the divider), the border and whatever the
  // menus left around the panels are drawn by nobody else: both pages start
  // black, and the full redraw of each page draws the round over it.
  if (display.back) host::video::fill(display.back, nullptr, 0);
  if (display.primary) host::video::fill(display.primary, nullptr, 0);
}

// frozen_ is made anew only when its size or depth no longer matches. The round is drawn on it
// through the global draw target, and then all of frozen_ is blitted onto the target.
void GameControl::DrawFrozenPicture(Surface* target) {
  if (!target || !world || !viewsCreated) return;
  // The round is drawn at the size it runs at: the game mode as the display
  // list resolves it (the target's size when none fits).
  DisplayMode mode{target->width(), target->height(), display.depth};
  DisplayMode chosen;
  // If chooseMode finds no mode, the target's own size is kept.
  if (chooseMode(display.modes, settings.gameMode(), chosen))
    mode = {chosen.width, chosen.height, display.depth};
  if (!frozen_ || frozen_->width() != mode.width || frozen_->height() != mode.height ||
      frozen_->depth() != target->depth())
    frozen_ = std::make_unique<Surface>(mode.width, mode.height, target->depth());
  // The surface is cleared so the border and gaps start black, as RebuildForMode does for the
  // pages.
  host::video::fill(frozen_.get(), nullptr, 0);
  DrawTarget& t = drawTarget();
  // Redraw and ScreenW/H work through the global draw target. While it points at frozen_, the
  // layout follows frozen_'s size, which is the game mode's; the saved target is put back before
  // the blit.
  const DrawTarget saved = t;
  t = DrawTarget{};
  t.surface = frozen_.get();
  t.page = drawPage();
  if (world->Sheet() != display.tileSource) Retile();
  LayoutViews();
  SetFrameColours();
  Redraw();
  t = saved;
  host::video::blt(target, nullptr, frozen_.get(), nullptr, 0);
  // Back on the display, the next frame of the round redraws everything.
  world->RequestFullRedraw(0);
  world->RequestFullRedraw(1);
  timeBarFull[0] = timeBarFull[1] = true;
}

// ---- entering ---------------------------------------------------------------------------

void GameControl::Enter() {
  // Entering resumes the world clock that HandleMessage stopped on pause.
  if (world) world->running = true;
  if (display.device) {
    const DisplayMode want = settings.gameMode();
    const std::int32_t depthBefore = display.depth;
    // The game mode is applied only with a display device. A change of depth reloads the sheet, so
    // objects are retiled. A successful mode change clears both pages.
    if (applyDisplayMode(want.width, want.height, want.depth)) {
      if (display.depth != depthBefore) Retile();
      if (display.back) host::video::fill(display.back, nullptr, 0);
      if (display.primary) host::video::fill(display.primary, nullptr, 0);
    }
  }
  // The interface colours are made after the mode change so they are in the new page format.
  uiColorDark = makeColor(81, 15, 0);
  uiColorLight = makeColor(170, 95, 30);
  BaseControl::Enter();
  // Both pages are redrawn whole from here on: what the overlays covered is stale.
  overlays.Forget(0);
  overlays.Forget(1);
  if (!world) return;
  // A frozen round is resumed here: its views are kept, and only the layout, the colours and a
  // full redraw of both pages are redone.
  if (viewsCreated) {
    RebuildForMode();
    world->RequestFullRedraw(0);
    world->RequestFullRedraw(1);
    timeBarFull[0] = timeBarFull[1] = true;
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = Player(k)) p->LoadKeys();
    return;
  }
  if (display.back) host::video::fill(display.back, nullptr, 0);
  if (display.primary) host::video::fill(display.primary, nullptr, 0);
  // Present players are collected in number order, so view i follows the i-th present player
  // rather than player number i.
  std::vector<GOPlayer*> present;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k)) {
      p->LoadKeys();
      present.push_back(p);
    }
  // The view count is the smaller of the present players and the world's player count.
  const int n = std::min<int>(static_cast<int>(present.size()), world->playerCount);
  // Each camera starts centred on its player in the view's own rectangle.
  Rect rects[4];
  viewRects(n, ScreenW(), ScreenH(), rects);
  for (int i = 0; i < n; ++i)
    views[static_cast<std::size_t>(i)] =
        std::make_unique<PlayerView>(world.get(), present[static_cast<std::size_t>(i)], rects[i], 50);
  LayoutViews();
  auto v = [this](int i) { return views[static_cast<std::size_t>(i)].get(); };
  // Neighbour links are set only for two to four views; a single view gets none.
  if (n == 2) {
    v(0)->SetNeighbours(v(1), nullptr, nullptr, true, false);
    v(1)->SetNeighbours(v(0), nullptr, nullptr, true, false);
  } else if (n == 3) {
    v(0)->SetNeighbours(v(1), v(2), nullptr, false, false);
    v(1)->SetNeighbours(v(2), v(0), nullptr, true, false);
    v(2)->SetNeighbours(v(1), v(0), nullptr, true, false);
  } else if (n == 4) {
    v(0)->SetNeighbours(v(2), v(1), v(3), true, true);
    v(2)->SetNeighbours(v(0), v(3), v(1), true, true);
    v(1)->SetNeighbours(v(3), v(0), v(2), true, true);
    v(3)->SetNeighbours(v(1), v(2), v(0), true, true);
  }
  SetFrameColours();
  viewsCreated = true;
  // The tick and frame at which the round began are recorded when the views are first made.
  startTick = world->Ticks();
  startFrame = world->frameNo;
  writeLog("Ikkunat luotu");
  noSurvivor = false;
  roundOver = false;
  // -2 marks that no round has ended yet.
  lastWinner = -2;
  world->RequestFullRedraw(0);
  world->RequestFullRedraw(1);
  timeBarFull[0] = timeBarFull[1] = true;
  fadeOutJingles();
  world->PlaySound(SfxStartGame, 0);
}

// ---- the frame ---------------------------------------------------------------------------

void GameControl::AddRoundEvents() {
  World& w = *world;
  const std::int32_t H = ScreenH();
  // Pointers towards far opponents every 30 s of world time.
  const std::uint32_t before = w.now - w.step;
  if (w.now / kPointerPeriodMs != before / kPointerPeriodMs && views[0] && views[0]->mode != 4) {
    // Every ordered pair of players is considered, so a gets a pointer of type kPointerTypeId + q
    // aimed at b, and b may get its own pointer towards a.
    for (int p = 0; p < 4; ++p) {
      for (int q = 0; q < 4; ++q) {
        GOPlayer* a = Player(p);
        GOPlayer* b = Player(q);
        if (p == q || !a || !b || !a->alive || !b->alive || a->blend != 256 || b->blend != 256) continue;
        const std::int64_t dx = a->x - b->x, dy = a->y - b->y;
        // The squared distance is computed in 64 bits. Only pairs more than H-100 apart get a
        // pointer, which is 668 px on an H of 768.
        if (dx * dx + dy * dy <= std::int64_t{H - 100} * (H - 100)) continue;
        // Each object the factory returns is owned by player a, placed at a's position (exactly,
        // for a moving object) and inserted into the world.
        for (GameObject* o : ObjectFactory::CreateObject(w, kPointerTypeId + q)) {
          if (auto* ptr = dynamic_cast<GOPointer*>(o)) ptr->pointee = b->Handle();
          o->owner = a->Handle();
          if (auto* m = dynamic_cast<GOMoving*>(o))
            m->MoveExact(a->x, a->y);
          else
            o->MoveTo(a->x, a->y);
          w.InsertObject(o);
        }
      }
    }
  }
}

// The order of a frame is: world update, round events, overlay restore, views and panels,
// overlays, time bar, timed events, ClearDirty, debug keys and finally the end check.
void GameControl::Frame() {
  BaseControl::Frame();
  if (!world) return;
  World& w = *world;
  w.Update();
  AddRoundEvents();
  Surface* target = Target();
  // Only the parity of the draw page is used, to pick one of the two per-page records.
  const int page = drawPage() & 1;
  // The views go on from the picture they left on this page, without the overlays.
  if (w.fullRedraw[page])
    overlays.Forget(page);
  else
    overlays.Restore(target, page);
  // Living players are counted while their panels are drawn; the end-of-round check uses this
  // count.
  int alive = 0;
  for (int k = 0; k < 4; ++k) {
    if (views[static_cast<std::size_t>(k)]) views[static_cast<std::size_t>(k)]->Draw();
    if (GOPlayer* p = Player(k)) {
      p->DrawPanel(target, page, w.fullRedraw[page]);
      if (p->alive) ++alive;
    }
  }
  if (w.fullRedraw[page] && w.playerCount == 3) DrawLogoStrip();
  DrawOverlays(target, page);
  // Under 16 s the bar flashes: each change of phase redraws it whole on both pages.
  const int phase = w.timeLeft <= kTimeUpMs ? (w.timeLeft / kFlashPeriodMs) % 2 : -1;
  if (phase != timeBarPhase) {
    timeBarPhase = phase;
    timeBarFull[0] = timeBarFull[1] = true;
  }
  // The bar is drawn in part only when neither the world nor the bar's own flag asks for a full
  // draw on this page.
  DrawTimeBar(!(w.fullRedraw[page] || timeBarFull[page]));
  timeBarFull[page] = false;
  // The time-up sound fires in exactly one frame: for example, with timeLeft 15990 and a step of
  // 20, the previous value was 16010.
  if (w.timeLeft <= kTimeUpMs && w.timeLeft + static_cast<std::int32_t>(w.step) > kTimeUpMs) {
    w.PlaySound(SfxTimeUp, 0);
    timeBarFull[0] = timeBarFull[1] = true;
  }
  // Air strikes: at 15, 10 and 5 s left, then every 5 s of the overtime periods.
  if (w.timeLeft <= kStrikeStartMs &&
      w.timeLeft / kStrikePeriodMs != (w.timeLeft + static_cast<std::int32_t>(w.step)) / kStrikePeriodMs) {
    for (int k = 0; k < 4; ++k) {
      GOPlayer* p = Player(k);
      if (p && p->alive) LaunchStrikeJet(w, *p, ObjectHandle{});
    }
  }
  // After more than two overtime periods, every player's health is set to zero.
  if (w.overtime > 2)
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = Player(k)) p->health = 0;
  // Dirty state is cleared only after everything on this page has been drawn.
  w.ClearDirty(page);
  // F7 kills everyone and F8 halves the time left. Each clears keyReady and stamps lastKeyTick, so
  // one press acts once until keyReady is set again.
  if (keyReady && keyDown(kKeyF7)) {
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = Player(k)) p->health = 0;
    lastKeyTick = currentTick;
    keyReady = 0;
  } else if (keyReady && keyDown(kKeyF8)) {
    w.timeLeft /= 2;
    timeBarFull[0] = timeBarFull[1] = true;
    lastKeyTick = currentTick;
    keyReady = 0;
  }
  // The end is armed only once. From then on the countdown runs on world steps.
  if (alive < 2 && !roundOver) {
    roundOver = true;
    endCountdown = kRoundEndMs;
    fadeOutJingles();
    playJingle("snd/museff03.bve");
  }
  if (roundOver) {
    endCountdown -= static_cast<std::int32_t>(w.step);
    // If nobody is alive, the countdown is raised to at least 6500 ms: 2000 ms left becomes 6500.
    // This happens only once per round.
    if (alive == 0 && !noSurvivor) {
      noSurvivor = true;
      fadeOutJingles();
      w.PlaySound(SfxDoomBell, 0);
      endCountdown = std::max(endCountdown, kNoSurvivorMs);
    }
    if (endCountdown <= 0) {
      // The winner is the highest-numbered living player, or -1 when nobody is alive.
      int winner = -1;
      for (int k = 0; k < 4; ++k)
        if (GOPlayer* p = Player(k); p && p->alive) winner = k;
      EndRound(winner);
    }
  }
}

void GameControl::EndRound(int winner) {
  lastWinner = winner;
  // Each player gives back its own loop holds first: a loop that two players
  // hold (the turret engine) would otherwise outlive the round.
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k)) p->StopSounds();
  stopAllEffects();
  // An installed result handler takes over completely; the screen itself is not switched.
  if (onRoundResult) {
    onRoundResult(winner);
    return;
  }
  if (BaseControl* menu = screen(ScreenId::Menu)) {
    switchTo(menu);
  } else {
    Leave();
  }
}

// ---- drawing -------------------------------------------------------------------------------

void GameControl::Redraw() {
  // A full redraw covers both pages, so the overlay records are stale. No banner or warnings are
  // drawn here.
  if (!world) return;
  overlays.Forget(0);
  overlays.Forget(1);
  world->RequestFullRedraw(0);
  world->RequestFullRedraw(1);
  const int page = drawPage() & 1;
  for (int k = 0; k < 4; ++k) {
    if (views[static_cast<std::size_t>(k)]) views[static_cast<std::size_t>(k)]->Draw();
    if (GOPlayer* p = Player(k)) p->DrawPanel(Target(), page, true);
  }
  if (world->playerCount == 3) DrawLogoStrip();
  DrawTimeBar(false);
}

void GameControl::DrawTimeBar(bool partial) {
  Surface* target = Target();
  if (!target || !world) return;
  const std::int32_t W = ScreenW(), H = ScreenH();
  // The strip is the bottom 10 px of the screen. The bar is inset 4 px on each side, which leaves
  // it 2 px tall.
  const Rect outer{0, H - 10, W, H};
  const Rect bar{outer.left + 4, outer.top + 4, outer.right - 4, outer.bottom - 4};
  // Seconds left, never below zero.
  const std::int32_t s = std::max(0, world->timeLeft / 1000);
  auto background = [&](const Rect& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    if (display.menuBitmap)
      tile(backgroundTile, display.menuBitmap.get(), target, &r, false);
    else
      host::video::fill(target, &r, 0);
  };
  if (!partial) {
    background(outer);
    withLocked(target, [&] {
      bevel(Rect{outer.left + 2, outer.top + 2, outer.right - 2, outer.bottom - 2}, false, 1, uiColorDark,
            uiColorLight, 0);
    });
    // The fill is proportional to s out of 300 and capped at the bar's end. For example, a bar
    // 1016 px wide at s=150 is filled for 508 px.
    const Rect fillRect{bar.left, bar.top, std::min(bar.right, bar.left + bar.width() * s / 300), bar.bottom};
    // White, red from 16 s left, then flashing between red and yellow.
    std::uint32_t colour = target->mapRgb(250, 250, 250);
    if (world->timeLeft <= kTimeUpMs)
      colour =
          (world->timeLeft / kFlashPeriodMs) % 2 ? target->mapRgb(255, 220, 40) : target->mapRgb(250, 0, 0);
    if (fillRect.width() > 0) host::video::fill(target, &fillRect, colour);
    // The scale: a tick above the bar every 10 s and one across the strip
    // every minute, so the bar's end reads as the time left.
    const std::uint32_t tickLight = target->mapRgb(250, 220, 150), tickDark = target->mapRgb(40, 10, 0);
    withLocked(target, [&] {
      // This draws 29 ticks from 10 s to 290 s. Four of them (60, 120, 180 and 240) are long ticks
      // across the strip; the other 25 are short ticks above the bar.
      for (std::int32_t t = kTickSeconds; t < kBarSeconds; t += kTickSeconds) {
        const std::int32_t x = bar.left + bar.width() * t / kBarSeconds;
        if (t % kLongTickSeconds == 0) {
          colorLine(x, outer.top, x, bar.top - 1, tickLight);  // lines include both ends
          colorLine(x, bar.top, x, bar.bottom - 1, tickDark);
          colorLine(x, bar.bottom, x, outer.bottom - 1, tickLight);
        } else {
          colorLine(x, outer.top, x, outer.top + 1, tickLight);
        }
      }
    });
  } else {
    // In the partial draw, d = W/300 pixels per second, which is 3 at W 1024. At s=150 the
    // background is laid from bar.left + 450 over 15 px, clipped at bar.right.
    const std::int32_t d = W / 300;
    const std::int32_t from = std::min(bar.left + s * d, bar.right);
    background(Rect{from, bar.top, std::min(from + 5 * d, bar.right), bar.bottom});
  }
}

std::int32_t GameControl::StrikeDueInMs() const {
  if (!world) return 0;
  const std::int32_t left = world->timeLeft;
  // For example, timeLeft 20000 gives 5000 and timeLeft 12300 gives 2300.
  return left > kStrikeStartMs ? left - kStrikeStartMs : left % kStrikePeriodMs;
}

std::string GameControl::RoundEndText() const {
  int winner = -1;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k); p && p->alive) winner = k;
  // With nobody alive there is no name to show, so the text is "Draw".
  if (winner < 0) return "Draw";
  return settings.playerSetups[winner].name + " wins the round";
}

Rect GameControl::ViewsArea() const {
  // Union of the view rectangles; with no views it stays {0,0,0,0}.
  Rect area{0, 0, 0, 0};
  bool any = false;
  for (const auto& v : views) {
    if (!v) continue;
    const Rect& r = v->rect;
    area = any ? Rect{std::min(area.left, r.left), std::min(area.top, r.top), std::max(area.right, r.right),
                      std::max(area.bottom, r.bottom)}
               : r;
    any = true;
  }
  return area;
}

void GameControl::DrawOverlays(Surface* target, int page) {
  if (!target || !world || !viewsCreated) return;
  if (roundOver)
    DrawBanner(target, page);
  else
    DrawStrikeWarnings(target, page);
}

namespace {
// A font of the given pixel height, made again only when the height changes.
host::text::Font& fontOfHeight(std::unique_ptr<host::text::Font>& font, std::int32_t& madeHeight,
                               const char* face, std::int32_t height) {
  // Each caller keeps its own cached font, which is rebuilt only when the requested height
  // changes.
  if (!font || madeHeight != height) {
    font = std::make_unique<host::text::Font>(host::text::FontSpec{face, height, 0, 400});
    madeHeight = height;
  }
  return *font;
}

// A dark plate with a raised frame in the interface colours.
void drawPlate(Surface* target, const Rect& r) {
  host::video::fill(target, &r, target->mapRgb(24, 12, 6));
  withLocked(target, [&] {
    bevel(Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, true, 2, uiColorDark, uiColorLight, 0);
  });
}
}  // namespace

void GameControl::DrawBanner(Surface* target, int page) {
  // Across the middle of the views, sized by the area they cover so that
  // any display mode and any number of views gets a banner in proportion.
  const Rect area = ViewsArea();
  if (area.width() <= 0 || area.height() <= 0) return;
  // The banner is one eighth of the views' height, kept between 28 and 80 px, and at most 12
  // heights wide. For example, an area of 1018x702 gives h=80, w=min(998, 960)=960 and a font of
  // 50 px.
  const std::int32_t h = std::clamp(area.height() / 8, 28, 80);
  const std::int32_t w = std::min(area.width() - 20, h * 12);
  const std::int32_t cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
  const Rect band{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  static std::unique_ptr<host::text::Font> font;
  static std::int32_t fontHeight = 0;
  host::text::Font& f = fontOfHeight(font, fontHeight, "impact", h * 5 / 8);
  int winner = -1;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k); p && p->alive) winner = k;
  const TextColor colour = PlayerTextColour(winner);
  const std::size_t before = overlays.KeptCount(page);
  // Keep records what the band covers on this page so that a later frame can restore it. If the
  // kept count did not grow, nothing was recorded, so nothing is drawn.
  overlays.Keep(target, page, band);
  if (overlays.KeptCount(page) == before) return;  // nothing kept, so nothing may be drawn
  drawPlate(target, band);
  if (f.usable())
    drawShadowText(RoundEndText(), Rect{band.left + 8, band.top, band.right - 8, band.bottom}, f, colour, 2,
                   2, host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine, target);
}

void GameControl::DrawStrikeWarnings(Surface* target, int page) {
  const std::int32_t due = StrikeDueInMs();
  // Warnings show only within 2000 ms of the strike, and only while someone is alive.
  if (due > kStrikeWarningMs) return;
  bool anyAlive = false;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = Player(k); p && p->alive) anyAlive = true;
  if (!anyAlive) return;
  // The warning blinks; the count says the seconds left, rounded up.
  if ((due / kFlashPeriodMs) % 2) return;
  const std::string text = "Air strike in " + std::to_string((due + 999) / 1000);
  static std::unique_ptr<host::text::Font> font;
  static std::int32_t fontHeight = 0;
  for (const auto& v : views) {
    if (!v) continue;
    const Rect& r = v->rect;
    // Each view has its own box height: its height over 12, kept between 20 and 40 px. The one
    // static font is remade whenever consecutive views differ in height, and an unusable font
    // stops the warnings for all views.
    const std::int32_t h = std::clamp(r.height() / 12, 20, 40);
    host::text::Font& f = fontOfHeight(font, fontHeight, "impact", h * 3 / 4);
    if (!f.usable()) return;
    // The box is the text width plus h, at most the view's width less 8. It is centred across the
    // view and sits h/2 below the view's top.
    const std::int32_t w = std::min(r.width() - 8, host::text::measureText(f, text).cx + h);
    const std::int32_t cx = (r.left + r.right) / 2, top = r.top + h / 2;
    const Rect box{cx - w / 2, top, cx - w / 2 + w, top + h};
    const std::size_t before = overlays.KeptCount(page);
    overlays.Keep(target, page, box);
    if (overlays.KeptCount(page) == before) continue;
    drawPlate(target, box);
    drawShadowText(text, box, f, TextColor{255, 70, 40}, 1, 1,
                   host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine, target);
  }
}

void GameControl::DrawLogoStrip() {
  Surface* target = Target();
  if (!target) return;
  const std::int32_t W = ScreenW();
  // The strip covers the top left half of the screen, above view 0 in the three-player layout,
  // where the views start at y 53.
  const Rect strip{3, 3, W / 2 - 3, 47};
  if (display.menuBitmap)
    tile(backgroundTile, display.menuBitmap.get(), target, &strip, false);
  else
    host::video::fill(target, &strip, 0);
  // The logo is centred on (W/4, 25), with the menu sheet's colour key making its background
  // transparent.
  if (Surface* menu = display.menuBitmap.get())
    host::video::bltFast(target, W / 4 - kLogoImage.width() / 2, 25 - kLogoImage.height() / 2, menu,
                         &kLogoImage, host::video::kBltSrcColorKey);
  withLocked(target, [&] { bevel(strip, true, 1, uiColorDark, uiColorLight, 0); });
}

// ---- messages --------------------------------------------------------------------------------

host::ui::LResult GameControl::HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                             host::ui::LParam l) {
  // The base handler always runs first. The cursor stays hidden over the game screen.
  BaseControl::HandleMessage(window, message, w, l);
  if (message == host::ui::kMsgSetCursor) {
    host::ui::setCursor(host::ui::Cursor::Hidden);
    return 1;
  }
  if (message == host::ui::kMsgKeyDown) {
    // Pausing makes the menu current and enters it without calling Leave, so the world and views
    // stay for resumeGame. Every key-down returns 0 and other messages return -1.
    if (w == static_cast<host::ui::WParam>(host::ui::kVkEscape) ||
        w == static_cast<host::ui::WParam>(host::ui::kVkF12)) {
      pauseAllEffects();
      if (world) world->running = false;
      if (BaseControl* menu = screen(ScreenId::Menu)) {
        currentControl = menu;
        menu->Enter();
      }
    }
    return 0;
  }
  return -1;
}

// ---- the menu's way into the game ------------------------------------------------------------

void LinkMenuWithGame(MenuControl& menu, GameControl& game) {
  MenuControl::GameLink& link = menu.link;
  // A game counts as in progress only when both views and a world exist.
  link.gameInProgress = [&game] { return game.viewsCreated && game.world != nullptr; };
  link.drawGamePicture = [&game] { game.DrawFrozenPicture(display.back); };
  link.retileGame = [&game] { game.Retile(); };
  link.endGame = [&game] { game.Leave(); };
  // resumeGame makes the game screen current before Enter, which finds its views and rebuilds them
  // for the current mode.
  link.resumeGame = [&game] {
    currentControl = &game;
    game.Enter();
  };
}

}  // namespace bv
