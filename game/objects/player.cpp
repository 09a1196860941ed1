// The player's tank: driving, the turret, weapons, damage, effects, sounds
// and the status panel.
#include "objects/player.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "objects/computer.h"
#include "objects/projectile.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/sheet_regions.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {
// One of the 64 direction steps the tank and turret strips are cut into: 2π/64, about 0.098 rad.
constexpr double kDirStep = 2 * kPi / 64;

// Each player's engine loop is an effect of its own.
SfxId engineSound(std::int32_t player) {
  // Player n's loop is the effect n places after SfxTankEngine1, so each tank starts and stops its
  // own engine loop without cutting off another's.
  return static_cast<SfxId>(SfxTankEngine1 + player);
}

// Put into weaponKeyLatch when the weapon changes. In this file the latch is cleared only when the
// weapon key is up, so holding the key switches weapons once.
constexpr std::int32_t kWeaponLatchMs = 500;
// Passed to Weapon::Fire with the firing point and turret angle.
constexpr std::int32_t kMuzzle = 20;
constexpr std::int32_t kWeaponIconSpacing = 24;

// A function-local static, so the source exists on first use and is shared by every player. While
// it is empty, ReadControls falls back to the devices.
std::function<PlayerActions(std::int32_t)>& actionSource() {
  static std::function<PlayerActions(std::int32_t)> source;
  return source;
}

// Angle into [-pi, pi].
double intoHalfTurn(double a) {
  // fmod keeps the sign of a, so the result lies in (-2π, 2π) and one correction folds it into
  // [-π, π]. For example, 3.5π becomes 1.5π, then -0.5π.
  a = std::fmod(a, 2 * kPi);
  if (a > kPi) a -= 2 * kPi;
  if (a < -kPi) a += 2 * kPi;
  return a;
}

// Frame of a direction on the 64-frame strips: 0 points up, clockwise.
std::int32_t directionFrame(double angle) {
  // Turns a counter-clockwise angle from the right into a clockwise count from up, rounded to the
  // nearest step. Angle 0 (pointing right) gives (π/2)/(2π/64) = 16.
  const std::int32_t f = static_cast<std::int32_t>(std::lround(WrapAngle(kPi / 2 - angle) / kDirStep));
  // Angles just short of a full turn round to 64, which folds to frame 0.
  return f >= 64 ? 0 : f;
}

std::vector<SheetPos> strip(std::int32_t first, std::int32_t count) {
  std::vector<SheetPos> table;
  // Every frame is cut with SheetFrame from the same 40×40 cell at (0,1840), with index first+i.
  for (std::int32_t i = 0; i < count; ++i) table.push_back(SheetFrame(0, 1840, 40, 1880, first + i));
  return table;
}

// Frames `first`.. of player n's tank strip in his colour.
std::vector<SheetPos> playerStrip(std::int32_t n, std::int32_t first, std::int32_t count) {
  // The position of frame 0 of this player's coloured strip.
  const sheetregions::Rect f = sheetregions::playerTankFrame0(n);
  std::vector<SheetPos> table;
  for (std::int32_t i = 0; i < count; ++i)
    table.push_back(SheetFrame(f.x, f.y, f.x + f.w, f.y + f.h, first + i));
  return table;
}

// The muzzle flash shows its first frame this long after a shot, then the
// second until kFlashEndMs.
constexpr std::uint32_t kFlashFirstMs = 50, kFlashEndMs = 110;
// Its centre lies this far along the turret, just short of the barrel's end,
// so that the flash stays within the cells the tank is drawn in.
constexpr double kFlashDistance = 17;
}  // namespace

// ---- the player ------------------------------------------------------------------

GOPlayer::GOPlayer(std::int32_t n, Surface* sheet, double startHeading)
    : GOMoving(40, 48, 64, sheet), number(n) {
  // Hull and turret in the player's colour; the wreck turret is the neutral one.
  SetFrames(playerStrip(n, 0, 64));
  turret = std::make_unique<Sprite>(40, 40, 65, sheet);
  std::vector<SheetPos> turretFrames = playerStrip(n, sheetregions::kPlayerTankTurretFirst, 64);
  turretFrames.push_back(strip(128, 1).front());
  // Gives the turret 65 frames: the 64 coloured directions, then index 64, the neutral wreck
  // turret that Update selects once the tank is dead.
  turret->SetFrames(turretFrames);
  const sheetregions::Rect& flash = sheetregions::kMuzzleFlash;
  muzzleFlash = std::make_unique<Sprite>(flash.w, flash.h, sheetregions::kMuzzleFlashFrames, sheet);
  // The flash's two frames sit side by side on the sheet.
  muzzleFlash->SetFrames({{flash.x, flash.y}, {flash.x + flash.w, flash.y}});
  // The hot spot is the centre, so Draw can place the flash by its middle.
  muzzleFlash->SetHotSpot(flash.w / 2, flash.h / 2);
  muzzleFlash->colourKey = true;
  // Each player's marker is a 40×4 strip, 4 rows below the previous player's.
  marker = std::make_unique<Sprite>(160, 1400 + 4 * n, 200, 1404 + 4 * n, sheet);
  healthBar = std::make_unique<Sprite>(40, 4, 3, sheet);
  // Three bars, one for each health band that Draw picks.
  healthBar->SetFrames({{160, 1416}, {160, 1420}, {160, 1424}});
  colourKey = true;
  // Category 8 is also the ground-layer category that projectiles use.
  category = 8;
  collidesWith = 9;
  hardness = 30;
  layer = 2;
  targetable = true;
  typeId = kPlayerTypeId + n;
  // The base speed. The speed effect sets it 1.6 times higher and switching the effect off
  // restores this value.
  topSpeed = settings.vehicleSpeedChecked() * 0.01;
  // Rates are in radians per millisecond of world step. The hull needs 4000 ms for a full turn and
  // the turret needs 2000 ms.
  turnRate = kPi / 2000;
  turretTurnRate = kPi / 1000;
  heading = turretAngle = startHeading;
  SetHotSpot(19, 27);
  turret->SetHotSpot(19, 27);
  // The tank starts with its hot spot at (19,27).
  MoveExact(19, 27);
  hitBox = {10, 18, 30, 38};
  driveWeight = 1.0;
  weapons = std::make_unique<WeaponSet>();
  // Weapons are added in kPlayerWeapons order, which is the order Next cycles through.
  for (std::int32_t type : kPlayerWeapons) weapons->Add(Weapon::CreateWeapon(type, this));
}

GOPlayer::~GOPlayer() = default;

void GOPlayer::SetActionSource(std::function<PlayerActions(std::int32_t)> source) {
  actionSource() = std::move(source);
}

void GOPlayer::LoadKeys() {
  const std::int32_t level = settings.computerLevelOf(number);
  // A driver is rebuilt only when the configured level changes, so reloading keys keeps an
  // existing computer player and its state.
  if (level == kComputerNone)
    computer.reset();
  else if (!computer || computer->Level() != level)
    computer = std::make_unique<ComputerPlayer>(level);
  const std::int32_t controller = settings.controllerOf(number);
  // For a controller outside the key sets the key codes are left as they were. ReadControls then
  // reads it through readPlayerActions.
  if (controller < 0 || controller >= kKeySetCount) return;
  for (int i = 0; i < kPlayerActionCount; ++i) keys[i] = settings.keyCode(controller, i);
}

void GOPlayer::ReadControls() {
  // Precedence: the computer driver first, then an installed action source, then the devices.
  if (computer) {
    actions = computer->Decide(*this);
    return;
  }
  if (actionSource()) {
    actions = actionSource()(number);
    return;
  }
  const std::int32_t controller = settings.controllerOf(number);
  if (controller >= 0 && controller < kKeySetCount) {
    // Keyboard: each action is on while its stored key code is held down.
    for (int i = 0; i < kPlayerActionCount; ++i) actions[static_cast<std::size_t>(i)] = keyDown(keys[i]);
  } else {
    actions = readPlayerActions(controller, settings.keySets);
  }
}

void GOPlayer::StopSounds() {
  if (turretSoundOn) {
    world->StopSound(SfxTurretEngine);
    turretSoundOn = 0;
  }
  if (engineSoundOn) {
    world->StopSound(engineSound(number));
    engineSoundOn = false;
  }
}

void GOPlayer::Update() {
  // Both pages of a section are marked, because DrawPanel clears only the flag of the page it has
  // just drawn.
  if (effects != effectsShown) {
    panelDirty[2] = panelDirty[3] = true;
    effectsShown = effects;
  }
  if (health != healthShown) {
    panelDirty[0] = panelDirty[1] = true;
    healthShown = health;
  }
  // Death runs once: alive flips to false here, and the loops and throttle are stopped.
  if (alive && health == 0) {
    alive = false;
    StopSounds();
    throttle = 0;
    for (std::int32_t id : {1106, 1110}) {
      // Factory objects 1106 and 1110 are created at the tank. 1110 gets hot spot (25,50), sits 7
      // px lower and is owned by this player.
      std::vector<GameObject*> made = ObjectFactory::CreateObject(*world, id);
      for (GameObject* o : made) {
        if (id == 1106) {
          o->MoveTo(x, y);
        } else {
          o->SetHotSpot(25, 50);
          o->MoveTo(x, y + 7);
          o->owner = Handle();
        }
        world->InsertObject(o);
      }
    }
  }
  const double step = static_cast<double>(world->step);
  // With a world step of 0, no controls are read and nothing turns, but the base update still
  // runs.
  if (alive && world->step != 0) {
    ReadControls();
    auto act = [this](PlayerAction a) { return actions[static_cast<std::size_t>(a)]; };
    // The new hull heading is gathered here and applied only after GOMoving::Update, so this
    // frame's move uses the old heading.
    double turned = heading;
    // With the turret key held, left and right turn the turret offset instead of the hull. A 16 ms
    // step turns it by 16·π/1000 ≈ 0.05 rad.
    if (!act(ActTurret)) {
      if (turretSoundOn) {
        world->StopSound(SfxTurretEngine);
        turretSoundOn = 0;
      }
      if (act(ActRight))
        turned -= step * turnRate;
      else if (act(ActLeft))
        turned += step * turnRate;
    } else {
      const bool turning = act(ActRight) || act(ActLeft);
      if (act(ActRight))
        turretOffset -= step * turretTurnRate;
      else if (act(ActLeft))
        turretOffset += step * turretTurnRate;
      // The turret loop plays only while the turret is actually turning.
      if (turning && !turretSoundOn) {
        world->PlaySound(SfxTurretEngine, kEffectLoop);
        turretSoundOn = 1;
      } else if (!turning && turretSoundOn) {
        world->StopSound(SfxTurretEngine);
        turretSoundOn = 0;
      }
    }
    // Forward wins when both forward and back are pressed.
    throttle = act(ActForward) ? 1 : act(ActBack) ? -1 : 0;
    if (throttle != 0 && !engineSoundOn) {
      world->PlaySound(engineSound(number), kEffectLoop);
      engineSoundOn = true;
    } else if (throttle == 0 && engineSoundOn) {
      world->StopSound(engineSound(number));
      engineSoundOn = false;
    }
    if (act(ActWeapon)) {
      if (weaponKeyLatch == 0) {
        weapons->Next();
        weaponKeyLatch = kWeaponLatchMs;
      }
    } else {
      weaponKeyLatch = 0;
    }
    // Fires only with a selected weapon that reports it can fire. The flash starts only when Fire
    // returns a projectile.
    if (Weapon* w = weapons->selected; act(ActFire) && w && w->CanFire()) {
      // Shots leave the barrel with a flash; mines, bombs and air strikes do not.
      if (dynamic_cast<GOProjectile*>(w->Fire(x + 1, y - 1, turretAngle, kMuzzle))) {
        flashOn = true;
        flashAt = world->now;
      }
    }
    GOMoving::Update();
    heading = intoHalfTurn(turned);
    turretOffset = intoHalfTurn(turretOffset);
    // The offset is rounded to whole steps by magnitude and then signed, so left and right round
    // alike. For example, 0.15 rad is 1.53 steps, which rounds to 2, giving 0.196.
    turretOffsetShown = Sign(turretOffset) * std::round(std::fabs(turretOffset) / kDirStep) * kDirStep;
    // The turret angle is snapped to the 64 drawable directions.
    turretAngle = std::round(WrapAngle(heading + turretOffsetShown) / kDirStep) * kDirStep;
    // Rounding can land on 64 steps, a full turn, which is stored as 0.
    if (turretAngle >= 2 * kPi - 1e-9) turretAngle = 0;
  } else {
    GOMoving::Update();
  }
  frame = directionFrame(heading);
  // A dead tank shows frame 64, the wreck turret.
  turret->frame = alive ? directionFrame(turretAngle) : 64;
  world->QueryRect(MsgTouch, this, 0, 0, 0, 0);
  // The cells of the image now and where it was marked for either page: a
  // page that was not shown yet when this update ran still gets its old
  // picture of the tank erased.
  const int page = drawPage() & 1;
  for (auto [px, py] :
       {std::pair{x, y}, std::pair{markedX[0], markedY[0]}, std::pair{markedX[1], markedY[1]}})
    MarkImageDirty(px, py);
  // Only the page being drawn records where the tank is now. The other page keeps its older
  // position until its own turn.
  markedX[page] = x;
  markedY[page] = y;
  blend = 256;
  turret->blend = 256;
}

void GOPlayer::Draw(std::int32_t offsetX, std::int32_t offsetY) {
  if (alive) {
    const std::int32_t h = height;
    // The body is drawn with height 40, 8 px higher, and the real height is restored straight
    // after.
    height = 40;
    GOMoving::Draw(offsetX, offsetY - 8);
    height = h;
  }
  turret->DrawAt(x, y, offsetX, offsetY - 8);
  // While the tank is blended, the flash, marker and health bar are not drawn.
  if (blend != 256) return;
  if (const int f = MuzzleFlashFrame(); f >= 0) {
    muzzleFlash->frame = f;
    muzzleFlash->DrawAt(
        static_cast<std::int32_t>(std::lround(x + 1 + kFlashDistance * std::cos(turretAngle))),
        static_cast<std::int32_t>(std::lround(y - 1 - kFlashDistance * std::sin(turretAngle))), offsetX,
        offsetY);
  }
  marker->DrawAt(x - hotX, y - hotY, offsetX, offsetY);
  // 867 and 434 split kPlayerMaxHealth (1300) into thirds.
  healthBar->frame = health >= 867 ? 0 : health >= 434 ? 1 : 2;
  // The bar runs from 5 px when empty to 35 px when full. Health 650 gives 20 px.
  healthBar->width = 5 + 30 * health / kPlayerMaxHealth;
  healthBar->DrawAt(x - hotX, y - hotY, offsetX, offsetY);
}

int GOPlayer::MuzzleFlashFrame() const {
  if (!flashOn || !alive || !world) return -1;
  // Unsigned subtraction keeps the elapsed time right even if the world clock wraps.
  const std::uint32_t since = world->now - flashAt;
  return since < kFlashFirstMs ? 0 : since < kFlashEndMs ? 1 : -1;
}

void GOPlayer::DrawScaled(std::int32_t px, std::int32_t py, std::int32_t offsetX, std::int32_t offsetY,
                          double s, Surface* target) {
  if (!alive) return;
  // The 8 px body shift, scaled and rounded: scale 0.5 gives 4.
  const std::int32_t shift = static_cast<std::int32_t>(std::floor(8 * s + 0.5));
  const std::int32_t h = height;
  height = 40;
  GOMoving::DrawScaled(px, py + shift, offsetX, offsetY, s, target);
  height = h;
  turret->DrawScaled(px, py + shift, offsetX, offsetY, s, target);
}

void GOPlayer::SetSurface(Surface* source) {
  // The body and all four sprites switch sheets together so that none keeps drawing from the old
  // surface.
  GOMoving::SetSurface(source);
  turret->SetSurface(source);
  marker->SetSurface(source);
  healthBar->SetSurface(source);
  muzzleFlash->SetSurface(source);
}

void GOPlayer::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                             std::int32_t c, std::int32_t d) {
  // A tank ignores its own messages.
  if (sender == this) return;
  switch (id) {
    case MsgGroundBlast:
    case MsgDamage:
      // A shield blocks all damage. Negative damage counts as 0, and health stops at 0, which the
      // next Update turns into death.
      if (!(effects & EffectShield)) health = std::max(0, health - std::max(0, a));
      return;
    case MsgLineProbe:
      return;
    case MsgFindTarget:
      // Dead or invisible tanks do not answer target searches.
      if (alive && !(effects & EffectInvisible) && sender)
        sender->HandleMessage(MsgTargetHere, this, x, y, 0, 0);
      return;
    case MsgEffectOn:
      effects |= a;
      // Effects are ORed in, but the speed and blend changes react only when the message carries
      // exactly that single bit.
      if (a == EffectSpeed) topSpeed = settings.vehicleSpeedChecked() * 0.01 * 1.6;
      // The see-through blend is used only on 16-bit or deeper surfaces.
      if (a == EffectInvisible && surface && surface->depth() >= 16) blend = turret->blend = 25;
      return;
    case MsgEffectOff:
      effects &= ~a;
      if (a == EffectSpeed) topSpeed = settings.vehicleSpeedChecked() * 0.01;
      return;
    case MsgCollect:
      weapons->AddAmmo(a, b);
      return;
    case MsgFlagCall:
      if (sender) sender->HandleMessage(MsgReply, this, 0, 0, 0, 0);
      return;
    case MsgRepair: {
      const std::int32_t before = health;
      health = std::min(health + std::max(0, a), kPlayerMaxHealth);
      // The repair sound plays when health crosses a hundreds boundary: 450→520 plays it, 450→480
      // does not.
      if (health / 100 != before / 100) world->PlaySound(SfxRepair, 0);
      return;
    }
    default:
      GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
}

void GOPlayer::DrawPanel(Surface* target, int page, bool full) {
  if (!target) return;
  // Only pages 0 and 1 exist, and each has its own dirty flags.
  page &= 1;
  const Rect& R = panel;
  if (R.width() <= 0 || R.height() <= 0) return;
  Surface* menu = display.menuBitmap.get();
  Surface* sheet = surface;
  auto background = [&](const Rect& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    if (menu)
      tile(backgroundTile, menu, target, &r, false);
    else
      host::video::fill(target, &r, 0);
  };
  // A is the health gauge box in the upper right half of the panel. B is the same size 25 px lower
  // and holds the ammo readout.
  const Rect A{R.right - 70, R.top + 6, R.right - 6, (R.top + R.bottom) / 2 - 6};
  const Rect B{A.left, A.top + 25, A.right, A.bottom + 25};
  bool drew = false;
  if (full) {
    background(R);
    if (sheet) {
      const Rect logo{584, 1040, 626, 1055};
      host::video::bltFast(target, R.right - 120, R.top + 5, sheet, &logo, host::video::kBltSrcColorKey);
    }
    const Rect square{R.left + 8, R.top + 8, R.left + 18, R.top + 18};
    host::video::fill(
        target, &square,
        target->mapRgb(kPlayerColours[number][0], kPlayerColours[number][1], kPlayerColours[number][2]));
    const Rect divider{R.left + 6, (R.top + R.bottom) / 2, R.right - 6, (R.top + R.bottom) / 2 + 1};
    host::video::fill(target, &divider, target->mapRgb(81, 15, 0));
    // The bevels are drawn while the target is locked and recorded as display.lockedSurface. If
    // the lock fails, they are skipped.
    if (target->lock(display.lockInfo) == host::kOk) {
      display.lockedSurface = target;
      bevel(A, false, 1, uiColorDark, uiColorLight, 0);
      bevel(B, false, 1, uiColorDark, uiColorLight, 0);
      bevel(Rect{R.left + 2, R.top + 2, R.right - 2, R.bottom - 2}, true, 1, uiColorDark, uiColorLight, 0);
      bevel(square, true, 1, uiColorDark, uiColorLight, 0);
      target->unlock();
      display.lockedSurface = nullptr;
    }
    // The name font is built once, on the first full panel draw.
    static host::text::Font nameFont(host::text::FontSpec{"paddington", 20, 10, 400});
    const Rect nameRect{R.left + 25, R.top + 4, R.left + 225, R.top + 24};
    if (menu && nameFont.usable())
      drawTexturedText(settings.playerSetups[number].name, nameRect, menu, 0, 1142, nameFont,
                       host::text::kAlignVCenter, target);
    drew = true;
  }
  if (full || panelDirty[page]) {
    // Gauge rows are 13 px apart on the sheet, one per health band.
    const std::int32_t band = health >= 867 ? 0 : health >= 434 ? 13 : 26;
    // The gauge is 64 px wide at full health: 650 gives 32 px, and the rest of A is repainted as
    // background.
    const std::int32_t w = 64 * health / kPlayerMaxHealth;
    if (sheet && w > 0) {
      const Rect src{520, 1040 + band, 520 + w, 1053 + band};
      host::video::bltFast(target, A.left, A.top, sheet, &src, 0);
    }
    background(Rect{A.left + std::max(0, w), A.top, A.right, A.bottom});
    panelDirty[page] = false;
    drew = true;
  }
  if (full || panelDirty[2 + page]) {
    static constexpr Rect kIcons[3] = {
        {460, 1400, 480, 1420}, {620, 1400, 640, 1420}, {640, 1400, 660, 1420}};
    for (int i = 0; i < 3; ++i) {
      const std::int32_t ix = R.right - 210 + 25 * i, iy = R.top + 3;
      // Effect bit i (shield 1, speed 2, invisible 4) shows icon i. A cleared bit repaints its
      // square.
      if ((effects & (1 << i)) && sheet)
        host::video::bltFast(target, ix, iy, sheet, &kIcons[i], host::video::kBltSrcColorKey);
      else
        background(Rect{ix, iy, ix + 20, iy + 20});
    }
    panelDirty[2 + page] = false;
    drew = true;
  }
  // The weapon set ticks on every panel draw with the world's step, or 0 without a world.
  weapons->Tick(world ? world->step : 0);
  if (full || weapons->iconsDirty[page]) {
    background(Rect{R.left + 5, R.top + 28, R.left + 205, R.top + 48});
    background(Rect{R.right - 220, R.top + 28, R.right - 78, R.top + 48});
    // On a narrow panel the name box starts after the icons row, not under it.
    const std::int32_t iconsEnd = R.left + 5 + weapons->Count() * kWeaponIconSpacing + 4;
    weapons->DrawIcons(target, page, R.left + 5, R.top + 28, kWeaponIconSpacing,
                       Rect{std::max(R.right - 280, iconsEnd), R.top + 28, R.right - 80, R.top + 48});
    drew = true;
  }
  if (full || weapons->ammoDirty[page]) {
    background(B);
    weapons->DrawAmmo(target, page, Rect{B.left + 2, B.top, B.right + 2, B.bottom});
    drew = true;
  }
  // The wreck pattern covers the panel after any redraw of a dead player, so partial updates do
  // not uncover live-looking parts.
  if (!alive && drew && sheet) {
    const Rect wreck{660, 860, 800, 920};
    tile(wreck, sheet, target, &R, true);
  }
}

void RegisterPlayerObjects() {
  // A static initialised by a lambda, so the factory function is registered only once however
  // often this is called.
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      // Only ids 500 to 503 are handled here. Any other id yields an empty list for other factory
      // functions to handle.
      if (typeId < kPlayerTypeId || typeId > kPlayerTypeId + 3) return {};
      // A random one of the 64 drawable headings.
      const double heading = (world.Random() % 64) * kDirStep;
      return {new GOPlayer(typeId - kPlayerTypeId, world.Sheet(), heading)};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
