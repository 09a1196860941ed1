// The object factory: turns a type id into world objects. Each object class
// contributes one creation callback; a callback recognises its own ids and
// returns what it made, or nothing. The result is a list (a turret and its
// base, a helicopter with its shadow, flag and helipad); a shared terrain
// piece appears in it as its one instance, never linked to anything else.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace bv {

class GameObject;
class World;

class ObjectFactory {
 public:
  // Creates the objects for a type id in `world` (which gives the sheet,
  // random numbers and the terrain registry). Callbacks are asked in chain
  // order; the first that returns something wins. Empty when no class claims
  // the id. The caller inserts every object (the world then owns it).
  using Callback = std::function<std::vector<GameObject*>(World& world, std::int32_t typeId)>;
  static std::vector<GameObject*> CreateObject(World& world, std::int32_t typeId);

  // Adds a callback at the front of the chain; the returned token removes it
  // (tests add their own classes this way).
  static int Register(Callback callback);
  static void Unregister(int token);
};

}  // namespace bv
