// The music player: one library object and ten MP3 streams (channel 0 the
// main music, 1..9 jingles), driven from the main thread and polled once per
// frame. Volumes fade linearly at 0.001 per millisecond. The music folder's
// tracks may also be MOD and XM modules: the main channel then plays them
// through a tracker stream of their kind, at the same volumes and fades.
#include "platform/music.h"

#include <host/sound.h>
#include <host/sys.h>
#include <korvax1x.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <memory>
#include <string>

#include "core/folders.h"
#include "core/settings.h"
#include "platform/effects.h"
#include "platform/filelist.h"

namespace bv {

namespace {

constexpr int kChannelCount = 10;
constexpr int kFirstJingleChannel = 1;
constexpr float kFadeRatePerMs = 0.001f;
// What the music folder's scan takes as tracks.
constexpr const char* kTrackPatterns = "*.mp3;*.mod;*.xm";

// The kind of stream a file plays through: modules by their extension,
// everything else (MP3 tracks, the jingles) as MPEG audio.
enum class TrackKind { Mp3, Mod, Xm };

TrackKind kindOfTrack(const std::string& name) {
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (name.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != tail[i]) return false;
    return true;
  };
  if (endsWith(".mod")) return TrackKind::Mod;
  if (endsWith(".xm")) return TrackKind::Xm;
  return TrackKind::Mp3;
}

float clampVolume(float v) {
  if (v <= 0.0f) return 0.01f;
  if (v > 1.0f) return 1.0f;
  return v;
}

// One channel with its volumes. It plays through its MP3 stream, or (main
// channel) through a tracker stream made when a module is first loaded. The
// stream reads the file name from the record while it plays, so the channel
// keeps the text alive.
struct MusicChannel {
  KORVAX1* library = nullptr;
  MP3STREAM1* stream = nullptr;
  MODSTREAM1* modStream = nullptr;
  XMSTREAM1* xmStream = nullptr;
  TrackKind kind = TrackKind::Mp3;
  bool loaded = false;
  bool playing = false;
  float currentVolume = 1.0f;
  float targetVolume = 1.0f;
  bool stopWhenFaded = false;
  std::string fileName;

  // Calls `f` with the record of the loaded kind.
  template <class F>
  auto with(F f) {
    switch (kind) {
      case TrackKind::Mod:
        return f(modStream);
      case TrackKind::Xm:
        return f(xmStream);
      default:
        return f(stream);
    }
  }

  bool load(const char* name) {
    if (!stream) return false;
    if (loaded) {
      with([](auto* s) {
        s->Pause();
        s->Erase();
      });
      loaded = false;
      playing = false;
    }
    if (!name) return false;
    fileName = name;
    kind = kindOfTrack(fileName);
    if (kind == TrackKind::Mod && !modStream)
      modStream = static_cast<MODSTREAM1*>(library->GetStreamInterface(KX_STREAM_MOD));
    if (kind == TrackKind::Xm && !xmStream)
      xmStream = static_cast<XMSTREAM1*>(library->GetStreamInterface(KX_STREAM_XM));
    const bool ready = with([&](auto* s) {
      if (!s) return false;
      using Record = std::remove_pointer_t<decltype(s)>;
      s->Mode = KX_MODE_DEVICE;
      s->Source = KX_SOURCE_FILE;
      s->FileName = fileName.c_str();
      s->EndFlags = 0;
      if constexpr (!std::is_same_v<Record, MP3STREAM1>) s->ResumeVoices = 1;
      return s->Initialize() == 1;
    });
    if (!ready) return false;
    loaded = true;
    with([](auto* s) { s->SetPrimaryDSBuffer(1); });
    return true;
  }
  bool play() {
    if (!loaded) return false;
    with([](auto* s) { s->Play(); });
    playing = true;
    return true;
  }
  void stop() {
    if (!loaded) return;
    with([](auto* s) {
      s->Pause();
      s->Erase();
    });
    playing = false;
    loaded = false;
  }
  // 3 not loaded, 2 loaded and not playing, else the stream's Playing value.
  int status() {
    if (!loaded) return 3;
    if (!playing) return 2;
    return with([](auto* s) {
      s->RefreshDynamicUserInfo(0);
      return static_cast<int>(s->Playing);
    });
  }
  void setVolume(float v) {
    currentVolume = clampVolume(v);
    if (loaded) with([&](auto* s) { s->SetVolume(currentVolume); });
  }
  void setTarget(float v) { targetVolume = clampVolume(v); }
  void setBoth(float v) {
    setVolume(v);
    setTarget(v);
  }
  // Frees the stream objects (a stream that is not loaded is in the created
  // state, where Kill still frees it).
  void kill() {
    if (stream) stream->Kill();
    if (modStream) modStream->Kill();
    if (xmStream) xmStream->Kill();
    stream = nullptr;
    modStream = nullptr;
    xmStream = nullptr;
    loaded = playing = false;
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

// Stores the music folder in the settings with "/" separators and a final
// "/" (so "music\\sub" becomes "music/sub/", as the options screen then shows
// and the settings file keeps it), and returns it.
const std::string& normaliseMusicFolder() {
  std::string& folder = settings.musicFolder;
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void setLoopLevel(float musicVolume0to20) {
  setEffectVolume(SfxMenuLoop, loopLevel(musicVolume0to20));
}

}  // namespace

std::string musicScanFolder(const std::string& folder) {
  if (folder.empty() || folder.front() == '/') return folder;
  std::string user;
  const std::string& data = userFolder(UserFolder::Data);
  if (data.empty() || !host::sys::utf8ToCp1252(data, user)) return folder;
  const std::string inUserData = user + "/" + folder;
  return host::sys::fileExists(inUserData) ? inUserData : folder;
}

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
    c.library = library;
    c.stream = static_cast<MP3STREAM1*>(library->GetStreamInterface(KX_STREAM_MP3));
  }
  player->tracks = std::make_unique<FileList>(musicScanFolder(normaliseMusicFolder()), kTrackPatterns, true);
  player->lastTick = host::sys::tickCount();
  gPlayer = std::move(player);
  return true;
}

void shutdownMusicPlayer() {
  if (!gPlayer) return;
  MusicPlayer& p = *gPlayer;
  for (MusicChannel& c : p.channels) c.kill();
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
  gPlayer->tracks = std::make_unique<FileList>(musicScanFolder(normaliseMusicFolder()), kTrackPatterns, true);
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
  info.module = c.loaded && c.kind != TrackKind::Mp3;
  return info;
}

int musicJingleCount() {
  return gPlayer ? gPlayer->jingleCount : 0;
}

const FileList* musicTrackList() {
  return gPlayer ? gPlayer->tracks.get() : nullptr;
}

}  // namespace bv
