// The game's music: MP3 tracks and MOD and XM modules from the music folder
// played in random order on a main channel, short jingles on nine further
// channels that duck the main music, and the looping menu sound when the
// folder holds no track. All ten channels are MP3 streams of the audio library
// (the main channel plays modules through a tracker stream), driven from the main thread
// and polled once per frame by updateMusic(). Volume changes of the main
// channel and the jingles fade linearly at one full step per second.
//
// The music player is one process-wide object; these functions act on it.
// Every function is safe to call before startMusicPlayer() or after
// shutdownMusicPlayer(): it then does nothing and reports failure.
#pragma once

#include <cstdint>
#include <string>

namespace host::sound {
class Device;
}
class MP3STREAM1;

namespace bv {

class FileList;

// Start-up (the music half of the sound start-up, after the effects): gets the
// audio library object, initialises it, hands it the game's sound device (or
// none when the game has no device), creates the ten channels and scans the
// music folder for "*.mp3", "*.mod" and "*.xm". Returns false when the library cannot
// be obtained or initialised; start-up then fails with
// "Failed to initialize soundsystem.".
bool startMusicPlayer(host::sound::Device* directSound);

// Shutdown (after the effects are released): kills every loaded stream, frees
// the channels and shuts the library down, which also releases the sound
// device handed to it at start-up.
void shutdownMusicPlayer();

// Stops the main music and starts `fileName` on the main channel, or, with
// nullptr, a random track of the music folder (the looping menu sound when the
// folder has no track). The new music starts silent while a jingle sounds,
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
// The folder scanned for tracks for the music folder `folder` (cp1252): a
// relative one of an installed game lies in the player's data folder when it
// is there, else in the game's data (the working folder), which holds the
// tracks that come with the game; an absolute one is kept.
std::string musicScanFolder(const std::string& folder);

// True while the main music (a track or the menu loop) plays.
bool isMusicOn();

// The level of the looping menu sound for a music level v in 0..20, in
// hundredths of a decibel: 90 - 90 e^((20 - v) / 5) truncated toward zero
// (0 at 20, -575 at 10, -4823 at 0).
std::int32_t loopLevel(float v);

// ---- inspection, for tests -------------------------------------------------

// A channel's state: 0 is the main channel, 1..9 the jingle channels.
struct MusicChannelInfo {
  bool loaded = false;
  bool playing = false;
  float currentVolume = 0.0f;
  float targetVolume = 0.0f;
  std::string fileName;  // of the loaded file
  MP3STREAM1* stream = nullptr;  // the channel's MP3 stream
  bool module = false;           // the loaded track is a MOD or XM module
};
MusicChannelInfo musicChannelInfo(int channel);
// Jingle channels counted as sounding.
int musicJingleCount();
// The current track list (none before start-up).
const FileList* musicTrackList();

}  // namespace bv
