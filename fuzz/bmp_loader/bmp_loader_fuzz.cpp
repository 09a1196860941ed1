#include <host/video.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::video::Image image;
  if (!host::video::decodeBmp(data, size, image)) {
    if (!image.rgb.empty()) std::abort();  // a refused file leaves no picture
    return 0;
  }
  if (image.width < 1 || image.height < 1 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    std::abort();
  // Keep conversions of huge pictures out of the time budget.
  if (image.rgb.size() <= (1u << 18)) {
    for (int32_t depth : {16, 32}) {
      auto surface = host::video::surfaceFromImage(image, depth);
      if (!surface || surface->width() != image.width || surface->height() != image.height) std::abort();
    }
  }
  return 0;
}
