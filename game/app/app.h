// The program's outermost control: start-up in its fixed order, the message
// loop that drives the current screen, the main window's procedure, the one
// failure path, and the shutdown in its fixed order.
#pragma once

#include <host/sys.h>
#include <host/ui.h>

#include <cstdint>

namespace bv {

// Runs the whole program on a back end: start-up, then the main loop until the
// quit message. Returns the exit code (0 also after a start-up failure). The
// screens must be registered first (at least ScreenId::Menu).
int runProgram(host::Backend backend);

// Start-up, steps 1 to 17: log, random seed, main window, settings, display,
// input, "Loading...", sound, effect volume, sheets, main menu. False when a
// step failed (the failure path has then run, or the window could not be made).
bool startUp(host::Backend backend);
// The main loop: messages while there are any, otherwise the current screen's
// Frame while the application is active, otherwise sleep until a message.
// Returns the quit message's exit code.
int runMainLoop();

// The failure path of start-up and of display-mode changes: logs, releases
// everything (finiObjects), shows a message box captioned "Error" with
// `message`, and returns false. After start-up it also ends the program: no
// screen stays current, no further message reaches a screen, and the main
// loop quits with exit code 0.
bool initFail(const char* message);
// Releases display, input and sound, saves the settings, restores font
// smoothing, closes and deletes the log. Runs at most once per start-up;
// every step checks that its object exists.
void finiObjects();

// The main window's procedure.
host::ui::LResult mainWindowProc(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                 host::ui::LParam l);

// The main window (null before it is made).
host::ui::Hwnd mainWindow();
// Nonzero while the application is in the foreground (last WM_ACTIVATEAPP).
int appActive();
// True once the main menu became current at the end of start-up.
bool startupComplete();

// Forgets the state of a previous run, so tests can run start-up again in one
// process (after finiObjects).
void resetAppState();

}  // namespace bv
