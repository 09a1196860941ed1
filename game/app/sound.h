// The program's sound: the effects and then the music player on the effects'
// device, started and released in that order.
#pragma once

namespace bv {

// Start-up step 13: the effects (device, primary format, the 56 effects; see
// initEffects), then logs "KX init aloitettu" and starts the music player with
// the effects' device. False when the device refuses its set-up or the music
// player cannot start (start-up then fails with "Failed to initialize
// soundsystem."). `window` is the main window.
bool initSound(const void* window);

// Shutdown: releases the effects, then shuts the music player down (which
// drops the audio library's reference to the device).
void releaseSound();

}  // namespace bv
