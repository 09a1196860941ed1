// Feeds arbitrary bytes to the XM loader; whatever it accepts must be a
// bounded song.
#include <cstddef>
#include <cstdint>

#include "../song_checks.h"
#include "tracker/loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kx::tracker::Song song;
  if (kx::tracker::loadXm(data, size, song)) checkSong(song);
  return 0;
}
