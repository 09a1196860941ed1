// The program's start-up steps in their fixed order, the message loop, the main
// window's procedure, the failure path and the shutdown.
#include "app/app.h"

#include <host/text.h>

#include "app/sound.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/display.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "screens/control.h"

namespace bv {

namespace ui = host::ui;

namespace {

// Process-wide state of the frame (one program, one thread).
struct AppState {
  ui::Hwnd window = nullptr;
  int active = 0;  // last WM_ACTIVATEAPP wParam
  std::int32_t savedFontSmoothing = 0;
  bool smoothingOff = false;     // we switched font smoothing off
  bool startupComplete = false;  // the main menu became current
  bool finished = false;         // finiObjects has run
  bool terminating = false;      // a failure after start-up: the program ends
};
AppState app;

// While a Frame does not flip (a menu waiting for input), the loop would spin;
// it then sleeps so that a Frame starts at most this often.
constexpr std::uint32_t kIdleFrameMs = 8;

void switchFontSmoothingOff() {
  app.smoothingOff = true;
  host::text::setSystemFontSmoothing(0);
}

void restoreFontSmoothing() {
  app.smoothingOff = false;
  host::text::setSystemFontSmoothing(app.savedFontSmoothing);
}

bool initFailHook(const char* message) {
  return initFail(message);
}

}  // namespace

bool initFail(const char* message) {
  writeLog("initFail -funktion suoritus aloitettu");
  finiObjects();
  host::sys::messageBox(message ? message : "", "Error", host::sys::BoxIcon::None);
  if (app.startupComplete && !app.terminating) {
    // Failing after start-up (a display-mode change): nothing may run on the
    // released devices, so no screen stays current and the loop ends.
    app.terminating = true;
    currentControl = nullptr;
    ui::postQuitMessage(0);
  }
  return false;
}

void finiObjects() {
  if (app.finished) return;
  app.finished = true;
  writeLog("finiObjects -funktion suoritus aloitettu");
  display.controlSurface = nullptr;
  releaseDisplay();
  writeLog("DirectDraw objekti ja surfacet tuhottu");
  releaseInput();
  writeLog("DirectInput systeemit tuhottu");
  releaseSound();
  writeLog("DirectSound systeemi tuhottu");
  settings.save(userFilePath(UserFolder::Config, kSettingsFileName).c_str());
  if (app.smoothingOff) restoreFontSmoothing();
  writeLog("Loppu");
  closeAndDeleteLog();
}

bool startUp(host::Backend backend) {
  app.finished = false;
  app.terminating = false;
  // 1. The log.
  if (!openLog()) host::sys::beep();
  writeLog("Lokitiedosto avattu");
  // 2. The random generator.
  host::sys::seedRandomFromTime();
  setInitFailHandler(&initFailHook);
  // The sheets need neither the window nor the display: they are read and
  // converted on a worker thread while the window and the display are made,
  // for the depth of the menu mode that the settings file asks for (read
  // here into a record of its own; step 6 loads the settings as before).
  // Step 15 takes them.
  {
    Settings early;
    early.load(userFilePath(UserFolder::Config, kSettingsFileName).c_str());
    preloadSheetBitmaps(early.menuMode().depth);
  }
  // 3, 4. The main window; no message and no log line when it cannot be made.
  app.window = ui::createMainWindow("Brevorn", &mainWindowProc, backend);
  if (!app.window) return false;
  // 5. Focus; the host shows the window over the whole screen.
  ui::setFocus(app.window);
  writeLog("P\xE4\xE4ikkuna luotu");
  // 6. Settings.
  settings.load(userFilePath(UserFolder::Config, kSettingsFileName).c_str());
  // 7. Display at 1024 x 768 x 16 (its failures carry their own messages).
  if (!initDisplay(backend)) return false;
  // 8. The menu mode of the settings, resolved against the mode list so that
  // a broken file cannot lock the player out.
  const DisplayMode menu = settings.menuMode();
  if (!setDisplayMode(menu.width, menu.height, menu.depth)) return false;
  // 9. Keyboard and joysticks.
  if (!initInput(backend, userFolderFile(UserFolder::Config, kPadMappingFileName))) return false;
  // 11. The mouse to the middle, one fifth down.
  ui::moveMouseNormalized(32767, 13107);
  // 10, 12. Both pages black with "Loading..." on each.
  if (settings.fontLarge) drawLoadingText(*settings.fontLarge);
  // 13. Sound: device, effects, music player and audio library.
  if (!initSound(app.window)) return initFail("Failed to initialize soundsystem.");
  // 14. Effect volume.
  setEffectsVolume(effectsLevelFromSetting(settings.effectsVolumeChecked()));
  // 15, 16. The two sheets with their cyan key.
  if (!loadSheetBitmaps()) return initFail("Failed to create offscreen surfaces");
  // 17. The main menu.
  BaseControl* menuScreen = screen(ScreenId::Menu);
  if (menuScreen) {
    menuScreen->Enter();
    currentControl = menuScreen;
  }
  app.savedFontSmoothing = host::text::systemFontSmoothing();
  switchFontSmoothingOff();
  app.startupComplete = true;
  return true;
}

int runMainLoop() {
  for (;;) {
    ui::Message message;
    if (ui::peekMessage(message, false)) {
      if (!ui::getMessage(message)) return int(std::intptr_t(message.w));
      ui::translateMessage(message);
      ui::dispatchMessage(message);
    } else if (app.active && currentControl) {
      const std::uint32_t start = host::sys::tickCount();
      host::video::Display* device = display.device.get();
      const std::uint64_t flips = device ? device->flipCount() : 0;
      currentControl->Frame();
      // A Frame that did not flip was not paced by the display.
      device = display.device.get();
      if (device && device->flipCount() == flips) {
        const std::uint32_t spent = host::sys::tickCount() - start;
        if (spent < kIdleFrameMs) host::sys::sleepMs(kIdleFrameMs - spent);
      }
    } else {
      ui::waitMessage();
    }
  }
}

ui::LResult mainWindowProc(ui::Hwnd window, std::uint32_t message, ui::WParam w, ui::LParam l) {
  // After a failure while running, the screens and devices are gone.
  if (app.terminating) return ui::defaultWindowProc(window, message, w, l);
  if (currentControl) {
    ui::LResult result = currentControl->HandleMessage(window, message, w, l);
    if (result != -1) return result;
  }
  switch (message) {
    case ui::WM_DESTROY: {
      writeLog("Lopetuskomento tullut");
      // The current screen reads back what it edits (a window closed on the
      // options screen keeps its edits), then a game in progress is ended.
      // No screen is current afterwards, so messages still queued before the
      // quit message reach none.
      BaseControl* game = screen(ScreenId::Game);
      BaseControl* current = currentControl;
      currentControl = nullptr;
      if (current && current != game) current->Leave();
      if (game) game->Leave();
      finiObjects();
      ui::postQuitMessage(0);
      break;
    }
    case ui::WM_ACTIVATEAPP:
      app.active = int(w);
      // Effects without sticky focus fall silent while another program is active.
      if (host::sound::Device* device = soundDevice()) device->setApplicationActive(w != 0);
      if (w) {
        acquireAll();
        if (app.startupComplete) switchFontSmoothingOff();
      } else {
        restoreFontSmoothing();
      }
      break;
    default:
      break;
  }
  return ui::defaultWindowProc(window, message, w, l);
}

int runProgram(host::Backend backend) {
  int exitCode = 0;
  if (startUp(backend)) exitCode = runMainLoop();
  // Child wrappers a screen still holds (the program ended without its Leave)
  // and the fonts go while the platform layer is still there, not at process
  // exit.
  for (int id = 0; id < int(ScreenId::Count); ++id)
    if (BaseControl* s = screen(ScreenId(id))) s->deleteChildren();
  settings.releaseFonts();
  return exitCode;
}

ui::Hwnd mainWindow() {
  return app.window;
}
int appActive() {
  return app.active;
}
bool startupComplete() {
  return app.startupComplete;
}

void resetAppState() {
  app = AppState{};
}

}  // namespace bv
