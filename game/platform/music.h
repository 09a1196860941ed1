// The game's music: MP3 tracks from the music folder played in random order on
// a main channel, short jingles on nine further channels that duck the main
// music, and the looping menu sound when the folder holds no MP3 file. All ten
// channels are MP3 streams of the audio library, driven from the main thread
// and polled once per frame by updateMusic(). Volume changes of the main
// channel and the jingles fade linearly at one full step per second.
//
// The music player is one process-wide object; these functions act on it.
// Every function is safe to call before startMusicPlayer() or after
// shutdownMusicPlayer(): it then does nothing and reports failure.
#pragma once

namespace host {
class SoundDevice;
}

// Start-up (music half of start-up step 13, called by initSound after the
// effects): gets the audio library object, initialises it, hands it the game's
// sound device (or none when the game has no device), creates the ten channels
// and scans the music folder for "*.mp3". Returns false when the library cannot
// be obtained or initialised; start-up then fails with
// "Failed to initialize soundsystem.".
bool startMusicPlayer(host::SoundDevice* directSound);

// Shutdown (called by releaseSound): kills every loaded stream, frees the
// channels and shuts the library down, which also releases the sound device
// handed to it at start-up.
void shutdownMusicPlayer();

// Stops the main music and starts `fileName` on the main channel, or, with
// nullptr, a random track of the music folder (the looping menu sound when the
// folder has no MP3 file). The new music starts silent while a jingle sounds,
// else at the music volume of the settings. False when nothing could be
// started.
bool playNextTrack(const char* fileName);

// Stops the main channel and the looping menu sound at once.
void stopMusic();

// Fades the main music out over up to one second, then stops it.
void fadeOutMusic();

// Sets the main channel (and the menu loop) to `level` (0..1) at once; the
// options screen passes musicVolume x 0.05.
void setMusicVolume(float level);

// Plays a jingle on the next jingle channel (1..9 in turn), fading it in while
// the main music fades out under it. False (the jingle is skipped) when that
// channel still sounds or the file cannot be started.
bool playJingle(const char* fileName);

// Fades every jingle channel out; jingles still playing stop once silent.
void fadeOutJingles();

// Releases the file of the first channel that is loaded but no longer
// playing (at most one per call), spreading the release cost over frames.
void eraseIdleChannel();

// Per-frame service (base Frame): notices ended streams (the main channel then
// starts the next random track at once), runs the fades and brings the main
// music back when the last jingle has ended.
void updateMusic();

// F5 and the options screen: normalises the music folder of the settings
// ("\" becomes "/", a trailing "/" is added) and rebuilds the track list.
void rescanMusicFolder();

// True while the main music (an MP3 track or the menu loop) plays.
bool isMusicOn();
