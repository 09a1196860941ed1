/*
 * Process-wide SDL helpers. initSdl sets two hints under gSdlMutex and starts only the requested
 * subsystems that are not all running yet. sdlHasDisplay checks the active video driver's name.
 * The main window pointer is stored and read without the lock.
 */
#include "sdl_support.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace host::detail {
namespace {
std::mutex gSdlMutex;
void* gMainWindow = nullptr;
}  // namespace

bool initSdl(uint32_t sdlInitFlags) {
  std::lock_guard<std::mutex> lock(gSdlMutex);
  // Hints must be in place before the first SDL_Init of any subsystem.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if ((SDL_WasInit(sdlInitFlags) & sdlInitFlags) == sdlInitFlags) return true;
  return SDL_InitSubSystem(sdlInitFlags) == 0;
}

bool sdlHasDisplay() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void* mainSdlWindow() {
  return gMainWindow;
}
void setMainSdlWindow(void* window) {
  gMainWindow = window;
}

}  // namespace host::detail
