// The tracker player: plays a Song through device buffers. Every sample gets
// one device buffer per song channel (an original and its duplicates sharing
// the data); the device mixes the voices, the player only starts, stops,
// positions and retunes them, once per tracker tick.
//
// Timing: a periodic host timer of trunc(10000 / (4 x tempo)) ms drives an
// accumulator that runs one tick per exact tick length 1000 / (0.4 x tempo)
// ms on average. A tempo change moves the timer's period in place.
//
// Threads: the timer callback and the application's operations meet under
// the player's own mutex. release() kills the timer first (the kill waits for
// a running callback), so nothing of the player is used after it returns.
#pragma once

#include <korvax1x.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "tracker/song.h"

namespace host::sound {
class Device;
class Buffer;
}  // namespace host::sound

namespace kx::tracker {

// One pattern channel's play state.
struct ChannelState {
  int sample = -1;       // sample the next trigger starts (index into the voices), -1 none
  int voiceSample = -1;  // sample whose buffer this channel last started, -1 none
  int instrument = -1;
  std::int32_t period = 0;
  std::int32_t targetPeriod = 0;  // tone portamento
  int note = 0;                   // with the sample's relative note
  int finetune = 0;
  std::uint32_t c2spd = 8363;
  // The effect of the current row (kNoEffect when none runs) and its memories.
  int effect = 0xFFF;
  int param = 0;
  std::int32_t portaUp = 0, portaDown = 0, portaTone = 0;
  int vibratoSpeed = 0, vibratoDepth = 0, vibratoPosition = 0, vibratoWave = 0;
  int tremoloSpeed = 0, tremoloDepth = 0, tremoloPosition = 0, tremoloWave = 0;
  int volumeSlide = 0, volumeColumnSlide = 0;
  std::int32_t finePortaUp = 0, finePortaDown = 0;
  int fineVolumeUp = 0, fineVolumeDown = 0;
  int globalSlide = 0;
  // Running modulation: arpeggio replaces the period, vibrato adds to it,
  // tremolo adds to the volume; ending them drops the modulation.
  int arpX = 0, arpY = 0, arpTick = 0;
  bool arpeggio = false;
  std::int32_t arpPeriod = 0, vibratoDelta = 0;
  int tremoloDelta = 0;
  int volume = 0;   // 0..64
  int panning = 128;  // 0..255
  int envelopeVolume = 64;
  int fadeout = 65536;
  int envelopePan = 128;
  std::uint32_t volumeEnvelopePos = 0, panEnvelopePos = 0;
  bool envelopeStarted = false;  // the envelopes have been read since the instrument was set
  bool keyOff = false;
  bool cut = false;
  int cutTick = 0;    // tick of the row at which the voice is cut (0: none)
  int delayTick = 0;  // tick of the row at which a triggered note starts
  bool retrigger = false;
  int retriggerInterval = 0;
  bool trigger = false;
  std::uint32_t sampleOffset = 0;
  double estimate = 0.0;  // the voice's play position in samples, by time
};

class Player {
 public:
  static constexpr int kNoEffect = 0xFFF;

  explicit Player(Song song);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Builds the device buffers of every sample (and of the silent sample of XM
  // songs). False with the device's result in `*detail` when one cannot be
  // made; what was made is released.
  bool makeVoices(host::sound::Device* device, std::uint32_t* detail);
  // Kills the timer (waiting for a running callback), stops and releases
  // every voice. Nothing runs afterwards.
  void release();

  // Application operations (take the player's lock).
  void setLoop(bool loop);
  // Starts the song (and the timer, once); with `resumeVoices` restarts the
  // voices that were sounding when it was paused. False when already playing.
  bool play(bool resumeVoices);
  void pause();
  void setMasterVolume(float volume);
  void setPanPower(float power);
  // Jumps to order `position` at the next row; false when not below the
  // song length.
  bool seekPosition(std::uint16_t position);
  // Copies the entries.
  void setNotifyList(const st_KX_Notify* list, long count);
  bool playing();

  struct Status {
    bool playing;
    float masterVolume, panPower;
    std::uint16_t row, patternRows, position;
    std::uint8_t tempo, speed;
  };
  Status status();

  // One timer period: the accumulator, and a tick when one is due (locks).
  void onTimer();
  // One tracker tick (no lock: the timer callback, or a test that drives the
  // player by hand).
  void tick();

  // Introspection (tests, kxrender).
  const Song& song() const { return song_; }
  const ChannelState& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  // The buffer channel `c` last started, or null.
  host::sound::Buffer* voice(int c) const;
  int tickInRow() const { return tick_; }
  int row() const { return row_; }
  int position() const { return position_; }
  int globalVolume() const { return globalVolume_; }
  std::uint32_t timerPeriodMs() const { return periodMs_; }
  double exactTickMs() const { return exactTickMs_; }
  std::uint64_t ticks() const { return tickCount_; }
  // Rows read so far (a row held by a pattern delay counts once).
  std::uint64_t rowsRead() const { return rowsRead_; }

 private:
  struct Jump {
    bool pending = false;
    int position = 0, row = 0;
  };

  const Pattern& patternAt(int position) const;
  void startTimer();
  void setTempo(int tempo);
  void endOfSong();
  void advanceRow();
  void processRow();
  void channelRow(int c, const Cell& cell);
  void volumeColumn(ChannelState& s, std::uint8_t v);
  void rowEffect(int c, ChannelState& s, const Cell& cell, int chosen);
  void tickEffects(ChannelState& s);
  void envelopes(ChannelState& s);
  void updateVoice(int c, ChannelState& s);
  int chooseSample(const Instrument& ins, int note) const;
  std::int32_t periodOf(const ChannelState& s, int note) const;
  void notify(const Cell& cell);
  void stopVoices();

  Song song_;
  Pattern empty_;
  std::vector<ChannelState> channels_;
  // voices_[sample][channel]; the silent sample (XM) is the last entry.
  std::vector<std::vector<host::sound::Buffer*>> voices_;
  std::vector<std::uint32_t> voiceFrames_;  // frames in each sample's buffer
  int silent_ = -1;
  std::vector<st_KX_Notify> notifyList_;
  std::vector<host::sound::Buffer*> paused_;

  std::mutex m_;
  bool playing_ = false;
  bool loop_ = false;
  int tick_ = 0;
  int speed_ = 6, tempo_ = 125;
  std::uint32_t periodMs_ = 20;
  double exactTickMs_ = 20.0;
  double accumulator_ = 0.0;
  std::uint32_t timer_ = 0;
  int row_ = 0, position_ = 0;
  bool rowStarted_ = false;
  Jump jump_;
  int loopRow_ = 0, loopCounter_ = -1;
  int patternDelay_ = 0;
  int newSpeed_ = 0, newTempo_ = 0;
  int globalVolume_ = 64;
  float masterVolume_ = 1.0f;
  float panPower_ = 0.5f;
  std::uint64_t tickCount_ = 0;
  std::uint64_t rowsRead_ = 0;
};

}  // namespace kx::tracker
