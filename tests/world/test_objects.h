// Small object classes of the world tests: a box that records the messages
// it gets, with a handler hook.
#pragma once

#include <functional>
#include <vector>

#include "world/game_object.h"
#include "world/moving.h"
#include "world/world.h"

using namespace bv;

namespace worldtest {

struct Received {
  std::int32_t id;
  GameObject* sender;
  std::int32_t a, b, c, d;
  std::int32_t curX, curY;
};

// A unique object of width x height with its hot spot at the top-left and a
// full hit box; remembers what it was told.
class Box : public GameObject {
 public:
  Box(std::int32_t w, std::int32_t h, std::uint8_t cat = 8) {
    width = w;
    height = h;
    hitBox = {0, 0, w, h};
    category = cat;
    layer = 2;
  }
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (sender == this) return;
    got.push_back({id, sender, a, b, c, d, world ? world->curX : 0, world ? world->curY : 0});
    if (hook) hook(id, sender, a, b, c, d);
    GameObject::HandleMessage(id, sender, a, b, c, d);
  }
  int Count(std::int32_t id) const {
    int n = 0;
    for (const Received& r : got) n += r.id == id;
    return n;
  }
  std::vector<Received> got;
  std::function<void(std::int32_t, GameObject*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)> hook;
};

// A mover with a box hit box and its hot spot in the middle of the box.
class Mover : public GOMoving {
 public:
  Mover(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
    hotX = w / 2;
    hotY = h / 2;
    hitBox = {0, 0, w, h};
    category = kCategoryVehicle;
    collidesWith = kCategoryVehicle | 1;
    layer = 2;
  }
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (id == MsgBlocked) ++blockedMessages;
    if (id == MsgReply) ++groundReplies;
    GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
  int blockedMessages = 0;
  int groundReplies = 0;
};

}  // namespace worldtest
