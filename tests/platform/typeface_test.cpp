// The interface's type: three sizes of one family, legible on the smallest
// page and growing with the layout.
#include <gtest/gtest.h>
#include <host/text.h>

#include <filesystem>

#include "platform/typeface.h"

using namespace bv;

namespace {

constexpr TypeSize kSizes[] = {TypeSize::Title, TypeSize::Label, TypeSize::Small};

}  // namespace

TEST(Typeface, EverySizeIsAtLeastElevenPixelsOnASmallPageAndTheSizesStayOrdered) {
  // 640 x 480, 1024 x 768, 1920 x 1080 (layout scale by the height).
  for (double scale : {0.625, 1.0, 1080.0 / 768.0}) {
    SCOPED_TRACE(scale);
    for (TypeSize size : kSizes) EXPECT_GE(interfaceFontHeight(size, scale), 11);
    EXPECT_GT(interfaceFontHeight(TypeSize::Title, scale), interfaceFontHeight(TypeSize::Label, scale));
    EXPECT_GT(interfaceFontHeight(TypeSize::Label, scale), interfaceFontHeight(TypeSize::Small, scale));
  }
  // The layout's sizes on a 1024 x 768 page, and larger on a larger one.
  EXPECT_EQ(interfaceFontHeight(TypeSize::Label, 1.0), 20);
  for (TypeSize size : kSizes) EXPECT_GT(interfaceFontHeight(size, 1.5), interfaceFontHeight(size, 1.0));
}

TEST(Typeface, TheFontsOpenInOneFamilyAndTheirCellsKeepTheSmallPageFloor) {
  ASSERT_TRUE(host::text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
  for (TypeSize size : kSizes) {
    host::text::Font font(interfaceFont(size, 0.625));
    ASSERT_TRUE(font.usable());
    const std::string file = std::filesystem::path(font.file()).filename().string();
    EXPECT_EQ(file.rfind("DejaVuSansCondensed", 0), 0u) << file;
    // Bold for titles and labels, the book weight for small print.
    EXPECT_EQ(file.find("Bold") != std::string::npos, size != TypeSize::Small) << file;
    const host::text::Extent e = host::text::measureText(font, "Forltress");
    EXPECT_GE(e.cy, 11);
    EXPECT_LE(e.cy, interfaceFontHeight(size, 0.625));
  }
}
