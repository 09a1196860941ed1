/*
 * Encodes PCM to MP3 by running lame as a child process per job, with a writer thread per job
 * sending a WAV stream through a socket, so several encodes can run at once. startMp3Encode builds
 * the argument vector, puts one end of a socket pair on the child's standard input and starts the
 * writer. finishMp3Encode joins the writer, reaps the child, and renames the .part output into
 * place only on success. The deleter calls finishMp3Encode for an unfinished job, so dropping a
 * job still waits for its child. mp3FrameSizes and dropLeadingFrames walk MPEG-1 Layer III headers
 * to cut whole frames off a file's start.
 */
#include "music/encoder.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "sound/wav.h"

namespace assetgen::music {

class Mp3Encode {
 public:
  // Stays -1 until posix_spawn fills it; finishMp3Encode treats pid <= 0 as a child that never
  // started.
  pid_t pid = -1;
  std::thread writer;
  std::filesystem::path partPath, outPath;
  // Written by the writer thread and read only after the join in finishMp3Encode.
  bool writeOk = true;
  // Set at the very start of finishMp3Encode, so the deleter never finishes a job a second time.
  bool finished = false;
};

void Mp3EncodeDeleter::operator()(Mp3Encode* job) const {
  if (!job->finished && job->pid > 0) finishMp3Encode(*job);
  delete job;
}

namespace {

constexpr const char* kLame = "/usr/bin/lame";

// Feeds the PCM as a WAV stream to the child and closes the socket (end of input).
void feed(int fd, std::vector<int16_t> pcm, bool* ok) {
  // The data length is two bytes per sample: 1000 stereo frames are 2000 samples, or 4000 bytes.
  std::vector<uint8_t> bytes = wavHeader(2, 44100, static_cast<uint32_t>(pcm.size() * 2));
  const size_t header = bytes.size();
  bytes.resize(header + pcm.size() * 2);
  for (size_t i = 0; i < pcm.size(); ++i) {
    // Reinterpreting the sample as unsigned splits negative values into the right low and high
    // bytes, stored low byte first.
    const uint16_t u = static_cast<uint16_t>(pcm[i]);
    bytes[header + 2 * i] = static_cast<uint8_t>(u);
    bytes[header + 2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
  size_t off = 0;
  while (off < bytes.size()) {
    // With MSG_NOSIGNAL, a child that exits early makes send return an error instead of raising
    // SIGPIPE in this process.
    const ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      *ok = false;
      break;
    }
    off += static_cast<size_t>(n);
  }
  // Closing the socket is lame's end of input. Without it, lame would keep reading, and waitpid in
  // finishMp3Encode would not return.
  close(fd);
}

}  // namespace

Mp3Job startMp3Encode(std::vector<int16_t> pcm, const std::filesystem::path& outPath,
                      const Mp3Options& options) {
  std::error_code ec;
  std::filesystem::create_directories(outPath.parent_path(), ec);
  Mp3Job job(new Mp3Encode);
  job->outPath = outPath;
  // lame writes to the .part name; the final name appears only after a successful exit.
  job->partPath = outPath;
  job->partPath += ".part";

  // A WAV stream on standard input; constant bit rate; -t: no tag frame, so the file begins with
  // the first audio frame; no ReplayGain analysis (it would only feed the tag).
  const std::string kbps = std::to_string(options.kbps);
  std::vector<std::string> args = {kLame, "--quiet", "-m", "j",  "--cbr",         "-b",
                                   kbps,  "-q",      "3",  "-t", "--noreplaygain"};
  if (!options.bitReservoir) args.push_back("--nores");
  args.push_back("-");
  args.push_back(job->partPath.string());
  std::vector<char*> argv;
  // argv points into the strings held by args, so args must stay alive until posix_spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int sv[2];
  // With SOCK_CLOEXEC, neither end leaks into the child except sv[1], which the dup2 action copies
  // onto its standard input.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    std::perror("assetgen: socketpair");
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
  char* noEnvironment[] = {nullptr};  // lame needs none; its output depends on its arguments only
  const int rc = posix_spawn(&job->pid, kLame, &actions, nullptr, argv.data(), noEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  // The parent keeps no reader end open. If lame dies, send on sv[0] fails instead of blocking
  // once the socket buffer is full.
  close(sv[1]);
  if (rc != 0) {
    std::fprintf(stderr, "assetgen: cannot start %s (%d); install the Debian package lame\n", kLame, rc);
    close(sv[0]);
    return nullptr;
  }
  // The Mp3Encode stays at the same address when the unique_ptr is returned, so &writeOk remains
  // valid until the join.
  Mp3Encode* raw = job.get();
  job->writer = std::thread(feed, sv[0], std::move(pcm), &raw->writeOk);
  return job;
}

bool finishMp3Encode(Mp3Encode& job) {
  job.finished = true;
  // The join must come before waitpid: only the writer's close ends lame's input.
  if (job.writer.joinable()) job.writer.join();
  if (job.pid <= 0) return false;  // never started: there is no child to wait for
  int status = 0;
  // A wait interrupted by a signal is retried; any other error gives up.
  while (waitpid(job.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("assetgen: waitpid");
      return false;
    }
  }
  // A failed send also counts as a failure even when lame exits with 0, because its input was cut
  // short.
  if (!job.writeOk || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "assetgen: lame failed on %s\n", job.outPath.c_str());
    std::error_code ec;
    std::filesystem::remove(job.partPath, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(job.partPath, job.outPath, ec);
  if (ec) {
    std::fprintf(stderr, "assetgen: cannot rename %s: %s\n", job.partPath.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

std::vector<size_t> mp3FrameSizes(const std::vector<uint8_t>& data) {
  // Indexed by the header's bitrate field; the entries giving 0 are rejected below.
  static constexpr int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kRates[4] = {44100, 48000, 32000, 0};
  std::vector<size_t> sizes;
  size_t pos = 0;
  while (pos + 4 <= data.size()) {
    const uint8_t* h = &data[pos];
    // Sync, MPEG-1 (bits 11), Layer III (bits 01).
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) return {};
    const int kbps = kKbps[h[2] >> 4];
    const int rate = kRates[(h[2] >> 2) & 3];
    if (kbps == 0 || rate == 0) return {};
    // The Layer III frame length is 144 × bitrate / sample rate, plus the padding bit. For
    // example, 256 kbps at 44100 Hz gives 36 864 000 / 44100 = 835 bytes, or 836 with padding.
    const size_t size = static_cast<size_t>(144 * kbps * 1000 / rate + ((h[2] >> 1) & 1));
    // The sizes found so far are kept.
    if (pos + size > data.size()) break;  // a truncated last frame is not counted
    sizes.push_back(size);
    pos += size;
  }
  return sizes;
}

bool dropLeadingFrames(const std::filesystem::path& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::vector<size_t> sizes = mp3FrameSizes(data);
  // At least one frame must remain after the cut, so a count equal to the number of frames also
  // fails.
  if (sizes.size() <= count) {
    std::fprintf(stderr, "assetgen: %s has too few MP3 frames\n", path.c_str());
    return false;
  }
  size_t cut = 0;
  for (size_t i = 0; i < count; ++i) cut += sizes[i];
  // The cut falls on a frame boundary, because it is a sum of whole frame sizes counted from the
  // start.
  data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
  return writeFileBytes(path, data);
}

}  // namespace assetgen::music
