// Generator "effects": writes every effect of the game as wav/<Name>.wav.
#include <cstdio>

#include "generator.h"
#include "sound/effects.h"
#include "sound/wav.h"

namespace assetgen::effects {
namespace {

bool generateEffects(const std::filesystem::path& gameDir) {
  for (const Effect& e : allEffects()) {
    if (!writeWav(gameDir / "wav" / e.fileName, 1, kRate, dsp::toPcm16(renderEffect(e)))) return false;
  }
  return true;
}

const Registration reg("effects", generateEffects);

}  // namespace
}  // namespace assetgen::effects
