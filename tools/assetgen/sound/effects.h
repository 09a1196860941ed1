// The game's sound effects: one synthesis recipe per WAV file under wav/.
#pragma once

#include <string>
#include <vector>

#include "sound/dsp.h"

namespace assetgen::effects {

// All effects are mono 16-bit PCM at this rate. The helicopter loop relies on it: the game
// plays it at up to 26050 samples per second, i.e. a little above its natural pitch.
constexpr int kRate = 22050;

struct Effect {
  const char* fileName;  // below wav/
  bool looping;          // played as a seamless loop by the game
  double peakDb;         // peak level the file is scaled to, dBFS
  dsp::Buffer (*render)();
};

// Every effect file, in the order of the game's effect table.
const std::vector<Effect>& allEffects();

// Renders one effect, scaled to its level (and folded into a seamless loop when it loops).
dsp::Buffer renderEffect(const Effect& e);

}  // namespace assetgen::effects
