// The music synthesiser: a stereo render target, the instruments of the pieces (drums, bass,
// pads, plucks, leads, brass, bells) and the master effects (delay, reverb, limiter).
// Instruments add one note at a time into a StereoBuffer; a buffer can be circular, so that
// a loop is rendered with every tail wrapping round to its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen::music {

constexpr int kRate = 44100;

// Interleaved-free stereo float buffer. In circular mode every write lands at its frame
// index modulo the length.
class StereoBuffer {
 public:
  StereoBuffer(size_t frames, bool circular) : left(frames, 0.f), right(frames, 0.f), circular_(circular) {}
  size_t frames() const { return left.size(); }
  bool circular() const { return circular_; }
  // Adds a sample pair at a frame; frames past the end are dropped unless circular.
  void add(size_t frame, double l, double r) {
    if (frame >= left.size()) {
      if (!circular_) return;
      frame %= left.size();
    }
    left[frame] += static_cast<float>(l);
    right[frame] += static_cast<float>(r);
  }
  std::vector<float> left, right;

 private:
  bool circular_;
};

// Where a note goes: the dry mix plus sends to the echo and the reverb.
struct Bus {
  StereoBuffer* dry;
  StereoBuffer* echo;    // may be null
  StereoBuffer* reverb;  // may be null
};

// One note for an instrument. Times are in frames; pan -1 (left) .. +1 (right).
struct Note {
  size_t start = 0;
  size_t length = 0;  // gate length (release follows)
  double pitch = 60;  // MIDI note number (fractions allowed)
  double velocity = 1.0;
  double pan = 0.0;
  double echoSend = 0.0;
  double reverbSend = 0.0;
};

enum class Instrument {
  Kick,
  Snare,
  ClosedHat,
  OpenHat,
  Tom,  // pitched drum: pitch gives the tuning
  Crash,
  Bass,   // filtered saw bass
  Pad,    // detuned saw pad (one note of a chord)
  Pluck,  // short FM pluck for arpeggios
  Lead,   // pulse lead with delayed vibrato
  Brass,  // saw brass with an opening filter
  Bell,   // FM bell
};

// Renders one note of an instrument into the bus. seed varies noise between hits.
void playNote(Instrument instrument, const Note& note, const Bus& bus, uint64_t seed);

double midiToHz(double midi);

// Feedback echo over a whole buffer (delay in frames, left/right crossed), added into out.
void applyEcho(const StereoBuffer& send, StereoBuffer& out, size_t delayFrames, double feedback,
               double level);
// Small Schroeder reverb (comb and all-pass filters per channel), added into out.
void applyReverb(const StereoBuffer& send, StereoBuffer& out, double roomSize, double damping, double level);
// Removes DC and sub-sonic drift (high-pass at hz).
void removeDc(StereoBuffer& b, double hz);
// Soft limiter: unity below the knee, a smooth curve above it, never beyond the ceiling.
void softLimit(StereoBuffer& b, double knee, double ceiling);
// Scales the buffer so that its highest sample magnitude equals the given dBFS level.
void normalize(StereoBuffer& b, double peakDb);
// Fades the last frames out (and the first frames in) with raised-cosine ramps.
void fadeEdges(StereoBuffer& b, size_t fadeInFrames, size_t fadeOutFrames);
// Interleaved 16-bit PCM (rounded, clipped).
std::vector<int16_t> toPcm(const StereoBuffer& b);

}  // namespace assetgen::music
