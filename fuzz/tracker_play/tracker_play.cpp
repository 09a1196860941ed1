// Loads a module (the first byte chooses: even MOD, odd XM) and plays it for
// about a hundred ticks through the player on a stepped null device, mixing a
// little output after every tick, so that hostile effects, periods, offsets
// and envelopes meet the voices.
#include <host/sound.h>
#include <host/timer.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../song_checks.h"
#include "tracker/loaders.h"
#include "tracker/player.h"

namespace {

constexpr int kTicks = 120;
constexpr std::size_t kFramesPerTick = 32;

struct Setup {
  host::sound::Device* device = nullptr;
  Setup() {
    // The player's timer is started but never driven: ticks are run here.
    host::timer::setManualDrive(true);
    host::sound::Device::createNull(host::sound::Device::NullMode::Stepped, &device);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  if (size < 1) return 0;
  kx::tracker::Song song;
  const bool xm = data[0] & 1;
  const bool ok = xm ? kx::tracker::loadXm(data + 1, size - 1, song) : kx::tracker::loadMod(data + 1, size - 1, song);
  if (!ok) return 0;
  checkSong(song);
  kx::tracker::Player player(std::move(song));
  std::uint32_t detail = 0;
  if (!player.makeVoices(setup.device, &detail)) return 0;
  player.setLoop(true);
  player.play(false);
  std::vector<std::int16_t> out(kFramesPerTick * 2);
  for (int t = 0; t < kTicks; ++t) {
    player.tick();
    setup.device->advance(kFramesPerTick, out.data());
  }
  player.release();
  return 0;
}
