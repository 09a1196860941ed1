/*
 * Tests the input layer's shared globals: readPlayerActions takes controllers 0 to 2 from the
 * keyState bytes through the kKeySets rows, 3 from joysticks[0], and any other value from
 * joysticks[1]. updateJoystickState turns axis values and button bytes into directions and button
 * edges. readJoysticks and readKeyboard fill those globals from the Null host backend, so
 * initInput must come first and releaseInput must close each such test. padToJoystick converts a
 * pad's stick and button mask into the joystick inputs, and keyName maps key codes to display
 * names.
 */
#include "platform/input.h"

#include <gtest/gtest.h>
#include <host/input.h>

#include <cstring>
#include <set>

using namespace bv;

namespace {

// One row of seven key codes per keyboard controller, in the order of the PlayerActions fields:
// kKeySets[0][1] = 205 drives the second field of controller 0.
const std::int32_t kKeySets[3][7] = {
    {200, 205, 208, 203, 157, 54, 181},
    {17, 32, 31, 30, 29, 42, 16},
    {72, 77, 76, 75, 156, 78, 74},
};

class InputTest : public ::testing::Test {
 protected:
  // keyState and joysticks are globals shared by every test, so without this reset keys held or
  // buttons pressed in one test would leak into the next.
  void SetUp() override {
    std::memset(keyState, 0, sizeof keyState);
    joysticks[0] = {};
    joysticks[1] = {};
  }
};

// A key counts as down only if bit 7 of its state byte is set: 0x7F reads as up and 0xFF as down.
TEST_F(InputTest, KeySetActionsFollowBit7OfTheirKeys) {
  keyState[205] = 0x80;  // set 0 right
  keyState[181] = 0x80;  // set 0 weapon
  keyState[32] = 0x7F;   // set 1 right: bit 7 clear, not down
  keyState[29] = 0x80;   // set 1 fire
  keyState[76] = 0xFF;   // set 2 back
  PlayerActions a0 = readPlayerActions(0, kKeySets);
  PlayerActions expected0{false, true, false, false, false, false, true};
  EXPECT_EQ(a0, expected0);
  PlayerActions expected1{false, false, false, false, true, false, false};
  EXPECT_EQ(readPlayerActions(1, kKeySets), expected1);
  PlayerActions expected2{false, false, true, false, false, false, false};
  EXPECT_EQ(readPlayerActions(2, kKeySets), expected2);
}

TEST_F(InputTest, KeyCodesOutsideTheStateAreNeverDown) {
  std::memset(keyState, 0x80, sizeof keyState);
  // All 256 bytes are 0x80 here, yet -1, 256, 100000 and -100000 read as up, while 255, 0 and 1
  // read as down.
  const std::int32_t bad[3][7] = {{-1, 256, 100000, -100000, 255, 0, 1}, {}, {}};
  PlayerActions expected{false, false, false, false, true, true, true};
  EXPECT_EQ(readPlayerActions(0, bad), expected);
}

TEST_F(InputTest, JoystickControllersMapDirectionsAndButtons) {
  std::uint8_t buttons[4] = {0x80, 0, 0x80, 0};  // buttons 1 and 3
  // A negative y sets the first field, buttons 1 and 3 set fields 4 and 5; below, x = 7 and y = 3
  // set fields 1 and 2.
  updateJoystickState(joysticks[0], 0, -5, buttons);
  std::uint8_t buttons2[4] = {0, 0x80, 0, 0x80};  // buttons 2 and 4
  updateJoystickState(joysticks[1], 7, 3, buttons2);
  PlayerActions j1{true, false, false, false, true, true, false};
  EXPECT_EQ(readPlayerActions(3, kKeySets), j1);
  PlayerActions j2{false, true, true, false, false, false, true};
  EXPECT_EQ(readPlayerActions(4, kKeySets), j2);
  EXPECT_EQ(readPlayerActions(-1, kKeySets), j2);  // any other value is joystick 2
  EXPECT_EQ(readPlayerActions(99, kKeySets), j2);
  // Keys play no part for joystick controllers.
  std::memset(keyState, 0x80, sizeof keyState);
  EXPECT_EQ(readPlayerActions(3, kKeySets), j1);
}

// down follows bit 7 of the byte, previous keeps the last read's down, and pressed is set only
// when down is set and previous was not.
TEST_F(InputTest, ButtonPressedOnlyInTheReadItWentDown) {
  JoystickState s{};
  std::uint8_t held[4] = {0x80, 0, 0, 0};
  std::uint8_t none[4] = {0, 0, 0, 0};
  updateJoystickState(s, 0, 0, held);
  EXPECT_EQ(s.buttons[0].down, 1);
  EXPECT_EQ(s.buttons[0].pressed, 1);
  updateJoystickState(s, 0, 0, held);
  EXPECT_EQ(s.buttons[0].down, 1);
  EXPECT_EQ(s.buttons[0].pressed, 0);
  EXPECT_EQ(s.buttons[0].previous, 1);
  updateJoystickState(s, 0, 0, none);
  EXPECT_EQ(s.buttons[0].down, 0);
  EXPECT_EQ(s.buttons[0].pressed, 0);
  updateJoystickState(s, 0, 0, held);
  EXPECT_EQ(s.buttons[0].pressed, 1);
  EXPECT_EQ(s.buttons[1].down, 0);
}

// Axes of -32768 and 32767 scale to -10 and 10, while 3000 and -6000 fall in the dead zone and
// read 0; bit 0 of the button mask is button 1.
TEST_F(InputTest, JoysticksReadThroughTheDevicesOnlyTheFirstTwo) {
  host::input::test::setJoystickCount(3);
  ASSERT_TRUE(initInput(host::Backend::Null));
  // Joystick 1: full left, inside the dead zone vertically, button 1 held.
  host::input::test::setJoystick(0, -32768, 3000, 0x1);
  // Joystick 2: down, buttons 2 and 3.
  host::input::test::setJoystick(1, 0, 32767, 0x6);
  // The third device gets full deflection and all four buttons; only joysticks[0] and joysticks[1]
  // are checked below.
  host::input::test::setJoystick(2, 32767, -32768, 0xF);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(joysticks[0].x, -10);
  EXPECT_EQ(joysticks[0].y, 0);
  EXPECT_EQ(joysticks[0].left, 1);
  EXPECT_EQ(joysticks[0].up + joysticks[0].down + joysticks[0].right, 0);
  EXPECT_EQ(joysticks[0].buttons[0].pressed, 1);
  EXPECT_EQ(joysticks[1].y, 10);
  EXPECT_EQ(joysticks[1].down, 1);
  // Joystick 2 is down, and buttons 2 and 3 give fields 6 and 5.
  PlayerActions j2{false, false, true, false, false, true, true};
  EXPECT_EQ(readPlayerActions(4, kKeySets), j2);
  // Held on the next read: still down, no longer pressed; a small deflection reads 0.
  host::input::test::setJoystick(0, -6000, 0, 0x1);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(joysticks[0].x, 0);
  EXPECT_EQ(joysticks[0].buttons[0].down, 1);
  EXPECT_EQ(joysticks[0].buttons[0].pressed, 0);
  releaseInput();
  host::input::test::setJoystickCount(0);
}

TEST_F(InputTest, KeyboardStateComesFromKeyEvents) {
  // Before initInput there is no keyboard, so the read fails.
  EXPECT_FALSE(readKeyboard());  // no keyboard before set-up
  host::input::test::setJoystickCount(0);
  ASSERT_TRUE(initInput(host::Backend::Null));
  host::input::keyEvent(200, true);
  host::input::keyEvent(157, true);
  // The release comes after the press within one read, yet the first read still reports fire; the
  // second read at 124 clears it while key 200 stays held.
  host::input::keyEvent(157, false);  // a tap between two reads still counts once
  ASSERT_TRUE(readKeyboard());
  PlayerActions a{true, false, false, false, true, false, false};
  EXPECT_EQ(readPlayerActions(0, kKeySets), a);
  ASSERT_TRUE(readKeyboard());
  PlayerActions b{true, false, false, false, false, false, false};
  EXPECT_EQ(readPlayerActions(0, kKeySets), b);
  releaseInput();
}

TEST_F(InputTest, PadButtonsAndDpadGiveTheJoystickActions) {
  namespace hin = host::input;
  struct Case {
    std::int32_t stickX, stickY;
    std::uint32_t buttons;
    PlayerActions want;
  };
  // Turns a pad button index into its bit in the button mask.
  auto b = [](int button) { return 1u << button; };
  const Case cases[] = {
      {0, 0, b(hin::kPadA), {false, false, false, false, true, false, false}},
      {0, 0, b(hin::kPadRightShoulder), {false, false, false, false, true, false, false}},
      {0, 0, b(hin::kPadB), {false, false, false, false, false, false, true}},
      {0, 0, b(hin::kPadY), {false, false, false, false, false, false, true}},
      {0, 0, b(hin::kPadX), {false, false, false, false, false, true, false}},
      {0, 0, b(hin::kPadLeftShoulder), {false, false, false, false, false, true, false}},
      {0, 0, b(hin::kPadStart) | b(hin::kPadBack) | b(hin::kPadGuide), {}},
      {0, -4, 0, {true, false, false, false, false, false, false}},
      {-7, 3, 0, {false, false, true, true, false, false, false}},
      // The d-pad wins over the stick on its own axis only.
      {-7, -4, b(hin::kPadRight), {true, true, false, false, false, false, false}},
      {0, 9, b(hin::kPadUp) | b(hin::kPadLeft), {true, false, false, true, false, false, false}},
  };
  // joysticks[0] is reset for each case so button state from the previous case cannot carry into
  // the next; the d-pad replaces the stick only on its own axis, so (-7, -4) with right reads as
  // up and right.
  for (const auto& c : cases) {
    std::int32_t x = 0, y = 0;
    std::uint8_t bytes[4];
    padToJoystick(c.stickX, c.stickY, c.buttons, x, y, bytes);
    joysticks[0] = {};
    updateJoystickState(joysticks[0], x, y, bytes);
    EXPECT_EQ(readPlayerActions(3, kKeySets), c.want) << c.stickX << "," << c.stickY << " " << c.buttons;
  }
}

// Counting the codes 0 to 255 that have a name must give kKeyNameCount; some names are single
// Latin-1 bytes, and codes 0, 84, -1 and 1000 have none.
TEST(KeyNames, TableCoversEachCodeOnceWithLatin1Names) {
  std::set<int> named;
  for (int code = 0; code < 256; ++code)
    if (keyName(code)) named.insert(code);
  EXPECT_EQ(named.size(), static_cast<size_t>(kKeyNameCount));
  EXPECT_STREQ(keyName(1), "Esc");
  EXPECT_STREQ(keyName(13), "\xB4");
  EXPECT_STREQ(keyName(26), "\xC5");
  EXPECT_STREQ(keyName(39), "\xD6");
  EXPECT_STREQ(keyName(40), "\xC4");
  EXPECT_STREQ(keyName(41), "\xA7");
  EXPECT_STREQ(keyName(156), "NumPad Enter");
  EXPECT_STREQ(keyName(183), "SysRq");
  EXPECT_STREQ(keyName(197), "Break");
  EXPECT_STREQ(keyName(83), "NumPad ,");
  EXPECT_EQ(keyName(84), nullptr);
  EXPECT_EQ(keyName(0), nullptr);
  EXPECT_EQ(keyName(-1), nullptr);
  EXPECT_EQ(keyName(1000), nullptr);
}

}  // namespace
