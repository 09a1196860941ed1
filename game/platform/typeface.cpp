// The interface's three type sizes and the fields that hold them.
#include "platform/typeface.h"

#include <algorithm>
#include <cmath>

#include "platform/display.h"

namespace bv {

namespace {

struct SizeRule {
  double layoutHeight;  // cell height on the 1024 x 768 layout
  std::int32_t floor;   // never smaller (a 640 x 480 page scales by 0.625)
  std::int32_t weight;
};

constexpr SizeRule rule(TypeSize size) {
  switch (size) {
    case TypeSize::Title:
      return {28, 20, 700};
    case TypeSize::Label:
      return {20, 14, 700};
    case TypeSize::Small:
      break;
  }
  return {16, 12, 400};
}

}  // namespace

std::int32_t interfaceFontHeight(TypeSize size, double layoutScale) {
  const SizeRule r = rule(size);
  const auto scaled = static_cast<std::int32_t>(std::lround(r.layoutHeight * std::max(0.0, layoutScale)));
  return std::max(r.floor, scaled);
}

host::text::FontSpec interfaceFont(TypeSize size, double layoutScale) {
  return {kInterfaceFace, interfaceFontHeight(size, layoutScale), 0, rule(size).weight};
}

host::text::FontSpec interfaceFont(TypeSize size) {
  return interfaceFont(size, display.layoutScale);
}

std::int32_t interfaceFieldHeight(TypeSize size, double layoutHeight) {
  return std::max(scale(layoutHeight), interfaceFontHeight(size, display.layoutScale));
}

}  // namespace bv
