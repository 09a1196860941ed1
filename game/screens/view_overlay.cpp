// The pixels under the view overlays: kept per page and put back before the
// views draw that page again.
#include "screens/view_overlay.h"

#include <algorithm>

namespace bv {

void ViewOverlays::Restore(Surface* target, int page) {
  std::vector<Kept>& kept = kept_[page & 1];
  if (target)
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      const Rect src{0, 0, it->rect.width(), it->rect.height()};
      host::video::bltFast(target, it->rect.left, it->rect.top, it->pixels.get(), &src, 0);
    }
  kept.clear();
}

void ViewOverlays::Forget(int page) {
  kept_[page & 1].clear();
}

void ViewOverlays::Keep(Surface* target, int page, const Rect& r) {
  if (!target) return;
  const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, target->width()),
               std::min(r.bottom, target->height())};
  if (c.width() <= 0 || c.height() <= 0) return;
  auto pixels = std::make_unique<Surface>(c.width(), c.height(), target->depth());
  if (host::video::bltFast(pixels.get(), 0, 0, target, &c, 0) != host::kOk) return;
  kept_[page & 1].push_back({c, std::move(pixels)});
}

}  // namespace bv
