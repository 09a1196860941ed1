// The names shown for keyboard scan codes on the key configuration screen
// (Finnish layout, Latin-1 text).
#include <cstdint>

#include "platform/input.h"

namespace bv {

namespace {

// One scan code paired with the Latin-1 text that keyName returns for it.
struct KeyNameEntry {
  std::int32_t code;
  const char* name;
};

// Searched in this order; the first entry with the code wins.
constexpr KeyNameEntry kKeyNames[] = {
    {1, "Esc"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "+"},
    {13, "\xB4"},
    {14, "Backspace"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {28, "Enter"},
    {29, "Left Ctrl"},
    {25, "P"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {42, "Left Shift"},
    {57, "Space"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, ","},
    {52, "."},
    {53, "-"},
    {26, "\xC5"},
    {27, "^"},
    {39, "\xD6"},
    {40, "\xC4"},
    {41, "\xA7"},
    {54, "Right Shift"},
    {55, "*"},
    {56, "Alt"},
    {58, "Caps Lock"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {87, "F11"},
    {88, "F12"},
    {69, "Num Lock"},
    {70, "Scroll Lock"},
    {82, "NumPad 0"},
    {79, "NumPad 1"},
    {80, "NumPad 2"},
    {81, "NumPad 3"},
    {75, "NumPad 4"},
    {76, "NumPad 5"},
    {77, "NumPad 6"},
    {71, "NumPad 7"},
    {72, "NumPad 8"},
    {73, "NumPad 9"},
    {74, "NumPad -"},
    {78, "NumPad +"},
    {156, "NumPad Enter"},
    {157, "Right Ctrl"},
    {181, "/"},
    {83, "NumPad ,"},
    {183, "SysRq"},
    {184, "Alt Gr"},
    {199, "Home"},
    {200, "Up Arrow"},
    {203, "Left Arrow"},
    {205, "Right Arrow"},
    {208, "Down Arrow"},
    {201, "Page Up"},
    {209, "Page Down"},
    {207, "End"},
    {210, "Insert"},
    {211, "Delete"},
    {219, "Left WinKey"},
    {220, "Right WinKey"},
    {221, "AppsKey"},
    {43, "'"},
    {86, "<"},
    {197, "Break"},
};

// Ties the table's length to kKeyNameCount in input.h, so adding or removing an entry fails to
// compile until that constant is changed to match.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeyNameCount);

}  // namespace

// Runs a linear scan over every entry, with no sorting or index by code, so the table order only
// decides which entry wins if a code ever appears twice. A code with no entry returns nullptr, and
// so does any negative code or any code above 255. Examples are 0 and 84, which are missing from
// the table. Callers must handle that null before showing the name.
const char* keyName(std::int32_t scanCode) {
  for (const KeyNameEntry& e : kKeyNames)
    if (e.code == scanCode) return e.name;
  return nullptr;
}

}  // namespace bv
