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
  void DrawCells(Surface* target, int page, const Rect& view, std::int32_t offX, std::int32_t offY,
                 bool full);
  void FillBackground(Surface* target, const Rect& r);
};

}  // namespace bv
