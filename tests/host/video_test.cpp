/*
 * Exercises host::video surfaces, the free copy and fill functions, and the Display that owns the
 * screen pages. Surfaces are built with patterned, where every pixel differs so a misplaced copy
 * shows, and compared whole through pixels. The Null back end runs with no window. ClockGuard
 * swaps in a manual clock so the vertical-blank waits of flip can be counted to the millisecond.
 * Display::setMode must succeed before primary, back and flip have anything to work on.
 */
#include <gtest/gtest.h>
#include <host/video.h>

#include <cstring>

using namespace host;
using namespace host::video;

namespace {

// A surface whose every pixel differs: value = seed + y * width + x (masked).
std::unique_ptr<Surface> patterned(int32_t w, int32_t h, int32_t depth, uint32_t seed = 1) {
  // The mask keeps each value inside the depth: the low 16 bits at 16-bit, the low 24 at 32-bit.
  // For example, w=4 and seed=100 give pixel (1,2) the value 100+2*4+1=109.
  auto s = std::make_unique<Surface>(w, h, depth);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      s->setPixel(x, y, (seed + static_cast<uint32_t>(y * w + x)) & (depth == 16 ? 0xFFFF : 0xFFFFFF));
  return s;
}

// Reads row by row, so index y*width+x matches the layout that patterned writes and the tests
// index.
std::vector<uint32_t> pixels(const Surface& s) {
  std::vector<uint32_t> v;
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x) v.push_back(s.pixel(x, y));
  return v;
}

// The clock starts at 1000 ms and moves only when advanced, either by the test or by waits inside
// flip. The destructor clears it so later tests do not keep using this one.
struct ClockGuard {
  sys::ManualClock clock{1000};
  ClockGuard() { sys::setClock(&clock); }
  ~ClockGuard() { sys::setClock(nullptr); }
};

}  // namespace

TEST(VideoSurface, LockGivesPitchWiderThanTheRow) {
  for (int32_t depth : {16, 32}) {
    Surface s(101, 7, depth);
    LockInfo info;
    ASSERT_EQ(s.lock(info), kOk);
    // The pitch must be strictly wider than the pixel row: more than 202 bytes at 16-bit and 404
    // at 32-bit. Row offsets must therefore use the pitch, not the width.
    EXPECT_GT(info.pitch, 101 * depth / 8);
    EXPECT_EQ(info.width, 101);
    EXPECT_EQ(info.format.bits, depth);
    // Writing through the pitch lands on the pixel read back.
    uint8_t* row3 = info.pixels + 3 * info.pitch;
    if (depth == 16) {
      const uint16_t v = 0xBEEF;
      // Column 5 at 2 bytes a pixel is byte 10 of row 3. The 32-bit branch uses 4 bytes, so byte
      // 20.
      std::memcpy(row3 + 5 * 2, &v, 2);
    } else {
      const uint32_t v = 0xABCDEF;
      std::memcpy(row3 + 5 * 4, &v, 4);
    }
    LockInfo again;
    // A surface that is already locked refuses a second lock, and it refuses to be a copy
    // destination until it is unlocked.
    EXPECT_EQ(s.lock(again), kErrSurfaceBusy);
    auto other = std::make_unique<Surface>(4, 4, depth);
    EXPECT_EQ(bltFast(&s, 0, 0, other.get(), nullptr, 0), kErrSurfaceBusy);
    ASSERT_EQ(s.unlock(), kOk);
    // Read after unlock, so this shows that the byte written through pitch arithmetic is the pixel
    // at (5,3).
    EXPECT_EQ(s.pixel(5, 3), depth == 16 ? 0xBEEFu : 0xABCDEFu);
  }
}

TEST(VideoSurface, ColourConversionTruncatesAndKeyIsCyan) {
  Surface s16(1, 1, 16), s32(1, 1, 32);
  // The 16-bit values fit 5-6-5 packing with truncation: (0,255,255) gives 63<<5 | 31 = 0x07FF.
  // (8,4,8) gives 1<<11 | 1<<5 | 1 = 0x0821, while (7,3,7) truncates to 0.
  EXPECT_EQ(s16.mapRgb(0, 255, 255), 0x07FFu);  // the sheets' key, not 0x07DF
  EXPECT_EQ(s16.mapRgb(255, 255, 255), 0xFFFFu);
  EXPECT_EQ(s16.mapRgb(7, 3, 7), 0u);
  EXPECT_EQ(s16.mapRgb(8, 4, 8), 0x0821u);
  EXPECT_EQ(s32.mapRgb(0, 255, 255), 0x00FFFFu);
  EXPECT_EQ(s32.mapRgb(170, 95, 30), 0xAA5F1Eu);
  uint8_t r, g, b;
  // Unmapping widens full fields back to 255, not 252 or 248, so the key comes back as exact cyan.
  s16.unmapRgb(0x07FF, r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
}

TEST(VideoCopy, KeyedCopySkipsKeyPixels) {
  for (int32_t depth : {16, 32}) {
    auto src = patterned(4, 3, depth, 100);
    // The key is mapped per depth so that it matches the source's pixel format.
    const uint32_t key = src->mapRgb(0, 255, 255);
    src->setPixel(1, 0, key);
    src->setPixel(2, 2, key);
    src->setColorKey(key);
    auto dst = patterned(10, 10, depth, 5000);
    const auto before = pixels(*dst);
    // The rectangle has an exclusive right and bottom, so {1,0,4,3} is columns 1-3 and rows 0-2.
    // Placed at (6,7) it covers x 6-8 and y 7-9.
    const Rect r{1, 0, 4, 3};
    ASSERT_EQ(bltFast(dst.get(), 6, 7, src.get(), &r, kBltSrcColorKey), kOk);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        uint32_t want = before[y * 10 + x];
        if (x >= 6 && x < 9 && y >= 7) {
          // Destination (x,y) reads source (x-6+1, y-7), which undoes the placement and the
          // rectangle's left of 1.
          const uint32_t s = src->pixel(x - 6 + 1, y - 7);
          if (s != key) want = s;
        }
        EXPECT_EQ(dst->pixel(x, y), want) << depth << " " << x << "," << y;
      }
    // Without the flag the key pixels are copied too.
    ASSERT_EQ(bltFast(dst.get(), 6, 7, src.get(), &r, 0), kOk);
    // Destination (6,7) comes from source (1,0), the key pixel skipped in the keyed copy above.
    EXPECT_EQ(dst->pixel(6, 7), key);
  }
}

TEST(VideoCopy, OutOfBoundsAndBadArgumentsAreRefused) {
  auto src = patterned(8, 8, 16);
  auto dst = patterned(16, 16, 16, 999);
  const auto before = pixels(*dst);
  // The cases are a negative left, a right past width 8, a bottom past height 8, a zero width (2
  // to 2) and an inverted rectangle. Each must be refused by all three calls.
  const Rect bad[] = {{-1, 0, 4, 4}, {0, 0, 9, 4}, {0, 0, 4, 9}, {2, 2, 2, 5}, {3, 3, 1, 1}};
  for (const Rect& r : bad) {
    EXPECT_EQ(bltFast(dst.get(), 0, 0, src.get(), &r, 0), kErrInvalidRect);
    EXPECT_EQ(blt(dst.get(), nullptr, src.get(), &r, 0), kErrInvalidRect);
    EXPECT_EQ(fill(src.get(), &r, 7), kErrInvalidRect);
  }
  // Destination positions that would reach outside the destination.
  EXPECT_EQ(bltFast(dst.get(), 9, 0, src.get(), nullptr, 0), kErrInvalidRect);
  EXPECT_EQ(bltFast(dst.get(), 0, -1, src.get(), nullptr, 0), kErrInvalidRect);
  const Rect outside{10, 10, 17, 12};
  EXPECT_EQ(fill(dst.get(), &outside, 0), kErrInvalidRect);
  // None of the refused calls may have written anything.
  EXPECT_EQ(pixels(*dst), before);
  // A null destination and a 32-bit source on a 16-bit destination fail with E_INVALIDARG rather
  // than the rectangle error.
  EXPECT_EQ(bltFast(nullptr, 0, 0, src.get(), nullptr, 0), E_INVALIDARG);
  Surface deep(8, 8, 32);
  EXPECT_EQ(bltFast(dst.get(), 0, 0, &deep, nullptr, 0), E_INVALIDARG);
}

TEST(VideoCopy, FillWritesExactlyTheRectangle) {
  for (int32_t depth : {16, 32}) {
    Surface s(9, 6, depth);
    const Rect r{2, 1, 7, 4};
    ASSERT_EQ(fill(&s, &r, 0x1234), kOk);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 9; ++x)
        EXPECT_EQ(s.pixel(x, y), (x >= 2 && x < 7 && y >= 1 && y < 4) ? 0x1234u : 0u);
    // With kBltColorFill, blt needs no source; null rectangles fill the whole surface with the
    // last argument.
    ASSERT_EQ(blt(&s, nullptr, nullptr, nullptr, kBltColorFill, 0x55), kOk);
    EXPECT_EQ(s.pixel(8, 5), 0x55u);
  }
}

// A copy whose source and destination overlap in one surface must equal a copy read from an
// untouched duplicate. This is checked in all directions, keyed or not.
TEST(VideoCopy, CopiesWithinOneSurfaceBehaveLikeMemmove) {
  const int32_t offsets[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}, {3, -1}};
  for (int32_t depth : {16, 32})
    for (bool keyed : {false, true})
      for (const auto& o : offsets) {
        auto s = patterned(12, 10, depth, 7);
        // A key pixel inside the source rectangle makes the keyed runs skip one pixel in the
        // overlap.
        s->setPixel(5, 5, 0x001F);
        s->setColorKey(0x001F);
        auto copy = patterned(12, 10, depth, 7);
        copy->setPixel(5, 5, 0x001F);
        copy->setColorKey(0x001F);
        auto expected = patterned(12, 10, depth, 7);
        expected->setPixel(5, 5, 0x001F);
        const Rect r{3, 3, 8, 7};
        const uint32_t flags = keyed ? kBltSrcColorKey : 0;
        // Reference: read from an untouched copy.
        ASSERT_EQ(bltFast(expected.get(), 3 + o[0], 3 + o[1], copy.get(), &r, flags), kOk);
        ASSERT_EQ(bltFast(s.get(), 3 + o[0], 3 + o[1], s.get(), &r, flags), kOk);
        EXPECT_EQ(pixels(*s), pixels(*expected))
            << depth << " keyed " << keyed << " by " << o[0] << "," << o[1];
        // Stretched copies within one surface read the source whole, too.
        auto t = patterned(12, 10, depth, 7);
        auto tref = patterned(12, 10, depth, 7);
        auto tcopy = patterned(12, 10, depth, 7);
        // The destination is 4x3 against the 5x4 source rectangle, so this copy also scales.
        const Rect d{3 + o[0], 3 + o[1], 3 + o[0] + 4, 3 + o[1] + 3};
        ASSERT_EQ(blt(tref.get(), &d, tcopy.get(), &r, 0), kOk);
        ASSERT_EQ(blt(t.get(), &d, t.get(), &r, 0), kOk);
        EXPECT_EQ(pixels(*t), pixels(*tref));
      }
}

TEST(VideoCopy, StretchIsNearestAndKeyed) {
  Surface src(2, 2, 32);
  src.setPixel(0, 0, 0x111111);
  src.setPixel(1, 0, 0x00FFFF);
  src.setPixel(0, 1, 0x333333);
  src.setPixel(1, 1, 0x444444);
  src.setColorKey(0x00FFFF);
  Surface dst(6, 4, 32);
  fill(&dst, nullptr, 0xABCDEF);
  const Rect d{1, 0, 5, 4};
  // A 2x2 source scaled into the 4x4 rectangle at column 1 gives each source pixel a 2x2 block.
  // Columns 1-2 take source column 0, and columns 3-4 take column 1. The keyed pixel (1,0) leaves
  // its block at the fill, as do columns 0 and 5 outside the rectangle.
  ASSERT_EQ(blt(&dst, &d, &src, nullptr, kBltSrcColorKey), kOk);
  const uint32_t want[4][6] = {{0xABCDEF, 0x111111, 0x111111, 0xABCDEF, 0xABCDEF, 0xABCDEF},
                               {0xABCDEF, 0x111111, 0x111111, 0xABCDEF, 0xABCDEF, 0xABCDEF},
                               {0xABCDEF, 0x333333, 0x333333, 0x444444, 0x444444, 0xABCDEF},
                               {0xABCDEF, 0x333333, 0x333333, 0x444444, 0x444444, 0xABCDEF}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.pixel(x, y), want[y][x]) << x << "," << y;
}

TEST(VideoDisplay, ModeListIsFixedAndSorted) {
  const auto& modes = Display::modeList();
  // There are 18 modes in ascending order, from 640x480x16 to 1920x1080x32.
  ASSERT_EQ(modes.size(), 18u);
  EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end()));
  EXPECT_EQ(modes.front(), (Mode{640, 480, 16}));
  EXPECT_EQ(modes.back(), (Mode{1920, 1080, 32}));
  auto d = Display::create(Backend::Null);
  // Only listed combinations are accepted, and after these refusals primary is still null.
  EXPECT_EQ(d->setMode({1024, 768, 24}), kErrNoMode);
  EXPECT_EQ(d->setMode({1000, 768, 16}), kErrNoMode);
  EXPECT_EQ(d->primary(), nullptr);
  EXPECT_EQ(d->setMode({1024, 768, 16}), kOk);
  EXPECT_EQ(d->primary()->width(), 1024);
  EXPECT_EQ(d->back()->depth(), 16);
  // New surfaces take the mode's depth, whatever their size.
  EXPECT_EQ(d->createSurface(800, 2900)->depth(), 16);
}

TEST(VideoDisplay, FlipSwapsPicturesAndKeepsObjects) {
  ClockGuard clock;
  auto d = Display::create(Backend::Null);
  ASSERT_EQ(d->setMode({640, 480, 32}), kOk);
  Surface* front = d->primary();
  Surface* back = d->back();
  ASSERT_EQ(fill(back, nullptr, 0xAAAAAA), kOk);
  // Flip exchanges pictures, not objects. After it the front shows the back's fill, and the back
  // holds the former front, which is blank.
  ASSERT_EQ(d->flip(true), kOk);
  EXPECT_EQ(front->pixel(10, 10), 0xAAAAAAu);
  EXPECT_EQ(back->pixel(10, 10), 0u);  // the picture before
  ASSERT_EQ(fill(back, nullptr, 0xBBBBBB), kOk);
  ASSERT_EQ(d->flip(true), kOk);
  // After two flips the pointers are the ones taken before, so callers may keep them across flips.
  EXPECT_EQ(d->primary(), front);
  EXPECT_EQ(d->back(), back);
  EXPECT_EQ(front->pixel(0, 0), 0xBBBBBBu);
  EXPECT_EQ(back->pixel(639, 479), 0xAAAAAAu);  // the picture of two flips ago
  EXPECT_EQ(d->composeVisible()[0], 0xBBBBBBu);
  EXPECT_EQ(d->flipCount(), 2u);
}

TEST(VideoDisplay, FlipsArePacedByTheVerticalBlank) {
  ClockGuard clock;
  auto d = Display::create(Backend::Null);
  // At 50 Hz a blank comes every 20 ms.
  d->setRefreshHz(50);  // 20 ms
  ASSERT_EQ(d->setMode({640, 480, 16}), kOk);
  ASSERT_EQ(d->flip(true), kOk);
  // Measured after the first flip, which puts the clock on a blank, so ten waiting flips cost
  // exactly 10*20=200 ms.
  const uint64_t t0 = clock.clock.nowMs();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(d->flip(true), kOk);
  EXPECT_EQ(clock.clock.nowMs() - t0, 200u);
  // Not waiting: too early answers "still drawing" and changes nothing.
  fill(d->back(), nullptr, 0x1234);
  // A flip that does not wait, made before the next blank, returns DDERR_WASSTILLDRAWING and
  // leaves the front unchanged. At 19 ms it is still early; at 20 ms it goes through.
  EXPECT_EQ(d->flip(false), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(d->primary()->pixel(0, 0), 0u);
  clock.clock.advance(19);
  EXPECT_EQ(d->flip(false), DDERR_WASSTILLDRAWING);
  clock.clock.advance(1);
  EXPECT_EQ(d->flip(false), kOk);
  EXPECT_EQ(d->primary()->pixel(0, 0), 0x1234u);
  // A late frame takes the next blank on the grid, not a full period later.
  clock.clock.advance(25);
  const uint64_t before = clock.clock.nowMs();
  ASSERT_EQ(d->flip(true), kOk);
  // The last flip was 25 ms after a blank, and the next blank on the 20 ms grid is at 40 ms, so
  // the wait is 15 ms.
  EXPECT_EQ(clock.clock.nowMs() - before, 15u);
}

TEST(VideoDisplay, LostPagesRefuseWorkUntilRestored) {
  ClockGuard clock;
  auto d = Display::create(Backend::Null);
  ASSERT_EQ(d->setMode({800, 600, 16}), kOk);
  fill(d->back(), nullptr, 0x7777);
  auto sheet = d->createSurface(64, 64);
  // Losing touches the display's pages but not the sheet made by createSurface.
  d->loseSurfaces();
  EXPECT_TRUE(d->back()->isLost());
  EXPECT_FALSE(sheet->isLost());
  // A lost surface on either side of a copy refuses it, as do fill, lock and flip.
  EXPECT_EQ(bltFast(d->back(), 0, 0, sheet.get(), nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(bltFast(sheet.get(), 0, 0, d->primary(), nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(fill(d->primary(), nullptr, 1), DDERR_SURFACELOST);
  LockInfo info;
  EXPECT_EQ(d->back()->lock(info), DDERR_SURFACELOST);
  EXPECT_EQ(d->flip(true), DDERR_SURFACELOST);
  EXPECT_EQ(bltFast(sheet.get(), 0, 0, sheet.get(), nullptr, 0), kOk);  // system memory is kept
  // Restoring the back page alone leaves surfacesLost false and the page blanked to 0.
  ASSERT_EQ(d->back()->restore(), kOk);
  EXPECT_FALSE(d->surfacesLost());
  EXPECT_EQ(d->back()->pixel(5, 5), 0u);  // blanked
  EXPECT_EQ(fill(d->back(), nullptr, 2), kOk);
  EXPECT_EQ(d->flip(true), kOk);
}

TEST(VideoDisplay, FrontPageWritesArePresentedOnce) {
  auto d = Display::create(Backend::Null);
  ASSERT_EQ(d->setMode({640, 480, 32}), kOk);
  // Only writes to the front page mark it dirty, and each dirty state is presented once. The first
  // call presents the blank picture set by the new mode.
  d->presentIfDirty();  // the new mode's blank picture
  const uint64_t n = d->presentCount();
  d->presentIfDirty();
  EXPECT_EQ(d->presentCount(), n);
  const Rect r{0, 0, 10, 10};
  fill(d->back(), &r, 0xFF);
  d->presentIfDirty();
  EXPECT_EQ(d->presentCount(), n);  // the back page is not visible
  fill(d->primary(), &r, 0xFF);
  d->presentIfDirty();
  d->presentIfDirty();
  EXPECT_EQ(d->presentCount(), n + 1);
  LockInfo info;
  // A lock and unlock of the front counts as a write even when nothing changes.
  d->primary()->lock(info);
  d->primary()->unlock();
  d->presentIfDirty();
  EXPECT_EQ(d->presentCount(), n + 2);
}

TEST(VideoDisplay, OverlayIsCompositedOverTheFrontPage) {
  auto d = Display::create(Backend::Null);
  ASSERT_EQ(d->setMode({640, 480, 16}), kOk);
  fill(d->primary(), nullptr, d->primary()->mapRgb(255, 0, 0));
  Surface* o = d->overlay();
  // Overlay pixels carry alpha in the top byte; unset pixels leave the front page showing.
  o->setPixel(1, 0, 0xFF00FF00);  // opaque green
  o->setPixel(2, 0, 0x800000FF);  // half blue
  const auto pic = d->composeVisible();
  EXPECT_EQ(pic[0], 0xFF0000u);
  EXPECT_EQ(pic[1], 0x00FF00u);
  // Half blue over red: red 255*(1-128/255) rounds to 0x7F, and blue 255*128/255 = 0x80. This
  // gives 0x7F0080.
  EXPECT_EQ(pic[2], 0x7F0080u);
}
