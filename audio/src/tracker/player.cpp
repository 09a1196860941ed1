/*
 * Plays a Song through a sound device. makeVoices turns each sample that has data into one device
 * buffer per channel, plus a silent buffer in the XM modes, and a periodic host timer calls
 * onTimer, which runs tick. On a row's first tick, tick moves the position on and channelRow reads
 * each cell: instrument, volume column, effect, then note. On the other ticks tickEffects applies
 * slides and modulation. Every tick, envelopes and updateVoice then push frequency, volume and pan
 * to each channel's buffer and start new notes. Application calls and the timer callback share all
 * this state and each takes m_ first.
 */
#include "tracker/player.h"

#include <host/sound.h>
#include <host/sync.h>
#include <host/timer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine.h"
#include "tracker/periods.h"

namespace kx::tracker {
namespace {

namespace snd = host::sound;

// Device buffer flags of a sample: global focus, volume, pan and frequency
// control, static; in hardware first, else in software. The silent sample:
// volume, pan, frequency, software, static.
constexpr std::uint32_t kVoiceFlagsHardware = 0x80E6;
constexpr std::uint32_t kVoiceFlagsSoftware = 0x80EA;
constexpr std::uint32_t kSilentFlags = 0xEA;
// Nominal rate of every voice buffer; each note sets its real frequency.
constexpr std::uint32_t kVoiceRate = 1000;
// A loop is unrolled to at least this many samples, and a looping voice is
// moved back by whole loop units once its position is this close to the end
// of the unrolled data; at most 200000 Hz x 78 ms (tempo 32) pass per tick.
constexpr std::uint32_t kUnrollSamples = 32000;
// updateVoice moves a looping voice back once its estimated position is this close to the end of
// the unrolled data. At tempo 32 a tick is 78.125 ms, and 200000 Hz × 0.078125 s is 15625 frames,
// under 16000, so no tick can run off the end. kUnrollSamples is at least twice this.
constexpr double kRepositionMargin = 16000.0;
// The silent sample is 8-bit mono, so this byte count is also its frame count.
constexpr std::uint32_t kSilentBytes = 1000;

// The vibrato and tremolo waves, indexed by (position / 4) mod 64; amplitude
// 255. 0 sine, 1 ramp down, 2 square; 3 (random in other players) is the
// sine, so that playback stays repeatable.
constexpr int kSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                           255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// position / 4 picks one of 64 steps. Example at position 40 (step 10): sine gives 212, ramp gives
// 255 − 80 = 175, square gives 255.
int wave(int waveform, int position) {
  const int i = (position / 4) & 63;
  switch (waveform & 3) {
    case 1:
      return 255 - i * 8;  // 255 .. -249, falling
    case 2:
      return i < 32 ? 255 : -255;
    default:
      return i < 32 ? kSine[i] : -kSine[i - 32];
  }
}

// The negated comparison also sends NaN to the minimum, since every comparison with NaN is false.
std::uint32_t clampFrequency(double hz) {
  if (!(hz >= snd::kFrequencyMin)) return snd::kFrequencyMin;
  if (hz > snd::kFrequencyMax) return snd::kFrequencyMax;
  return static_cast<std::uint32_t>(std::lround(hz));
}

// The sample's data as the device plays it: unsigned 8-bit or signed 16-bit,
// with its loop unrolled.
std::vector<std::uint8_t> voiceData(const Sample& s, std::uint32_t* frames) {
  // A looping sample becomes its data up to loopStart followed by the loop unit repeated r times,
  // with r at least 2 and r × unit at least 32000. A ping-pong unit is the loop forward and then
  // reversed. Example: a 1000-frame forward loop is repeated 32 times.
  std::vector<std::int16_t> v;
  if (s.loopType == Sample::kNoLoop) {
    v = s.data;
  } else {
    const std::uint32_t ls = s.loopStart, le = s.loopStart + s.loopLength;
    std::vector<std::int16_t> unit(s.data.begin() + ls, s.data.begin() + le);
    if (s.loopType == Sample::kPingPong) unit.insert(unit.end(), s.data.rend() - le, s.data.rend() - ls);
    std::uint32_t r = 2;
    while (static_cast<std::uint64_t>(r) * unit.size() < kUnrollSamples) ++r;
    v.assign(s.data.begin(), s.data.begin() + ls);
    v.reserve(ls + r * unit.size());
    for (std::uint32_t k = 0; k < r; ++k) v.insert(v.end(), unit.begin(), unit.end());
  }
  *frames = static_cast<std::uint32_t>(v.size());
  std::vector<std::uint8_t> bytes;
  // 16-bit frames are written low byte first. 8-bit values are offset by 128, so signed 0 becomes
  // 128 and −128 becomes 0.
  if (s.sixteenBit) {
    bytes.resize(v.size() * 2);
    for (std::size_t k = 0; k < v.size(); ++k) {
      const auto u = static_cast<std::uint16_t>(v[k]);
      bytes[2 * k] = static_cast<std::uint8_t>(u & 0xFF);
      bytes[2 * k + 1] = static_cast<std::uint8_t>(u >> 8);
    }
  } else {
    bytes.resize(v.size());
    for (std::size_t k = 0; k < v.size(); ++k) bytes[k] = static_cast<std::uint8_t>(v[k] + 128);
  }
  return bytes;
}

// Makes a buffer holding `bytes` and `channels - 1` duplicates of it.
host::Status makeBuffers(snd::Device* device, const std::vector<std::uint8_t>& bytes, bool sixteen,
                         std::uint32_t flags, std::uint32_t fallbackFlags, int channels,
                         std::vector<snd::Buffer*>& out) {
  // Mono, at the nominal rate, with a block of 1 or 2 bytes and bytes per second of rate × block.
  const std::uint16_t align = sixteen ? 2 : 1;
  const snd::PcmFormat format{snd::kFormatPcm, 1, kVoiceRate, kVoiceRate * align, align,
                              static_cast<std::uint16_t>(sixteen ? 16 : 8), 0};
  snd::BufferDesc desc{flags, static_cast<std::uint32_t>(bytes.size()), &format};
  snd::Buffer* original = nullptr;
  host::Status st = device->createBuffer(desc, &original);
  // The second attempt is made only when the fallback flags differ.
  if (st != host::kOk && fallbackFlags != flags) {
    desc.flags = fallbackFlags;
    st = device->createBuffer(desc, &original);
  }
  if (st != host::kOk) return st;
  // The buffer is added to out before it is filled, so a failure further on still leaves it where
  // makeVoices's release frees it.
  out.push_back(original);
  void *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  st = original->lock(0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer);
  if (st != host::kOk) return st;
  // The copy is limited to the smaller of the locked size and the data.
  std::memcpy(p1, bytes.data(), std::min<std::size_t>(n1, bytes.size()));
  original->unlock(p1, n1, p2, n2);
  // out[c] becomes channel c's buffer. One buffer per channel lets every channel play the same
  // sample at its own position, frequency and volume.
  for (int c = 1; c < channels; ++c) {
    snd::Buffer* copy = nullptr;
    st = device->duplicateBuffer(original, &copy);
    if (st != host::kOk) return st;
    out.push_back(copy);
  }
  return host::kOk;
}

}  // namespace

// empty_ (64 blank rows) is played for any order entry naming a pattern that does not exist.
Player::Player(Song song) : song_(std::move(song)) {
  empty_.rows = 64;
  empty_.cells.assign(static_cast<std::size_t>(64 * song_.channels), Cell{});
  channels_.assign(static_cast<std::size_t>(song_.channels), ChannelState{});
  speed_ = song_.speed;
  tempo_ = song_.tempo;
  // tick_ starts at speed_ so the first tick wraps it to 1 and reads the first row.
  tick_ = speed_;
  // setTempo is called only to derive the tick lengths, since no timer exists yet.
  setTempo(tempo_);
}

Player::~Player() {
  release();
}

bool Player::makeVoices(snd::Device* device, std::uint32_t* detail) {
  *detail = 0;
  const bool xm = song_.mode != FreqMode::Mod;
  // The XM modes get one more slot, at index samples.size(), for the silent sample.
  voices_.assign(song_.samples.size() + (xm ? 1 : 0), {});
  voiceFrames_.assign(voices_.size(), 0);
  host::Status st = host::kOk;
  for (std::size_t i = 0; i < song_.samples.size() && st == host::kOk; ++i) {
    const Sample& s = song_.samples[i];
    // Samples with no data get no buffers, so their slot stays empty; voice() and updateVoice
    // treat an empty slot as nothing to play.
    if (s.data.empty()) continue;
    const std::vector<std::uint8_t> bytes = voiceData(s, &voiceFrames_[i]);
    st = makeBuffers(device, bytes, s.sixteenBit, kVoiceFlagsHardware, kVoiceFlagsSoftware, song_.channels,
                     voices_[i]);
  }
  if (xm && st == host::kOk) {
    // The silent sample: mid-scale unsigned 8-bit, so that it holds the
    // output at zero instead of a full negative offset.
    silent_ = static_cast<int>(song_.samples.size());
    voiceFrames_[static_cast<std::size_t>(silent_)] = kSilentBytes;
    st = makeBuffers(device, std::vector<std::uint8_t>(kSilentBytes, 0x80), false, kSilentFlags, kSilentFlags,
                     song_.channels, voices_[static_cast<std::size_t>(silent_)]);
  }
  if (st != host::kOk) {
    *detail = static_cast<std::uint32_t>(st);
    release();
    return false;
  }
  return true;
}

void Player::release() {
  // The timer id is taken and cleared under the lock, and the timer is stopped after the lock is
  // dropped. onTimer takes the same lock and playing_ is already false, so a callback that still
  // runs does nothing.
  std::uint32_t timer = 0;
  {
    std::lock_guard lock(m_);
    timer = timer_;
    timer_ = 0;
    playing_ = false;
  }
  if (timer) {
    host::timer::kill(timer);
    // Pairs with beginPeriod(1) in startTimer.
    host::timer::endPeriod(1);
  }
  std::lock_guard lock(m_);
  for (auto& buffers : voices_) {
    for (snd::Buffer* b : buffers) {
      b->stop();
      b->release();
    }
  }
  voices_.clear();
  paused_.clear();
  // With the buffers gone, voiceSample −1 makes voice(c) return null for every channel.
  for (ChannelState& s : channels_) s.voiceSample = -1;
}

const Pattern& Player::patternAt(int position) const {
  // position must index orders; the callers keep it below orders.size().
  const std::uint8_t index = song_.orders[static_cast<std::size_t>(position)];
  return index < song_.patterns.size() ? song_.patterns[index] : empty_;
}

// Gives the buffer channel c is sounding, or null when no voice is set or that sample has no
// buffers.
snd::Buffer* Player::voice(int c) const {
  const int v = channels_[static_cast<std::size_t>(c)].voiceSample;
  if (v < 0 || static_cast<std::size_t>(v) >= voices_.size() || voices_[static_cast<std::size_t>(v)].empty())
    return nullptr;
  return voices_[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)];
}

// ---------------------------------------------------------------------------
// Application operations

void Player::setLoop(bool loop) {
  std::lock_guard lock(m_);
  loop_ = loop;
}

// Returns false when already playing. The timer keeps running across pause, so only the first play
// starts it. With resumeVoices false the voices pause stopped are forgotten.
bool Player::play(bool resumeVoices) {
  std::lock_guard lock(m_);
  if (playing_) return false;
  playing_ = true;
  if (!timer_) startTimer();
  if (resumeVoices) {
    for (snd::Buffer* b : paused_) b->play(0);
  }
  paused_.clear();
  return true;
}

// Every channel's buffer is stopped; those reported as playing are remembered so play(true) can
// start them again.
void Player::pause() {
  std::lock_guard lock(m_);
  playing_ = false;
  paused_.clear();
  for (int c = 0; c < song_.channels; ++c) {
    snd::Buffer* b = voice(c);
    if (!b) continue;
    std::uint32_t status = 0;
    if (b->getStatus(&status) == host::kOk && (status & snd::kStatusPlaying)) paused_.push_back(b);
    b->stop();
  }
}

void Player::setMasterVolume(float volume) {
  std::lock_guard lock(m_);
  masterVolume_ = volume;
}

void Player::setPanPower(float power) {
  std::lock_guard lock(m_);
  panPower_ = power;
}

// Once a row has been read, the seek is queued as a jump that advanceRow takes at the next row.
// Example: at row 10, seeking to position 3 reads row 11 of that position's pattern, or its last
// row if shorter. Before the first row the position is set directly.
bool Player::seekPosition(std::uint16_t position) {
  std::lock_guard lock(m_);
  if (position >= song_.orders.size()) return false;
  // The row carries on in the new pattern (within its rows) from the next row.
  if (rowStarted_) {
    jump_ = Jump{true, position, row_ + 1};
  } else {
    position_ = position;
  }
  return true;
}

void Player::setNotifyList(const st_KX_Notify* list, long count) {
  std::lock_guard lock(m_);
  // A null list clears the notifications.
  notifyList_.assign(list, list + (list ? count : 0));
}

bool Player::playing() {
  std::lock_guard lock(m_);
  return playing_;
}

Player::Status Player::status() {
  std::lock_guard lock(m_);
  return Status{playing_,
                masterVolume_,
                panPower_,
                static_cast<std::uint16_t>(row_),
                patternAt(position_).rows,
                static_cast<std::uint16_t>(position_),
                static_cast<std::uint8_t>(tempo_),
                static_cast<std::uint8_t>(speed_)};
}

// ---------------------------------------------------------------------------
// Timing

void Player::setTempo(int tempo) {
  tempo_ = tempo;
  // periodMs_ is the whole-millisecond timer period, while exactTickMs_ is the real tick length.
  // Example: tempo 150 gives a 16 ms timer and 16.67 ms ticks; tempo 125 gives 20 and 20.
  periodMs_ = static_cast<std::uint32_t>(10000 / (4 * tempo));
  exactTickMs_ = 1000.0 / (0.4 * tempo);
  if (timer_) host::timer::setPeriod(timer_, periodMs_);
}

void Player::startTimer() {
  // Starting the accumulator at one period makes the first callback bring it to 0 and play a tick
  // at once.
  accumulator_ = periodMs_;
  host::timer::beginPeriod(1);
  timer_ = host::timer::start(periodMs_, [this](host::timer::TimerId) { onTimer(); },
                              host::timer::Kind::Periodic);
  // Without a timer, the resolution request made just above is ended here.
  if (!timer_) host::timer::endPeriod(1);
}

void Player::onTimer() {
  std::lock_guard lock(m_);
  if (!playing_) return;
  // Example at tempo 150: the accumulator goes 0 → tick → 16.67, then 0.67 with no tick, then
  // −15.33 → tick. The 16 ms timer thus averages one tick per 16.67 ms.
  accumulator_ -= periodMs_;
  // At a steady tempo this runs at most one tick. After a change from a slow
  // tempo to a fast one the ticks owed by the slow one's coarser timer are
  // caught up at once instead of trailing behind for many rows.
  for (int due = 0; accumulator_ <= 0.0 && due < 4 && playing_; ++due) {
    tick();
    accumulator_ += exactTickMs_;
  }
}

// ---------------------------------------------------------------------------
// Ticks and rows

void Player::tick() {
  if (!playing_) return;
  ++tickCount_;
  // tick_ runs 1..speed_; tick 1 is the row's tick.
  if (tick_ >= speed_) tick_ = 0;
  ++tick_;
  if (tick_ == 1) {
    // EEy sets patternDelay_ to y. The next y row-ticks only decrement it (0 and below), so the
    // row's ticks run y more times. Example with EE2: the counter goes 2 → 1 → 0 → −1, and only
    // the last reads a row.
    if (--patternDelay_ < 0) {
      patternDelay_ = 0;
      // rowStarted_ is false before the very first row and after a stop, so that row is read where
      // the position already is instead of stepping past it.
      if (rowStarted_) advanceRow();
      // advanceRow can end the song, and then no row is read.
      if (!playing_) return;
      processRow();
      rowStarted_ = true;
    }
  } else {
    // Slides and modulation act only on the ticks after the row's own.
    for (ChannelState& s : channels_) tickEffects(s);
  }
  for (int c = 0; c < song_.channels; ++c) {
    ChannelState& s = channels_[static_cast<std::size_t>(c)];
    envelopes(s);
    updateVoice(c, s);
  }
}

void Player::stopVoices() {
  for (int c = 0; c < song_.channels; ++c) {
    if (snd::Buffer* b = voice(c)) b->stop();
    channels_[static_cast<std::size_t>(c)].voiceSample = -1;
    // Clearing trigger keeps a note waiting on a delay from starting later.
    channels_[static_cast<std::size_t>(c)].trigger = false;
  }
}

void Player::endOfSong() {
  if (loop_) {
    // When looping, rowStarted_ stays set and play continues from the restart position at row 0.
    position_ = song_.restart;
    row_ = 0;
    return;
  }
  // The end without looping: the song and every voice stop.
  playing_ = false;
  position_ = 0;
  row_ = 0;
  rowStarted_ = false;
  stopVoices();
}

void Player::advanceRow() {
  const int from = position_;
  // A jump queued by B, D, E6 or a seek replaces the normal step to the next row.
  if (jump_.pending) {
    jump_.pending = false;
    position_ = jump_.position;
    row_ = jump_.row;
  } else if (++row_ >= patternAt(position_).rows) {
    row_ = 0;
    ++position_;
  }
  // A step or jump past the last order, such as B with a parameter at or above the order count,
  // ends or loops the song.
  if (position_ >= static_cast<int>(song_.orders.size())) {
    endOfSong();
    if (!playing_) return;
  }
  // The row is kept inside the pattern: a seek from row 63 asks for row 64, which becomes 63 in a
  // 64-row pattern.
  row_ = std::min<int>(row_, patternAt(position_).rows - 1);
  if (position_ != from) {
    loopRow_ = 0;
    // Pattern-loop state belongs to one position and is reset when the position changes.
    loopCounter_ = -1;
  }
}

void Player::notify(const Cell& cell) {
  // Each entry is tested against every channel's cell, so one row can set an event several times.
  // A NOTE value of −1 matches any non-zero note byte.
  for (const st_KX_Notify& n : notifyList_) {
    bool fire = false;
    switch (n.Kind) {
      case KX_NOTIFY_NOTE:
        fire = n.Value == cell.note || (n.Value == -1 && cell.note != 0);
        break;
      case KX_NOTIFY_EFFECT:
        fire = n.Value == cell.effect;
        break;
      case KX_NOTIFY_INSTRUMENT:
        fire = n.Value == static_cast<std::int8_t>(cell.instrument);
        break;
      default:
        break;
    }
    if (fire) host::sys::setEvent(n.Event);
  }
}

void Player::processRow() {
  ++rowsRead_;
  const Pattern& p = patternAt(position_);
  const int row = std::min<int>(row_, p.rows - 1);
  // Speed and tempo from F effects are gathered over the whole row and applied after every
  // channel. The last channel with a non-zero value wins, and a speed change takes effect at the
  // next row.
  newSpeed_ = newTempo_ = 0;
  for (int c = 0; c < song_.channels; ++c) {
    // Cells are stored row by row: with 4 channels, row 2 channel 1 is cell 9.
    const Cell& cell = p.cells[static_cast<std::size_t>(row * song_.channels + c)];
    notify(cell);
    channelRow(c, cell);
  }
  if (newSpeed_) speed_ = newSpeed_;
  if (newTempo_) setTempo(newTempo_);
}

int Player::chooseSample(const Instrument& ins, int note) const {
  // Notes 1..96 are looked up in the instrument's keymap; any other note uses its first sample.
  const std::size_t index = (note >= 1 && note <= 96) ? ins.map[static_cast<std::size_t>(note - 1)] : 0;
  if (index < ins.samples.size()) {
    const int s = ins.samples[index];
    if (!song_.samples[static_cast<std::size_t>(s)].data.empty()) return s;
  }
  // The XM silent sample keeps a channel sounding silence when the instrument has nothing for the
  // note.
  return silent_;  // -1 for MOD: nothing plays
}

std::int32_t Player::periodOf(const ChannelState& s, int note) const {
  return notePeriod(song_.mode, note, s.finetune, s.c2spd);
}

void Player::channelRow(int c, const Cell& cell) {
  ChannelState& s = channels_[static_cast<std::size_t>(c)];
  // A delayed note that never started is dropped with its row.
  s.cut = false;
  s.cutTick = 0;
  s.delayTick = 0;
  s.trigger = false;
  const int previousEffect = s.effect;
  const int effect = cell.effect;

  // Running modulation ends unless the row carries it on.
  if (effect != 4 && effect != 6) s.vibratoDelta = 0;
  if (effect != 7) s.tremoloDelta = 0;
  s.arpeggio = false;
  s.arpPeriod = 0;
  s.retrigger = false;
  s.volumeColumnSlide = 0;
  s.effect = kNoEffect;
  (void)previousEffect;

  // The instrument: the sample it gives for the note sets the channel's
  // volume, panning and tuning.
  int chosen = -2;  // -2: no instrument in the cell
  if (cell.instrument != kNoInstrument && cell.instrument < song_.instruments.size()) {
    s.instrument = cell.instrument;
    chosen = chooseSample(song_.instruments[cell.instrument], cell.note);
    // The silent sample's index is samples.size(), so it copies no settings but still restarts
    // envelopes and fadeout.
    if (chosen >= 0 && chosen < static_cast<int>(song_.samples.size())) {
      const Sample& smp = song_.samples[static_cast<std::size_t>(chosen)];
      s.volume = smp.volume;
      s.panning = smp.panning;
      s.finetune = smp.finetune;
      s.c2spd = smp.c2spd;
    }
    if (chosen >= 0) {
      s.envelopeVolume = 64;
      s.fadeout = 65536;
      s.envelopePan = 128;
      s.volumeEnvelopePos = s.panEnvelopePos = 0;
      s.envelopeStarted = false;
      s.keyOff = false;
    }
  }

  // The volume column comes after the instrument so it overrides the sample's volume, and effects
  // come after both. rowEffect runs before the note, so E5's finetune or c2spd is already set when
  // the note's period is worked out.
  volumeColumn(s, cell.volume);
  rowEffect(c, s, cell, chosen);

  // The note.
  if (cell.note >= 1 && cell.note < kNoteKeyOff) {
    int sample = chosen;
    // A note without an instrument uses the channel's last instrument; with none, −1 drops the
    // note.
    if (sample == -2) {
      sample = s.instrument >= 0 ? chooseSample(song_.instruments[static_cast<std::size_t>(s.instrument)], cell.note)
                                 : -1;
    }
    const int relative =
        (sample >= 0 && sample < static_cast<int>(song_.samples.size()))
            ? song_.samples[static_cast<std::size_t>(sample)].relativeNote
            : 0;
    const int note = std::clamp(cell.note + relative, kMinNote, kMaxNote);
    // Tone portamento (3 and 5) with a voice already sounding only sets the target. Without a
    // voice the note starts normally.
    if ((effect == 3 || effect == 5) && s.voiceSample >= 0) {
      s.targetPeriod = periodOf(s, note);
    } else if (sample >= 0) {
      s.sample = sample;
      s.note = note;
      s.period = periodOf(s, note);
      s.trigger = true;
      s.vibratoPosition = s.tremoloPosition = 0;
    }
  } else if (cell.note == kNoteKeyOff) {
    s.keyOff = true;
  }
  // Fine portamento moves the period the row has settled on, once.
  if (effect == 0xE && (cell.param >> 4) == 0x1) s.period = std::max(s.period - s.finePortaUp, kMinPeriod);
  if (effect == 0xE && (cell.param >> 4) == 0x2) s.period = std::min(s.period + s.finePortaDown, kMaxPeriod);
}

void Player::volumeColumn(ChannelState& s, std::uint8_t v) {
  const int low = v & 0x0F;
  // 0x10..0x50 set volume 0..64; 0x51..0x5F are capped at 64. 0xC0..0xCF set panning in steps of
  // 16, so 0xCF gives 240.
  if (v >= 0x10 && v <= 0x5F) {
    s.volume = std::min(v - 0x10, 64);
  } else if (v >= 0x60 && v <= 0x6F) {
    s.volumeColumnSlide = -low;
  } else if (v >= 0x70 && v <= 0x7F) {
    s.volumeColumnSlide = low;
  } else if (v >= 0x80 && v <= 0x8F) {
    s.volume = std::max(s.volume - low, 0);
  } else if (v >= 0x90 && v <= 0x9F) {
    s.volume = std::min(s.volume + low, 64);
  } else if (v >= 0xA0 && v <= 0xAF) {
    s.vibratoSpeed = low;
  } else if (v >= 0xB0 && v <= 0xBF) {
    s.vibratoDepth = low;
  } else if (v >= 0xC0 && v <= 0xCF) {
    s.panning = low * 16;
  } else if (v >= 0xD0 && v <= 0xDF) {
    s.panning = std::max(s.panning - low * 4, 0);
  } else if (v >= 0xE0 && v <= 0xEF) {
    s.panning = std::min(s.panning + low * 4, 255);
  }
}

void Player::rowEffect(int c, ChannelState& s, const Cell& cell, int chosen) {
  (void)c;
  (void)chosen;
  const int param = cell.param;
  // Slide amounts are stored ×4, in the player's period units. A zero parameter keeps the previous
  // amount so the effect continues with it.
  const int x = param >> 4, y = param & 0x0F;
  auto slideStep = [&] {
    // The upper nibble slides up and takes precedence: 0x32 slides by +3, 0x05 by −5, and 0x00
    // keeps the previous step.
    if (param) s.volumeSlide = x ? x : -y;
  };
  s.effect = cell.effect;
  s.param = param;
  switch (cell.effect) {
    case 0x0:
      if (param) {
        s.arpX = x;
        s.arpY = y;
        s.arpTick = 0;
        s.arpeggio = true;
      } else {
        s.effect = kNoEffect;
      }
      break;
    case 0x1:
      if (param) s.portaUp = param * 4;
      break;
    case 0x2:
      if (param) s.portaDown = param * 4;
      break;
    case 0x3:
      if (param) s.portaTone = param * 4;
      break;
    case 0x4:
      if (x) s.vibratoSpeed = x * 4;
      if (y) s.vibratoDepth = y;
      break;
    case 0x5:
    case 0x6:
    case 0xA:
      slideStep();
      break;
    case 0x7:
      if (x) s.tremoloSpeed = x * 4;
      if (y) s.tremoloDepth = y;
      break;
    case 0x8:
      s.panning = param;
      break;
    case 0x9:
      if (param) s.sampleOffset = static_cast<std::uint32_t>(param) * 256;
      break;
    case 0xB:
      // B jumps to row 0 of the order given by the parameter; a D later in the same row keeps that
      // position.
      jump_ = Jump{true, param, 0};
      break;
    case 0xC:
      s.volume = std::min(param, 64);
      break;
    case 0xD:
      // The break goes to row 0: of the position a jump of the same row
      // names, else of the next position.
      if (!jump_.pending) jump_ = Jump{true, position_ + 1, 0};
      jump_.row = 0;
      break;
    case 0xE:
      switch (x) {
        case 0x1:  // applied to the row's note, below
          if (y) s.finePortaUp = y * 4;
          break;
        case 0x2:
          if (y) s.finePortaDown = y * 4;
          break;
        case 0x4:
          s.vibratoWave = y;
          break;
        case 0x5:
          if (cell.note >= 1 && cell.note < kNoteKeyOff) {
            // MOD samples are tuned by their rate, XM ones by finetune.
            if (song_.mode == FreqMode::Mod) {
              s.c2spd = modFinetuneSpeed(y);
            } else {
              s.finetune = static_cast<std::int8_t>(y * 16);
            }
          }
          break;
        case 0x6:
          if (y == 0) {
            // E60 marks the loop start. E6y sets the counter to y on its first pass and jumps back
            // while the decremented counter is ≥ 0. With E62 the counter goes 2 → 1 (jump), 0
            // (jump), −1 (no jump), so the section plays 3 times and the next E6y starts afresh.
            loopRow_ = row_;
          } else {
            if (loopCounter_ < 0) loopCounter_ = y;
            if (--loopCounter_ >= 0) jump_ = Jump{true, position_, loopRow_};
          }
          break;
        case 0x7:
          s.tremoloWave = y;
          break;
        case 0x9:
          if (y) {
            s.retrigger = true;
            s.retriggerInterval = y;
          }
          break;
        case 0xA:
          if (y) s.fineVolumeUp = y;
          s.volume = std::min(s.volume + s.fineVolumeUp, 64);
          break;
        case 0xB:
          if (y) s.fineVolumeDown = y;
          s.volume = std::max(s.volume - s.fineVolumeDown, 0);
          break;
        case 0xC:
          // EC0 cuts at once; ECy at tick y of the row (tick 1 is the row's
          // own), so every y below the speed cuts at a definite tick.
          if (y == 0) {
            s.cut = true;
          } else {
            s.cutTick = y;
          }
          break;
        case 0xD:
          // tick_ counts from 1, so EDy starts the note on tick y + 1 (ED2 on tick 3) and ED0
          // starts it at once.
          s.delayTick = y + 1;
          break;
        case 0xE:
          patternDelay_ = y;
          break;
        default:
          break;
      }
      break;
    case 0xF:
      // Values below 32 set the speed and F00 is ignored; 32 and above set the tempo.
      if (param < 32) {
        if (param) newSpeed_ = param;
      } else {
        newTempo_ = param;
      }
      break;
    case 16:  // G: global volume
      globalVolume_ = std::min(param, 64);
      break;
    case 17:  // H: global volume slide, once per row
      if (param) s.globalSlide = param;
      // The upper nibble raises global volume and takes precedence, each unit counting 4: H20 adds
      // 8 and H03 takes 12, within 0..64.
      if (s.globalSlide >> 4) {
        globalVolume_ = std::min(globalVolume_ + (s.globalSlide >> 4) * 4, 64);
      } else {
        globalVolume_ = std::max(globalVolume_ - (s.globalSlide & 0x0F) * 4, 0);
      }
      break;
    case 21: {  // L: envelope position
      if (s.instrument >= 0) {
        const Instrument& ins = song_.instruments[static_cast<std::size_t>(s.instrument)];
        auto last = [](const Envelope& e) { return e.count ? e.x[e.count - 1u] : 0u; };
        // The position is capped at each envelope's last point; an envelope with no points caps it
        // at 0.
        s.volumeEnvelopePos = std::min<std::uint32_t>(param, last(ins.volumeEnvelope));
        s.panEnvelopePos = std::min<std::uint32_t>(param, last(ins.panningEnvelope));
      }
      break;
    }
    case 27:  // R: multi retrigger (without a volume change)
      if (y) {
        s.retrigger = true;
        s.retriggerInterval = y;
      }
      break;
    default:
      // Unknown effects leave kNoEffect, so tickEffects does nothing for them.
      s.effect = kNoEffect;
      break;
  }
}

void Player::tickEffects(ChannelState& s) {
  auto slideVolume = [&](int step) { s.volume = std::clamp(s.volume + step, 0, 64); };
  auto tonePorta = [&] {
    if (s.period < s.targetPeriod) {
      s.period = std::min(s.period + s.portaTone, s.targetPeriod);
    } else if (s.period > s.targetPeriod) {
      s.period = std::max(s.period - s.portaTone, s.targetPeriod);
    }
  };
  // The depth scales the wave's magnitude, so that the swing is the same
  // on both sides of the base.
  auto scaled = [](int depth, int w, int shift) { return w < 0 ? -((depth * -w) >> shift) : (depth * w) >> shift; };
  auto vibrato = [&] {
    // The ×4 puts vibrato in period units: depth 15 at the wave's peak gives (15 × 255 >> 7) × 4 =
    // 116.
    s.vibratoDelta = scaled(s.vibratoDepth, wave(s.vibratoWave, s.vibratoPosition), 7) * 4;
    s.vibratoPosition += s.vibratoSpeed;
  };
  if (s.volumeColumnSlide) slideVolume(s.volumeColumnSlide);
  switch (s.effect) {
    case 0x0:
      if (s.arpeggio) {
        // Four ticks: the note, + x, + y, and + y once more.
        s.arpTick = (s.arpTick + 1) & 3;
        const int offsets[4] = {0, s.arpX, s.arpY, s.arpY};
        s.arpPeriod = offsets[s.arpTick] ? periodOf(s, s.note + offsets[s.arpTick]) : 0;
      }
      break;
    case 0x1:
      s.period = std::max(s.period - s.portaUp, kMinPeriod);
      break;
    case 0x2:
      s.period = std::min(s.period + s.portaDown, kMaxPeriod);
      break;
    case 0x3:
      tonePorta();
      break;
    case 0x4:
      vibrato();
      break;
    case 0x5:
      tonePorta();
      slideVolume(s.volumeSlide);
      break;
    case 0x6:
      vibrato();
      slideVolume(s.volumeSlide);
      break;
    case 0x7:
      // Shift 6: depth 15 at the peak gives 59 volume units, clamped with the volume in
      // updateVoice.
      s.tremoloDelta = scaled(s.tremoloDepth, wave(s.tremoloWave, s.tremoloPosition), 6);
      s.tremoloPosition += s.tremoloSpeed;
      break;
    case 0xA:
      slideVolume(s.volumeSlide);
      break;
    default:
      break;
  }
}

namespace {

// The envelope's value at `pos`: linear between points; points at the same x
// are a step.
int envelopeValue(const Envelope& e, std::uint32_t pos) {
  int k = 0;
  while (k + 1 < e.count && e.x[static_cast<std::size_t>(k + 1)] <= pos) ++k;
  const auto ks = static_cast<std::size_t>(k);
  if (k + 1 >= e.count || e.x[ks + 1] == e.x[ks]) return e.y[ks];
  const int x0 = e.x[ks], x1 = e.x[ks + 1], y0 = e.y[ks], y1 = e.y[ks + 1];
  // Example with points (0, 64) and (10, 32): pos 5 gives 64 + (−32 × 5) / 10 = 48.
  return y0 + (y1 - y0) * (static_cast<int>(pos) - x0) / (x1 - x0);
}

// Moves an envelope on by one tick: held at the sustain point while the key
// is down; at the loop's end back to its start, except that a loop whose end
// is the sustain point lets go once the key is released.
void advanceEnvelope(const Envelope& e, std::uint32_t& pos, bool keyOff) {
  const bool sustain = (e.type & Envelope::kSustain) != 0;
  // While the key is down the position stops at the sustain point.
  if (sustain && !keyOff && pos == e.x[e.sustain]) return;
  ++pos;
  const bool released = sustain && keyOff && e.sustain == e.loopEnd;
  if ((e.type & Envelope::kLoop) && !released && pos >= e.x[e.loopEnd]) pos = e.x[e.loopStart];
  // Whatever the loop does, the position never passes the last point.
  pos = std::min<std::uint32_t>(pos, e.x[e.count - 1u]);
}

}  // namespace

void Player::envelopes(ChannelState& s) {
  // MOD songs have no envelopes, and a channel that never had an instrument has none to read.
  if (s.instrument < 0 || song_.mode == FreqMode::Mod) return;
  const Instrument& ins = song_.instruments[static_cast<std::size_t>(s.instrument)];
  // Each tick moves the envelopes on and then reads them; a note's first
  // tick reads their first point.
  const bool advance = s.envelopeStarted;
  s.envelopeStarted = true;
  const Envelope& ve = ins.volumeEnvelope;
  if (ve.on()) {
    if (advance) advanceEnvelope(ve, s.volumeEnvelopePos, s.keyOff);
    s.envelopeVolume = envelopeValue(ve, s.volumeEnvelopePos);
  }
  // After key-off the fadeout falls by twice the instrument's fadeout each tick (256 empties it in
  // 128 ticks). Without a volume envelope, key-off silences the note at once.
  if (s.keyOff) s.fadeout = ve.on() ? std::max(s.fadeout - 2 * ins.fadeout, 0) : 0;
  const Envelope& pe = ins.panningEnvelope;
  if (pe.on()) {
    if (advance) advanceEnvelope(pe, s.panEnvelopePos, s.keyOff);
    // Panning envelope values are ×4 into the 0..255 panning scale, with 128 as centre.
    s.envelopePan = 4 * envelopeValue(pe, s.panEnvelopePos);
  }
}

void Player::updateVoice(int c, ChannelState& s) {
  // ECy cuts on tick y of the row.
  if (s.cutTick && tick_ == s.cutTick) s.cut = true;
  // Retrigger counts from the row's tick: interval 3 restarts the note on ticks 1, 4, 7 and so on.
  if (s.retrigger && s.retriggerInterval && s.sample >= 0 && (tick_ - 1) % s.retriggerInterval == 0)
    s.trigger = true;
  // A new note uses its own sample; otherwise the voice already sounding is updated.
  const int sample = s.trigger ? s.sample : s.voiceSample;
  if (sample < 0 || static_cast<std::size_t>(sample) >= voices_.size()) return;
  auto& buffers = voices_[static_cast<std::size_t>(sample)];
  if (buffers.empty()) return;
  snd::Buffer* buffer = buffers[static_cast<std::size_t>(c)];

  // An arpeggio step replaces the period and vibrato is left out.
  const std::int32_t period = s.arpPeriod ? s.arpPeriod : s.period + s.vibratoDelta;
  const double hz = periodFrequency(song_.mode, period);
  const std::uint32_t frequency = clampFrequency(hz);

  const int volume = std::clamp(s.volume + s.tremoloDelta, 0, 64);
  double factor = (s.fadeout / 65536.0) * (s.envelopeVolume / 64.0) * (volume / 64.0) * (globalVolume_ / 64.0) *
                  masterVolume_;
  factor = std::clamp(factor, 0.0, 1.0);
  // Full volume (factor 1) gives 2000 × log10(0.25) ≈ −1204, and each halving lowers it by about
  // 602. Zero goes straight to the device minimum.
  const std::int32_t attenuation =
      factor <= 0.0 ? snd::kVolumeMin
                    : std::max<std::int32_t>(snd::kVolumeMin,
                                             static_cast<std::int32_t>(2000.0 * std::log10(factor / 4.0)));

  float panArg;
  if (song_.mode == FreqMode::Mod) {
    // MOD channels alternate sides by index, even channels getting panPower_ and odd ones its
    // negative.
    panArg = (c % 2 == 0) ? panPower_ : -panPower_;
  } else {
    // The envelope moves the pan only as far as the nearer edge allows: panning 128 with envelope
    // 192 gives 192, while panning 255 stays 255. p is then mapped so 0 gives 1.0, 128 gives 0 and
    // 256 gives −1.0.
    const int p = s.panning + (128 - std::abs(s.panning - 128)) * (s.envelopePan - 128) / 128;
    panArg = std::clamp((p - 128) / -128.0f, -1.0f, 1.0f);
  }
  const std::int32_t pan = panFromLinear(panArg);

  // No position is read back from the device, so each tick adds tick length × frequency frames:
  // 8363 Hz over 20 ms adds about 167 frames.
  s.estimate += exactTickMs_ / 1000.0 * frequency;
  const std::uint32_t frames = voiceFrames_[static_cast<std::size_t>(sample)];
  const std::uint32_t bytesPerFrame =
      (sample < static_cast<int>(song_.samples.size()) && song_.samples[static_cast<std::size_t>(sample)].sixteenBit)
          ? 2
          : 1;

  if (s.trigger) {
    // A delayed or cut note leaves trigger set and keeps the channel silent; a delayed note starts
    // on a later tick, and the next row clears the trigger.
    if (tick_ < s.delayTick || s.cut) {
      // A delayed note: the channel is silent until it starts.
      if (snd::Buffer* previous = voice(c)) previous->stop();
      return;
    }
    std::uint32_t offset = 0;
    // The offset applies only to the note that starts now, in frames up to the last one, and is
    // scaled to bytes: 904 on a 16-bit sample is 1024 frames, 2048 bytes.
    if (s.effect == 0x9) {
      offset = std::min(s.sampleOffset, frames ? frames - 1 : 0);
      s.effect = kNoEffect;
    }
    // The channel's previous buffer may belong to another sample, so it is stopped before the new
    // one starts.
    if (snd::Buffer* previous = voice(c)) previous->stop();
    buffer->setFrequency(frequency);
    buffer->setVolume(attenuation);
    buffer->setPan(pan);
    buffer->setCurrentPosition(offset * bytesPerFrame);
    buffer->play(0);
    s.voiceSample = sample;
    s.trigger = false;
    s.delayTick = 0;
    s.estimate = offset;
    return;
  }
  if (s.cut) {
    buffer->stop();
    return;
  }
  buffer->setFrequency(frequency);
  buffer->setPan(pan);
  buffer->setVolume(attenuation);
  if (sample < static_cast<int>(song_.samples.size())) {
    const Sample& smp = song_.samples[static_cast<std::size_t>(sample)];
    if (smp.loopType != Sample::kNoLoop && s.estimate >= frames - kRepositionMargin) {
      const double unit = smp.loopLength * (smp.loopType == Sample::kPingPong ? 2.0 : 1.0);
      // Example: loopStart 100 and a 1000-frame loop unrolled to 32100 frames. An estimate of
      // 16500 passes 32100 − 16000 and becomes 100 + fmod(16400, 1000) = 500. Ping-pong units are
      // twice the loop length, as unrolled.
      s.estimate = smp.loopStart + std::fmod(s.estimate - smp.loopStart, unit);
      buffer->setCurrentPosition(static_cast<std::uint32_t>(s.estimate) * bytesPerFrame);
    }
  }
}

}  // namespace kx::tracker
