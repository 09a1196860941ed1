// The MOD and XM loaders: parse a whole module image into a Song. Every count,
// index, length and loop taken from the data is bounded here; a module that
// cannot be played is refused (false), which the streams report as
// KX_ERR_FORMAT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tracker/song.h"

namespace kx::tracker {

// MOD: signatures "M.K." and "FLT4" (4 channels), "6CHN", "8CHN".
bool loadMod(const std::uint8_t* data, std::size_t size, Song& song);
// XM: "Extended Module:" followed by the fixed header layout.
bool loadXm(const std::uint8_t* data, std::size_t size, Song& song);

}  // namespace kx::tracker
