// The one way tests and benchmarks start programs.
//
// Outside programs (found on PATH) must be in kPrograms, each with the Debian
// package that installs it; outside_test checks that list against
// scripts/install-deps and that no other test source starts a program, so a
// program a fresh machine lacks cannot slip into a test unnoticed. The
// project's own programs are started by their path (any name with a '/').
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace outside {

struct Program {
  std::string_view name;     // as searched on PATH
  std::string_view package;  // the Debian package that installs it
};

inline constexpr Program kPrograms[] = {
    {"Xvfb", "xvfb"},           // private X servers of the e2e and SDL cases
    {"xdotool", "xdotool"},     // mouse and keyboard input under Xvfb
    {"xset", "x11-xserver-utils"},  // key repeat off under Xvfb
    {"xwd", "x11-apps"},        // the root window's picture in the host's Xvfb case
    {"mpg123", "mpg123"},       // reference MP3 decoder
    {"lame", "lame"},           // MP3 encoder of test signals
    {"touch", "coreutils"},     // a harmless program for the detached-spawn test
    {"true", "coreutils"},      // an opener that succeeds
    {"false", "coreutils"},     // an opener that fails
    {"dpkg-query", "dpkg"},     // which package owns a program (outside_test)
    {"make", "make"},           // make install / make uninstall of the install case
    {"desktop-file-validate", "desktop-file-utils"},  // the installed desktop entry
    {"appstreamcli", "appstream"},                    // the installed AppStream metadata
};

// True for a name of the list, or a path to a program of the project's own
// (a path into the system's program folders would bypass the list).
inline bool allowed(std::string_view program) {
  if (program.find('/') != std::string_view::npos) {
    for (std::string_view system : {"/usr/", "/bin/", "/sbin/", "/lib", "/opt/"})
      if (program.substr(0, system.size()) == system) return false;
    return true;
  }
  for (const Program& p : kPrograms)
    if (p.name == program) return true;
  return false;
}

// `program` when it is allowed; otherwise reports it and returns a name that
// no spawn can find, so the caller's start fails visibly.
inline const char* checked(const char* program) {
  if (allowed(program)) return program;
  std::fprintf(stderr, "outside program \"%s\" is not in tests/support/outside.h\n", program);
  return "/nonexistent/unlisted-program";
}

inline std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// posix_spawnp for listed programs, posix_spawn for paths; EPERM (and a
// message) for an unlisted name. `envp` null means this process's environment.
inline int spawn(pid_t& pid, std::vector<std::string> argv, const posix_spawn_file_actions_t* actions,
                 char* const* envp = nullptr) {
  if (argv.empty() || !allowed(argv[0])) {
    checked(argv.empty() ? "" : argv[0].c_str());
    return EPERM;
  }
  std::vector<char*> args = cStrings(argv);
  char* const* env = envp ? envp : environ;
  if (argv[0].find('/') != std::string::npos) return ::posix_spawn(&pid, args[0], actions, nullptr, args.data(), env);
  return ::posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env);
}

struct Result {
  bool started = false;
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;    // standard output (and standard error when merged)
};

struct Options {
  bool mergeStderr = false;      // standard error into `out` too (else /dev/null)
  std::string stderrPath;        // when set (and not merged), standard error goes to this file
  std::string stdoutPath;        // when set, standard output goes to this file instead
  std::string workDir;           // when set, the program starts there
  char* const* envp = nullptr;   // null: this process's environment
};

// Runs a program to its end and collects its standard output.
inline Result run(const std::vector<std::string>& argv, const Options& o = {}) {
  Result r;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (o.stdoutPath.empty())
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, o.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (o.mergeStderr)
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  else if (!o.stderrPath.empty())
    posix_spawn_file_actions_addopen(&actions, 2, o.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!o.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, o.workDir.c_str());
  pid_t pid = -1;
  const int rc = spawn(pid, argv, &actions, o.envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return r;
  }
  r.started = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0)
      r.out.append(buf, std::size_t(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace outside
