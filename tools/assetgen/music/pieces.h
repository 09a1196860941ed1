// The game's music, written as scores for the sequencer (score.h).
#pragma once

#include <vector>

#include "music/score.h"

namespace assetgen::music {

struct Track {
  const char* fileName;  // below the music folder
  Song song;
};

// The tracks of the music folder: three pieces of one and a half minutes each, in different
// keys and tempi.
std::vector<Track> musicTracks();

// Jingle of a decided round: a short sting, about four and a half seconds.
Song roundOverJingle();

// Jingle of a won match: a fanfare with drums, about ten seconds.
Song victoryJingle();

// The menu loop: eight bars that repeat seamlessly (rendered with renderLoop).
Song menuLoop();

}  // namespace assetgen::music
