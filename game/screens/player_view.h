// A player view: one rectangle of the screen showing the world around one
// player. Each frame it glides its camera after the player (dead zone and
// look-ahead), may merge with neighbouring views while their players are
// close together, scrolls the picture already on the page by a copy within
// the page and redraws only the cells that changed since that page was last
// drawn. Cells holding a translucent object are composed on a scratch surface
// of the view's own, so the sheet is never written.
#pragma once

#include <cstdint>
#include <memory>

#include "world/world.h"

namespace bv {

// ---- camera arithmetic (pure: positions in world pixels) ----------------------------

// A point the camera (its top-left corner) heads for.
struct CameraPoint {
  double x = 0, y = 0;
};
// The dead zone: the camera stays where it is while the target lies within
// `margin` of it; beyond, it heads for the point `margin` short of the target
// on the line from the camera.
CameraPoint DeadZonePoint(double camX, double camY, double targetX, double targetY, double margin);
// The part of the way to its point the camera covers in a frame of `stepMs`:
// all of it while settling (the first frames, a world that is not running) or
// when already there; else an ease that grows with the distance, at most 1.
double GlideFraction(double distance, double stepMs, bool settling);

// Where a view of `use` is drawn from on a map of mapW x mapH pixels, and the
// part of `use` the map covers: along an axis where the map is narrower than
// the view the map is centred (a negative camera); else the camera is kept
// within the map.
struct DrawCamera {
  std::int32_t x = 0, y = 0;
  Rect area;
};
DrawCamera ClampCamera(std::int32_t camX, std::int32_t camY, const Rect& use, std::int32_t mapW,
                       std::int32_t mapH);

class PlayerView {
 public:
  // Camera centred on `followed`; `margin` is the dead-zone radius.
  PlayerView(World* world, GameObject* followed, const Rect& rect, std::int32_t margin);
  ~PlayerView();
  PlayerView(const PlayerView&) = delete;
  PlayerView& operator=(const PlayerView&) = delete;

  // New own rectangle; the margin becomes a tenth of its smaller side.
  void SetRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // The other views in merge order and whether merging with the first two is allowed.
  void SetNeighbours(PlayerView* first, PlayerView* second, PlayerView* third, bool mayMergeFirst,
                     bool mayMergeSecond);
  // One frame: follow, merge, glide, scroll, redraw the due cells and the
  // border on the draw target's surface and page.
  void Draw();
  // Redraw everything on both pages next time.
  void ForceRedraw() { forceRedraw[0] = forceRedraw[1] = 1; }

  World* world = nullptr;
  GameObject* followed = nullptr;
  Rect rect;
  std::int32_t margin = 50;
  std::int32_t viewW = 0, viewH = 0;
  std::int32_t camX = 0, camY = 0;
  std::int32_t pageCamX[2] = {0, 0}, pageCamY[2] = {0, 0};
  std::int32_t glideX = 0, glideY = 0;
  PlayerView* neighbours[3] = {nullptr, nullptr, nullptr};
  std::uint8_t mayMerge[2] = {0, 0};
  std::int32_t mode = 1, modeDrawn = 1;
  std::uint8_t forceRedraw[2] = {0, 0};
  std::uint8_t frameRedraw[2] = {0, 0};
  std::int32_t phase = 0;
  Rect drawnRect;
  std::uint8_t drawing = 1;
  std::int32_t watchTries = 0;
  std::int32_t watchTimer = 5000;

  // Frame colours of the border (set by the game screen).
  std::uint32_t frameDark = 0, frameLight = 0;
  // Cells filled with the background outside the map (the display's menu sheet tile when null).
  Surface* background = nullptr;

 private:
  Rect mergedRect_;
  std::unique_ptr<Surface> scratch_;
  // The steps of Draw, in order.
  // Follows a living neighbour's player some seconds after the own one died.
  void WatchSurvivor();
  // Sets `mode` (own, merged with a neighbour, all merged) and returns the
  // rectangle the view would show in it.
  Rect ChooseMode(std::int32_t mapW, std::int32_t mapH);
  // A changed mode starts a transition (`phase`) and a full redraw.
  void StartTransition();
  // The point the camera heads for; clears `draws` for a merged view that is
  // not the merged rectangle's top-left part.
  CameraPoint CameraTarget(const Rect& useRect, bool& draws) const;
  // Moves the camera part of the way to `point`; returns that part.
  double Glide(const CameraPoint& point);
  // Moves a running transition on; returns the rectangle to draw in this frame
  // (the previous one while the transition runs) and may clear `draws`.
  Rect AdvanceTransition(const Rect& useRect, double glided, bool& draws);
  // Scrolls, redraws the due cells and the border of the view on `page`.
  void DrawPage(Surface* target, int page, const Rect& use, const DrawCamera& camera);
  // Scrolls the page's picture by the camera's move; true when the page needs
  // a full redraw instead.
  bool ScrollPage(Surface* target, int page, const Rect& use, const DrawCamera& camera);
  void DrawBorder(Surface* target, const Rect& use, const Rect& area);
  // What the next frame compares with.
  void Remember(int page, const Rect& use, const DrawCamera& camera, bool draws);

  void DrawCells(Surface* target, int page, const Rect& view, std::int32_t offX, std::int32_t offY,
                 bool full);
  void FillBackground(Surface* target, const Rect& r);
};

}  // namespace bv
