// The deterministic replay of a round: a map, a script of player actions per
// frame, a fixed seed and fixed frame times, run through the game screen on
// the null back ends (a manual clock, a silent sound sink, off-screen pages).
// Every frame yields a hash of the round's state (clock, every object's
// position, frame and life, the players' health, headings and turrets, and
// every 30th frame the drawn page), so two runs can be compared frame by frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input.h"

using namespace bv;

namespace replay {

struct Script {
  std::vector<std::uint8_t> map;                                // map file bytes
  std::uint32_t seed = 1;                                       // the random generator's seed
  int frames = 0;                                               // frames to run
  std::function<std::uint32_t(int frame)> frameMs;              // the time each frame takes
  std::function<PlayerActions(int frame, int player)> actions;  // what each player does
};

// Runs the script; one hash per frame.
std::vector<std::uint64_t> run(const Script& script);

// The script the replay tests and the committed hash use: four players on a
// 60 x 40 map with walls, driving, turning, turning turrets and switching
// weapons for 600 frames of 16-17 ms.
Script standardScript();

}  // namespace replay
