#include <host/video.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "world/world.h"

using namespace bv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<host::video::Surface> sheet = [] {
    auto s = std::make_unique<host::video::Surface>(800, 2200, 16);
    s->setColorKey(s->mapRgb(0, 255, 255));
    return s;
  }();
  static host::video::Surface target(80, 60, 16);
  // A small world per input keeps the fuzzer fast: a header within the grid
  // limits but of more cells than 40 x 30 (the largest seed) is skipped (sizes out of the limits
  // still reach the loader, which refuses them).
  if (size >= 32) {
    std::int32_t cols, rows;
    std::memcpy(&cols, data + 24, 4);
    std::memcpy(&rows, data + 28, 4);
    if (cols >= 1 && rows >= 1 && cols <= 256 && rows <= 256 && cols * rows > 40 * 30) return 0;
  }
  WorldServices services;
  services.ticks = [] { return 0u; };
  services.sheet = sheet.get();
  World world(data, size, "fuzz", services, {true, true, true, true});
  if (world.cols < 1 || world.rows < 1 || world.cols > 256 || world.rows > 256) __builtin_trap();
  world.Update();
  const std::int32_t fromCol = size > 40 ? data[size - 1] : 0, toRow = size > 40 ? data[size - 2] : 0;
  (void)world.FindPath(fromCol, 0, world.cols - 1, toRow, size % 2 == 0);
  world.DrawPreview(0, 0, target.width(), target.height(), &target);
  world.QueryCircle(world.cols * 10, world.rows * 10, 60, MsgGroundBlast, nullptr, 250, 0, 0, 0);
  world.Update();
  return 0;
}
