// FileList: not built yet; every list is empty.
#include "platform/filelist.h"

#include <utility>

FileList::FileList(std::string folder, std::string pattern, bool recurse)
    : folder_(std::move(folder)), pattern_(std::move(pattern)), recurse_(recurse) {}

std::optional<std::string> FileList::randomEntry() const {
  return std::nullopt;
}

std::optional<std::string> FileList::nextEntry() {
  return std::nullopt;
}

void FileList::scan(const std::string&, int) {}
