// The music player: one library object and ten MP3 streams (channel 0 the
// main music, 1..9 jingles), driven from the main thread and polled once per
// frame. Volumes fade linearly at 0.001 per millisecond.
#include "platform/music.h"

#include <host/sound.h>
#include <host/sys.h>
#include <korvax1x.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/settings.h"
#include "platform/effects.h"
#include "platform/filelist.h"

namespace bv {

namespace {

constexpr int kChannelCount = 10;
constexpr int kFirstJingleChannel = 1;
constexpr float kFadeRatePerMs = 0.001f;

float clampVolume(float v) {
  if (v <= 0.0f) return 0.01f;
  if (v > 1.0f) return 1.0f;
  return v;
}

// One stream with its volumes. The stream reads the file name from the
// record while it plays, so the channel keeps the text alive.
struct MusicChannel {
  MP3STREAM1* stream = nullptr;
  bool loaded = false;
  bool playing = false;
  float currentVolume = 1.0f;
  float targetVolume = 1.0f;
  bool stopWhenFaded = false;
  std::string fileName;

  bool load(const char* name) {
    if (!stream) return false;
    if (loaded) {
      stream->Pause();
      stream->Erase();
      loaded = false;
      playing = false;
    }
    stream->Mode = KX_MODE_DEVICE;
    stream->Source = KX_SOURCE_FILE;
    if (!name) return false;
    fileName = name;
    stream->FileName = fileName.c_str();
    stream->EndFlags = 0;
    if (stream->Initialize() != 1) return false;
    loaded = true;
    stream->SetPrimaryDSBuffer(1);
    return true;
  }
  bool play() {
    if (!loaded) return false;
    stream->Play();
    playing = true;
    return true;
  }
  void stop() {
    if (!loaded) return;
    stream->Pause();
    playing = false;
    stream->Erase();
    loaded = false;
  }
  // 3 not loaded, 2 loaded and not playing, else the stream's Playing value.
  int status() {
    if (!loaded) return 3;
    if (!playing) return 2;
    stream->RefreshDynamicUserInfo(0);
    return static_cast<int>(stream->Playing);
  }
  void setVolume(float v) {
    currentVolume = clampVolume(v);
    if (loaded) stream->SetVolume(currentVolume);
  }
  void setTarget(float v) { targetVolume = clampVolume(v); }
  void setBoth(float v) {
    setVolume(v);
    setTarget(v);
  }
};

struct MusicPlayer {
  KORVAX1* library = nullptr;
  MusicChannel channels[kChannelCount];
  bool libraryStarted = false;
  std::unique_ptr<FileList> tracks;
  std::uint32_t lastTick = 0;
  bool musicOn = false;
  int jingleCount = 0;
  int nextJingleChannel = kFirstJingleChannel;
  bool fadingOut = false;
};

std::unique_ptr<MusicPlayer> gPlayer;

float musicLevel() {
  return static_cast<float>(settings.musicVolumeChecked()) * 0.05f;
}

// The music folder of the settings as a scan root: '\' becomes '/', and a
// folder that does not end in '/' gets one.
std::string normalisedMusicFolder() {
  std::string folder = settings.musicFolder;
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void setLoopLevel(float musicVolume0to20) {
  setEffectVolume(SfxMenuLoop, loopLevel(musicVolume0to20));
}

}  // namespace

std::int32_t loopLevel(float v) {
  return static_cast<std::int32_t>(90.0 - 90.0 * std::exp((20.0 - v) / 5.0));
}

bool startMusicPlayer(host::sound::Device* directSound) {
  shutdownMusicPlayer();
  auto* library = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
  if (!library) return false;
  if (library->Init(0) != 1) {
    delete library;
    return false;
  }
  auto player = std::make_unique<MusicPlayer>();
  player->library = library;
  // The library releases the device it was given at its shutdown: it gets a
  // reference of its own.
  if (directSound) directSound->addRef();
  library->DirectSound = directSound;
  player->libraryStarted = true;
  for (MusicChannel& c : player->channels) {
    c.stream = static_cast<MP3STREAM1*>(library->GetStreamInterface(KX_STREAM_MP3));
  }
  player->tracks = std::make_unique<FileList>(normalisedMusicFolder(), "*.mp3", true);
  player->lastTick = host::sys::tickCount();
  gPlayer = std::move(player);
  return true;
}

void shutdownMusicPlayer() {
  if (!gPlayer) return;
  MusicPlayer& p = *gPlayer;
  for (MusicChannel& c : p.channels) {
    if (!c.stream) continue;
    // A stream that is not loaded is in the created state, where Kill still
    // frees the object (it reports that there was nothing to release).
    c.stream->Kill();
    c.stream = nullptr;
  }
  if (p.libraryStarted) p.library->ShutDown();
  delete p.library;
  gPlayer.reset();
}

bool playNextTrack(const char* fileName) {
  if (!gPlayer) return false;
  MusicPlayer& p = *gPlayer;
  stopMusic();
  p.fadingOut = false;
  MusicChannel& main = p.channels[0];
  if (fileName) {
    if (!main.load(fileName) || !main.play()) return false;
  } else {
    if (!p.tracks) return false;
    const std::optional<std::string> track = p.tracks->randomEntry();
    if (track) {
      if (!main.load(track->c_str()) || !main.play()) return false;
    } else {
      playEffect(SfxMenuLoop, kEffectLoop);
    }
  }
  if (p.jingleCount > 0) {
    main.setBoth(0.0f);
    setEffectVolume(SfxMenuLoop, -5000);
  } else {
    main.setBoth(musicLevel());
    setLoopLevel(static_cast<float>(settings.musicVolumeChecked()));
  }
  p.musicOn = true;
  return true;
}

void stopMusic() {
  if (!gPlayer) return;
  gPlayer->channels[0].stop();
  stopEffect(SfxMenuLoop);
  gPlayer->musicOn = false;
}

void fadeOutMusic() {
  if (!gPlayer) return;
  gPlayer->fadingOut = true;
  gPlayer->channels[0].setTarget(0.0f);
}

void setMusicVolume(float level) {
  if (!gPlayer) return;
  gPlayer->channels[0].setBoth(level);
  setLoopLevel(level * 20.0f);
}

bool playJingle(const char* fileName) {
  if (!gPlayer) return false;
  MusicPlayer& p = *gPlayer;
  MusicChannel& c = p.channels[p.nextJingleChannel];
  if (!fileName) return false;
  const int status = c.status();
  if (status != 3 && status != 2) return false;  // still sounding: skipped
  if (!c.load(fileName) || !c.play()) return false;
  c.setVolume(0.0f);
  c.setTarget(musicLevel());
  c.stopWhenFaded = false;
  p.channels[0].setTarget(0.0f);
  ++p.jingleCount;
  if (++p.nextJingleChannel == kChannelCount) p.nextJingleChannel = kFirstJingleChannel;
  return true;
}

void fadeOutJingles() {
  if (!gPlayer) return;
  for (int i = kFirstJingleChannel; i < kChannelCount; ++i) {
    MusicChannel& c = gPlayer->channels[i];
    c.setTarget(0.0f);
    if (c.playing) c.stopWhenFaded = true;
  }
}

void eraseIdleChannel() {
  if (!gPlayer) return;
  for (MusicChannel& c : gPlayer->channels) {
    if (c.status() == 2) {
      c.stop();
      return;
    }
  }
}

void updateMusic() {
  if (!gPlayer) return;
  MusicPlayer& p = *gPlayer;
  const std::uint32_t now = host::sys::tickCount();
  const std::uint32_t elapsed = now - p.lastTick;
  p.lastTick = now;
  bool jinglesEnded = false;
  for (int i = 0; i < kChannelCount; ++i) {
    MusicChannel& c = p.channels[i];
    if (c.status() == 0) {
      // The stream has ended.
      c.playing = false;
      if (i == 0) {
        p.musicOn = false;
        playNextTrack(nullptr);  // the next random track starts at once
      } else {
        if (--p.jingleCount <= 0) {
          p.jingleCount = 0;
          jinglesEnded = true;
        }
        c.setBoth(0.0f);
      }
      continue;
    }
    const float current = c.currentVolume;
    const float target = c.targetVolume;
    if (current != target) {
      const float step = std::fmin(std::fabs(target - current), static_cast<float>(elapsed) * kFadeRatePerMs);
      const float volume = current < target ? current + step : current - step;
      c.setVolume(volume);
      if (i == 0) setLoopLevel(volume * 20.0f);
    }
    if (i == 0) {
      if (p.fadingOut && current <= 0.01f) {
        p.fadingOut = false;
        c.stop();
        stopEffect(SfxMenuLoop);
        p.musicOn = false;
      }
    } else if (p.musicOn && c.playing && c.stopWhenFaded && current <= 0.01f) {
      c.stopWhenFaded = false;
      c.stop();
      if (--p.jingleCount <= 0) {
        p.jingleCount = 0;
        jinglesEnded = true;
      }
    }
  }
  // The main music fades back in, unless it is fading out to stop.
  if (jinglesEnded && !p.fadingOut) p.channels[0].setTarget(musicLevel());
}

void rescanMusicFolder() {
  if (!gPlayer) return;
  gPlayer->tracks = std::make_unique<FileList>(normalisedMusicFolder(), "*.mp3", true);
}

bool isMusicOn() {
  return gPlayer && gPlayer->musicOn;
}

MusicChannelInfo musicChannelInfo(int channel) {
  MusicChannelInfo info;
  if (!gPlayer || channel < 0 || channel >= kChannelCount) return info;
  const MusicChannel& c = gPlayer->channels[channel];
  info.loaded = c.loaded;
  info.playing = c.playing;
  info.currentVolume = c.currentVolume;
  info.targetVolume = c.targetVolume;
  info.fileName = c.loaded ? c.fileName : std::string();
  info.stream = c.stream;
  return info;
}

int musicJingleCount() {
  return gPlayer ? gPlayer->jingleCount : 0;
}

const FileList* musicTrackList() {
  return gPlayer ? gPlayer->tracks.get() : nullptr;
}

}  // namespace bv
