// world_map_pictures <game folder> <output folder>: a PNG of every map of
// the game folder, drawn by the world's drawing code.
// world_map_pictures <game folder> <output.png> <map> <col> <row> <cols> <rows>:
// a window of one map at full size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "map_pictures.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc == 8) {
    const fs::path map = fs::path(argv[1]) / "map" / (std::string(argv[3]) + ".map");
    worldtest::PictureInfo info;
    std::string error;
    if (!worldtest::drawMapWindow(argv[1], map.string(), std::atoi(argv[4]), std::atoi(argv[5]),
                                  std::atoi(argv[6]), std::atoi(argv[7]), argv[2], info, error)) {
      std::fprintf(stderr, "%s: %s\n", map.string().c_str(), error.c_str());
      return 1;
    }
    std::printf("%s: %dx%d, %zu colours\n", argv[2], info.width, info.height, info.distinctColours);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: world_map_pictures <game-folder> <output-folder>\n"
                 "       world_map_pictures <game-folder> <output.png> <map> <col> <row> <cols> <rows>\n");
    return 2;
  }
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
