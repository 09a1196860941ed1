// Private to bvhost: hooks between host::video and host::ui.
#pragma once

namespace host::video {

class Surface;
class Display;

// Private access to surfaces and the display for this module's own files.
struct SurfaceAccess {
  static bool isFront(const Surface& s);
  static void frontChanged(Surface& s);
  static void dropRenderer(Display& d);
};

}  // namespace host::video

namespace host::video::detail {

// The main window is about to be destroyed: the display drops its renderer
// and textures (they belong to that window).
void windowClosing();

}  // namespace host::video::detail
