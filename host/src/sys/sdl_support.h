// Private to bvhost: SDL start-up shared by every module that uses SDL.
#pragma once

#include <cstdint>

namespace host::detail {

// Initialises the SDL subsystems in `sdlInitFlags` (SDL_INIT_*), once per
// process, after setting the hints every part of the program relies on:
// no SDL signal handlers (a killed game keeps its log as written) and no
// minimising on focus loss. False when SDL refuses.
bool initSdl(uint32_t sdlInitFlags);

// True when the SDL video subsystem runs on a driver that shows something
// (not "dummy" or "offscreen").
bool sdlHasDisplay();

// The SDL_Window* of the main window (owner of message boxes), or nullptr.
void* mainSdlWindow();
void setMainSdlWindow(void* window);

}  // namespace host::detail
