// FileList: a folder scan with readdir and lstat. Only regular files and real
// folders are taken (symbolic links are not followed), so a link loop cannot
// make the scan endless, and every entry names a file inside the folder.
#include "platform/filelist.h"

#include <dirent.h>
#include <host/sys.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace bv {

namespace {

// Limits that keep a scan of a huge or deep tree bounded.
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxEntries = 20000;

struct Found {
  std::vector<std::string> files;    // cp1252 names
  std::vector<std::string> folders;  // cp1252 names
};

// The regular files and folders of `nativeFolder` (UTF-8 path), in the
// order the scan returns them: sorted without regard to case, then by bytes.
Found listFolder(const std::string& nativeFolder) {
  Found found;
  DIR* dir = opendir(nativeFolder.empty() ? "." : nativeFolder.c_str());
  if (!dir) return found;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string cp1252;
    if (!host::sys::utf8ToCp1252(name, cp1252)) continue;
    struct stat st {};
    const std::string path = (nativeFolder.empty() ? std::string() : nativeFolder + "/") + name;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode))
      found.files.push_back(cp1252);
    else if (S_ISDIR(st.st_mode))
      found.folders.push_back(cp1252);
  }
  closedir(dir);
  auto order = [](const std::string& a, const std::string& b) {
    std::string la = a, lb = b;
    for (char& c : la) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : lb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return la != lb ? la < lb : a < b;
  };
  std::sort(found.files.begin(), found.files.end(), order);
  std::sort(found.folders.begin(), found.folders.end(), order);
  return found;
}

// Whether `name` matches one of the ';'-separated patterns.
bool matchesAny(std::string_view patterns, std::string_view name) {
  while (true) {
    const std::size_t end = patterns.find(';');
    if (host::sys::matchPattern(patterns.substr(0, end), name)) return true;
    if (end == std::string_view::npos) return false;
    patterns.remove_prefix(end + 1);
  }
}

}  // namespace

FileList::FileList(std::string folder, std::string pattern, bool recurse)
    : folder_(std::move(folder)), pattern_(std::move(pattern)), recurse_(recurse) {
  scan("", 0);
  cursor_ = 0;
}

void FileList::scan(const std::string& relative, int depth) {
  const std::string prefix = relative.empty() ? std::string() : relative + "/";
  // The folder as the file system names it ('/' separators, letter case resolved).
  std::string native = host::sys::resolvePath(folder_ + prefix);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const Found found = listFolder(native);
  for (const std::string& name : found.files) {
    if (entries_.size() >= kMaxEntries) return;
    if (!matchesAny(pattern_, name)) continue;
    // Each match goes in front: the list holds them in reverse order of discovery.
    entries_.insert(entries_.begin(), folder_ + prefix + name);
  }
  if (!recurse_ || depth >= kMaxDepth) return;
  for (const std::string& sub : found.folders) scan(prefix + sub, depth + 1);
}

std::optional<std::string> FileList::randomEntry() const {
  if (entries_.empty()) return std::nullopt;
  return entries_[static_cast<std::size_t>(host::sys::random15()) % entries_.size()];
}

std::optional<std::string> FileList::nextEntry() {
  if (entries_.empty()) return std::nullopt;
  if (cursor_ >= entries_.size()) cursor_ = 0;
  return entries_[cursor_++];
}

}  // namespace bv
