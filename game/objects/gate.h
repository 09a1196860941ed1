// Sliding gates and the floor switches that work them.
//
// A gate (type ids 592-597: horizontal 3, 4, 5 cells long, then vertical) is
// placed by its second cell: its picture spans the two posts and the opening
// between them, its box only the opening. Closed it blocks ground movers
// (category 8) and holds the opening's path cost at impassable; open it lets
// everything through and the ground's own cost shows again. It opens at once
// when asked; it closes only once nothing that it would block stands in the
// opening, trying again every frame until then. Asked to open and to close in
// the same frame, it opens.
//
// A switch (598 opens, 599 closes) is pressed by a targetable ground object
// (a player or a ground monster) standing on it, and asks every gate within
// 30 pixels each frame while pressed.
#pragma once

#include <cstdint>

#include "world/game_object.h"

namespace bv {

inline constexpr std::int32_t kFirstGateId = 592, kLastGateId = 597;
inline constexpr std::int32_t kOpenSwitchId = 598, kCloseSwitchId = 599;
inline constexpr std::int32_t kSwitchReach = 30;

class GOGate : public GameObject {
 public:
  // The gate of type id 592-597 cut from `sheet`, closed, at its position
  // inside its (second) map cell.
  explicit GOGate(std::int32_t typeId, Surface* sheet);

  // Takes the requests of the last frame; on a change the sound, the picture,
  // the path costs and the dirty marks follow.
  void Update() override;
  // Probe answers, cost requests and the switches' requests.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  // Each cell row of a long vertical gate sorts as if the gate stood 12
  // pixels into that row, so it draws among the row's own objects.
  std::int32_t SortKey(std::int32_t row) override;

  bool closed = true;
  bool closeRequest = false;
  bool openRequest = false;

 private:
  // Sets the cost of every cell under the box (raising it only).
  void RaiseCosts();
};

class GOGateCtrl : public GameObject {
 public:
  // The switch of type id 598 (open) or 599 (close) cut from `sheet`.
  explicit GOGateCtrl(std::int32_t typeId, Surface* sheet);

  // While pressed: the request to the gates within reach; then released.
  void Update() override;
  // Pressed by the touch of a targetable ground object.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  bool pressed = false;
};

// Registers type ids 592-599 with the object factory (once per process).
void RegisterGateObjects();

}  // namespace bv
