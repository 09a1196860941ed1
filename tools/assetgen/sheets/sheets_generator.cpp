// Registers the sheet generator: the game and menu sheet bitmaps and the
// window icon.
#include "generator.h"
#include "lib/sheets.h"

namespace {
assetgen::Registration reg("sheets", [](const std::filesystem::path& gameDir) {
  return assetgen::sheets::generate(gameDir);
});
}  // namespace
