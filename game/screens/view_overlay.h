// Pictures drawn over the player views for a while: the round's end banner
// and the air strike warnings. The views redraw only the cells that changed
// on a page and move the rest of the page's picture when their camera moves,
// so anything drawn over them must not stay in the page: the pixels under an
// overlay are kept per page and put back before the views draw that page
// again.
#pragma once

#include <memory>
#include <vector>

#include "platform/display.h"

namespace bv {

class ViewOverlays {
 public:
  // Puts back, newest first, what the overlays drawn on `page` covered, and
  // forgets them. Call before the views draw the page.
  void Restore(Surface* target, int page);
  // Forgets the page's kept pixels without putting them back (the page is
  // about to be redrawn whole).
  void Forget(int page);
  // Keeps the pixels of `r` (clipped to the target) on `page`, before an
  // overlay is drawn there.
  void Keep(Surface* target, int page, const Rect& r);
  // How many rectangles `page` keeps (tests).
  std::size_t KeptCount(int page) const { return kept_[page & 1].size(); }

 private:
  struct Kept {
    Rect rect;
    std::unique_ptr<Surface> pixels;
  };
  std::vector<Kept> kept_[2];
};

}  // namespace bv
