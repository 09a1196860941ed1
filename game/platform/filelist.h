// FileList: the small folder scanner behind the music track list and the map
// lists of the pre-game and preview screens. It lists the files of one folder
// (and, on request, of its subfolders) that match a "*.ext" pattern, and hands
// them out at random or one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bv {

class FileList {
 public:
  // Scans `folder` (used as a prefix as given, so it normally ends in "/"; an
  // empty folder means the working folder) for names matching `pattern`
  // ("*.mp3", "*.map": the extension is compared without regard to case;
  // several patterns separated by ';', "*.mp3;*.mod;*.xm", match any of them).
  // With `recurse`, subfolders are scanned too, without following symbolic
  // links to folders, so a link loop cannot make the scan endless. Only
  // regular files are listed. Entries are full paths: folder + relative path.
  FileList(std::string folder, std::string pattern, bool recurse);

  // A random entry (the process-wide random generator modulo the count), or
  // none when the list is empty.
  std::optional<std::string> randomEntry() const;

  // The entry at the cursor, which then moves on and wraps after the last
  // entry to the first; none when the list is empty.
  std::optional<std::string> nextEntry();

  // Number of entries.
  std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }

  // All entries in list order: the reverse of the order they were found in
  // (a folder's files are found before those of its subfolders).
  const std::vector<std::string>& entries() const { return entries_; }

  const std::string& folder() const { return folder_; }
  const std::string& pattern() const { return pattern_; }

 private:
  void scan(const std::string& relative, int depth);

  std::string folder_;
  std::string pattern_;
  bool recurse_ = false;
  std::vector<std::string> entries_;
  std::size_t cursor_ = 0;
};

}  // namespace bv
