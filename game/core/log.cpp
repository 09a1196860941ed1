// Writing the run log: one flushed line per message, closed and deleted at an
// orderly end.
#include "core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/folders.h"

namespace bv {

namespace {

constexpr const char* kLogName = "loki.txt";
// Where the open log is (the state folder of an installed game).
std::string logPath;
// The descriptor of the open log, -1 when there is none. Lines are written with
// one write() each, so nothing sits in a buffer when the process is killed.
int logFd = -1;

}  // namespace

bool openLog() {
  if (logFd >= 0) return true;
  // O_NOFOLLOW: a planted link must not make the game truncate another file.
  logPath = userFilePath(UserFolder::State, kLogName);
  logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  return logFd >= 0;
}

void writeLog(std::string_view text) {
  if (logFd < 0) return;
  std::string line(text);
  line.push_back('\n');
  const char* at = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(logFd, at, left);
    if (n <= 0) return;  // a full disk loses the line, nothing more
    at += n;
    left -= std::size_t(n);
  }
}

bool logOpen() {
  return logFd >= 0;
}

void closeLog() {
  if (logFd < 0) return;
  ::close(logFd);
  logFd = -1;
}

void closeAndDeleteLog() {
  if (logFd < 0) return;
  closeLog();
  ::unlink(logPath.c_str());
}

}  // namespace bv
