// assetgen: the generators of all game data. Each generator registers itself
// with a name; `assetgen <game-folder> [name...]` runs the named ones (all of
// them when none is named) in name order.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace assetgen {

// Writes its files below gameDir; returns false (after printing why) on failure.
using GeneratorFn = std::function<bool(const std::filesystem::path& gameDir)>;

struct Registration {
  Registration(std::string name, GeneratorFn fn);
};

}  // namespace assetgen
