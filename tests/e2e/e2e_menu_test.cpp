// The main menu end to end: the real program under a private X server shows
// the emblem and the four buttons at their places, pixel for pixel from the
// generated sheets; Print Screen saves the visible page; Quit ends the
// program with exit code 0.
#include <gtest/gtest.h>

#include <iostream>

#include "backdrop_look.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Region {
  int left, top, right, bottom;
};

// The pictures of the first-start menu in the game sheet and where they stand
// on a 1024 x 768 screen (layout values are written for that width).
struct Placed {
  const char* name;
  Region image;
  int x, y;
};
const Placed kPictures[] = {
    {"emblem", {0, 2120, 360, 2380}, 332, 254},    {"New game", {0, 1440, 200, 1570}, 412, 69},
    {"Help", {360, 2120, 560, 2250}, 80, 319},     {"Quit", {400, 1440, 600, 1570}, 412, 569},
    {"Options", {400, 1570, 600, 1700}, 744, 319},
};
// The background region of the menu sheet, tiled from the screen's origin.
const Region kBackgroundTile{0, 600, 756, 1112};

using e2e::near;
using e2e::quantise565;
constexpr auto keyed565 = e2e::isKey565;

constexpr std::uintmax_t kShotBytes = 54 + 1024u * 3 * 768;

class MenuRun : public e2e::GameCase {};

}  // namespace

TEST_F(MenuRun, EmblemAndButtonsStandAtTheirPlacesAndQuitEndsTheProgram) {
  const e2e::Image gameSheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(gameSheet.valid());
  ASSERT_TRUE(menuSheet.valid());
  ASSERT_GE(gameSheet.height, 2380);
  ASSERT_GE(menuSheet.height, kBackgroundTile.bottom);

  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  // The menu is up once the emblem's first opaque pixel shows on screen.
  const e2e::Rgb probe = quantise565(gameSheet.at(180, 2120 + 130));
  ASSERT_FALSE(keyed565(gameSheet.at(180, 2120 + 130)));
  e2e::Image shown = game.waitForPicture(20s, [&](const e2e::Image& img) {
    return img.valid() && img.width >= 1024 && near(img.at(332 + 180, 254 + 130), probe);
  });
  ASSERT_TRUE(shown.valid()) << "the menu never appeared\n" << game.stderrText();

  // Print Screen is honoured once half a second has passed since the menu was
  // entered; tap it until the first shot is complete.
  const fs::path shot = game.dir() / "snapshot1.bmp";
  auto complete = [](const fs::path& p) {
    std::error_code ec;
    return fs::file_size(p, ec) == kShotBytes;
  };
  bool saved = false;
  for (int attempt = 0; attempt < 20 && !saved; ++attempt) {
    ASSERT_TRUE(game.key("Print"));
    saved = e2e::waitForFile(shot, 600ms, complete);
  }
  ASSERT_TRUE(saved) << "no screenshot\n" << game.stderrText();
  const e2e::Image img = e2e::readBmp(shot);
  ASSERT_TRUE(img.valid());
  ASSERT_EQ(img.width, 1024);
  ASSERT_EQ(img.height, 768);

  // Every pixel of the emblem and of the four buttons: the sheet picture where
  // it is opaque, the lit backdrop (in no shadow or in the pictures' shadows)
  // where it is keyed.
  for (const Placed& p : kPictures) {
    int mismatches = 0;
    for (int sy = p.image.top; sy < p.image.bottom; ++sy)
      for (int sx = p.image.left; sx < p.image.right; ++sx) {
        const int x = p.x + sx - p.image.left, y = p.y + sy - p.image.top;
        const e2e::Rgb source = gameSheet.at(sx, sy);
        const e2e::Rgb got = img.at(x, y);
        const bool keyed = keyed565(source);
        const e2e::Rgb expected =
            keyed ? e2e::litBackdrop565(menuSheet, x, y, 1024, 768) : quantise565(source);
        const bool right = keyed ? e2e::showsBackdrop565(got, menuSheet, x, y, 1024, 768) : got == expected;
        if (!right && ++mismatches <= 3)
          ADD_FAILURE() << p.name << " at screen " << x << "," << y << ": got " << int(got.r) << ","
                        << int(got.g) << "," << int(got.b) << " expected " << int(expected.r) << ","
                        << int(expected.g) << "," << int(expected.b);
      }
    EXPECT_EQ(mismatches, 0) << p.name;
  }

  // Quit (bottom button) ends the program in order.
  ASSERT_TRUE(game.click(512, 634));
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << game.stderrText();
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(fs::exists(game.dir() / "loki.txt"));
}
