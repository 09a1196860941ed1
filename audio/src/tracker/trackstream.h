// Test and tool seam of the tracker streams.
#pragma once

#include "tracker/player.h"

namespace kx {

// The player of an initialised MODSTREAM1 or XMSTREAM1 (`stream` is the
// record), or null.
tracker::Player* trackerPlayerOf(const void* stream);

}  // namespace kx
