// Generator "music": the music tracks (snd/music/), the two jingles (snd/museff01.bve,
// snd/museff03.bve) and menuloop.mp3, the loop converter's input (in the game folder itself, where the loop converter looks for it and where the music
// scan of snd/ does not find it).
//
// The loop converter keeps 599 135 stereo frames of the decoded menuloop.mp3 starting at
// frame 1056. The menu loop is therefore rendered as a signal of exactly that period, and the
// MP3 is made so that its decoded frame 1056 is the loop's first frame:
//  - the encoder's input is the loop repeated (a rotation of it, plus pre-roll), long enough
//    to decode to about 27 s;
//  - lame puts 1105 frames of delay before its input (576 of padding and 529 of filter
//    delay), so decoded frame 1056 would still be silence; we encode without the bit
//    reservoir and cut off the first two MP3 frames. A decoder starting at the third frame
//    lacks only the overlap of its first granule, which reaches its output up to frame
//    1055 (33 synthesis slots of 32 frames); from 1056 on it decodes exactly what a decoder of
//    the whole stream gives at 1056 + 2 x 1152, i.e. input frame 2255.
// The build then runs the loop converter on menuloop.mp3 to make the game's snd/menuloop.bve.
#include <cstdio>
#include <exception>

#include "generator.h"
#include "music/encoder.h"
#include "music/pieces.h"
#include "sound/wav.h"

namespace assetgen::music {
namespace {

constexpr size_t kLoopFrames = 599135;  // frames the loop converter keeps
constexpr size_t kLoopCutFrame = 1056;  // first decoded frame it keeps
constexpr size_t kLameDelayFrames = 1105;
constexpr size_t kDroppedMp3Frames = 2;
constexpr size_t kFramesPerMp3Frame = 1152;
// Input frame that decodes at the converter's first kept frame.
constexpr size_t kLoopInputStart = kLoopCutFrame + kDroppedMp3Frames * kFramesPerMp3Frame - kLameDelayFrames;

// Interleaved PCM of the loop repeated from input frame 0 so that input frame kLoopInputStart
// holds the loop's frame 0.
std::vector<int16_t> loopRotation(const std::vector<int16_t>& loop, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  const size_t phase = kLoopFrames - kLoopInputStart % kLoopFrames;
  for (size_t i = 0; i < frames; ++i) {
    const size_t j = (i + phase) % kLoopFrames;
    out[2 * i] = loop[2 * j];
    out[2 * i + 1] = loop[2 * j + 1];
  }
  return out;
}

bool generateMusic(const std::filesystem::path& gameDir) {
  struct Pending {
    Mp3Job job;
    bool dropFrames;
  };
  std::vector<Pending> pending;
  bool ok = true;
  auto start = [&](std::vector<int16_t> pcm, const std::filesystem::path& out, Mp3Options opt, bool drop) {
    auto job = startMp3Encode(std::move(pcm), out, opt);
    if (!job) {
      ok = false;
      return;
    }
    pending.push_back({std::move(job), drop});
  };
  try {
    // The menu loop first: its encode is the longest.
    const std::vector<int16_t> loop = toPcm(renderLoop(menuLoop(), kLoopFrames));
    start(loopRotation(loop, 2 * kLoopFrames + kDroppedMp3Frames * kFramesPerMp3Frame),
          gameDir / "menuloop.mp3", {.kbps = 256, .bitReservoir = false}, true);

    start(toPcm(renderSong(roundOverJingle())), gameDir / "snd" / "museff03.bve", {.kbps = 160}, false);
    start(toPcm(renderSong(victoryJingle())), gameDir / "snd" / "museff01.bve", {.kbps = 160}, false);
    for (const Track& t : musicTracks()) {
      start(toPcm(renderSong(t.song)), gameDir / "snd" / t.fileName, {.kbps = 160}, false);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: bad score: %s\n", e.what());
    ok = false;
  }
  for (Pending& p : pending) {
    if (!finishMp3Encode(*p.job)) {
      ok = false;
      continue;
    }
    if (p.dropFrames && !dropLeadingFrames(gameDir / "menuloop.mp3", kDroppedMp3Frames)) ok = false;
  }
  return ok;
}

const Registration reg("music", generateMusic);

}  // namespace
}  // namespace assetgen::music
