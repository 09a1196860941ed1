// world_map_pictures <game folder> <output folder>: a PNG of every map of
// the game folder, drawn by the world's drawing code.
#include <cstdio>
#include <filesystem>

#include "map_pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: world_map_pictures <game-folder> <output-folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::create_directories(argv[2]);
  int failures = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(argv[1]) / "map")) {
    if (entry.path().extension() != ".map") continue;
    const fs::path out = fs::path(argv[2]) / (entry.path().stem().string() + ".png");
    worldtest::PictureInfo info;
    std::string error;
    if (worldtest::drawMapPicture(argv[1], entry.path().string(), out.string(), info, error)) {
      std::printf("%s: %dx%d, %zu colours\n", out.string().c_str(), info.width, info.height,
                  info.distinctColours);
    } else {
      std::fprintf(stderr, "%s: %s\n", entry.path().string().c_str(), error.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
