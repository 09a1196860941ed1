// Entry point of assetgen: runs the registered generators into a game folder.
#include <cstdio>
#include <map>
#include <set>

#include "generator.h"

namespace assetgen {
namespace {
// The map is a function-local static, so generators that register from static objects in other
// files find it built on first use, whatever order those objects are initialized in.
std::map<std::string, GeneratorFn>& registry() {
  static std::map<std::string, GeneratorFn> generators;
  return generators;
}
}  // namespace

// emplace keeps the first generator registered under a name; a later registration with the same
// name is silently dropped.
Registration::Registration(std::string name, GeneratorFn fn) { registry().emplace(std::move(name), std::move(fn)); }

}  // namespace assetgen

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assetgen <game-folder> [generator...]\n");
    return 2;
  }
  const std::filesystem::path gameDir = argv[1];
  // A set, so a name given twice runs once. Generators run in the registry's sorted name order,
  // not in command-line order.
  std::set<std::string> wanted(argv + 2, argv + argc);
  for (const auto& name : wanted) {
    if (!assetgen::registry().count(name)) {
      std::fprintf(stderr, "assetgen: unknown generator '%s'\n", name.c_str());
      return 2;
    }
  }
  for (const auto& [name, fn] : assetgen::registry()) {
    // An empty set means no names were given, and then every registered generator runs.
    if (!wanted.empty() && !wanted.count(name)) continue;
    if (!fn(gameDir)) {
      std::fprintf(stderr, "assetgen: generator '%s' failed\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
