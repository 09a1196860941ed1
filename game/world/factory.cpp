// The object factory: the registered creation callbacks and the shared
// terrain objects.
#include "world/factory.h"

#include <utility>

#include "world/terrain.h"

namespace bv {

namespace {
struct Entry {
  int token;
  ObjectFactory::Callback callback;
};
// Callbacks added at run time, newest first; the built-in classes follow.
std::vector<Entry>& chain() {
  static std::vector<Entry> entries;
  return entries;
}
int nextToken = 1;

// The classes of the game, in chain order.
std::vector<GameObject*> builtIn(World& world, std::int32_t typeId) {
  if (GameObject* piece = CreateTerrainPiece(world, typeId)) return {piece};
  return {};
}
}  // namespace

std::vector<GameObject*> ObjectFactory::CreateObject(World& world, std::int32_t typeId) {
  // Copy the chain: a callback may itself create objects through the factory.
  const std::vector<Entry> entries = chain();
  for (const Entry& e : entries) {
    std::vector<GameObject*> made = e.callback(world, typeId);
    if (!made.empty()) return made;
  }
  return builtIn(world, typeId);
}

int ObjectFactory::Register(Callback callback) {
  const int token = nextToken++;
  chain().insert(chain().begin(), Entry{token, std::move(callback)});
  return token;
}

void ObjectFactory::Unregister(int token) {
  auto& entries = chain();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->token == token) {
      entries.erase(it);
      return;
    }
  }
}

}  // namespace bv
