// What every song a loader accepts must satisfy; a breach aborts the run.
#pragma once

#include <cstdlib>

#include "tracker/song.h"

// Aborts the process at the first field a loaded song breaks, so that any accepted song whose
// counts, indices or ranges fall outside these limits stops the fuzz run.
inline void checkSong(const kx::tracker::Song& s) {
  if (s.channels < 1 || s.channels > kx::tracker::kMaxChannels) std::abort();
  // The restart position must index an existing order entry, so an empty order list always aborts.
  if (s.orders.empty() || s.orders.size() > 256 || s.restart >= s.orders.size()) std::abort();
  if (s.speed == 0 || s.tempo < 32) std::abort();
  for (const auto& p : s.patterns) {
    if (p.rows < 1 || p.rows > 256 || p.cells.size() != static_cast<std::size_t>(p.rows) * s.channels) std::abort();
    for (const auto& c : p.cells) {
      if (c.note > kx::tracker::kNoteKeyOff) std::abort();
    }
  }
  for (const auto& ins : s.instruments) {
    for (int i : ins.samples) {
      if (i < 0 || static_cast<std::size_t>(i) >= s.samples.size()) std::abort();
    }
    for (const auto* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
      if (e->count > 12) std::abort();
      // An envelope with count zero skips the point checks; otherwise its sustain and both loop
      // points must each index one of its count points.
      if (e->count && (e->sustain >= e->count || e->loopStart >= e->count || e->loopEnd >= e->count)) std::abort();
    }
  }
  for (const auto& smp : s.samples) {
    // A looping sample needs a nonzero loop length, and its start plus length, summed in size_t,
    // must not pass the end of its data.
    if (smp.loopType != 0 &&
        (smp.loopLength == 0 || static_cast<std::size_t>(smp.loopStart) + smp.loopLength > smp.data.size()))
      std::abort();
    if (smp.volume > 64) std::abort();
  }
}
