/*
 * Checks host::input in three parts. First, SDL scan codes map to the one-byte key numbering.
 * Second, the keyboard state on the Null back end is built from injected key events. Third,
 * joystick axes are scaled with a dead zone, and injected sticks are read through a device handle.
 * The stateful tests call input::close first and again at the end, so each test starts and leaves
 * with no back end open.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <host/input.h>

#include <set>

using namespace host;
using namespace host::input;

// Each case pairs a scancode with its expected code. F20 and UNKNOWN have no code and must give 0.
TEST(InputKeys, ScanCodesMapToTheStoredNumbering) {
  struct Case {
    SDL_Scancode scancode;
    uint8_t code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_RETURN, 28},         {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_LALT, 56},           {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_KP_8, 72},           {SDL_SCANCODE_LEFTBRACKET, 26},
      {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_PRINTSCREEN, 183},
      {SDL_SCANCODE_PAUSE, 197},    {SDL_SCANCODE_KP_DIVIDE, 181},     {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F20, 0},        {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keyCodeFromScancode(c.scancode), c.code) << c.scancode;
  // Integers outside the SDL scancode range must also give 0 rather than index past a table.
  EXPECT_EQ(keyCodeFromScancode(-1), 0);
  EXPECT_EQ(keyCodeFromScancode(100000), 0);
  // Every key that has a name on the key configuration screen can be pressed.
  const int named[] = {
      1,   2,   3,  4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19, 20, 21,
      22,  23,  24, 28,  29,  25,  30,  31,  32,  33,  34,  35,  36,  37,  38,  42,  57,  44,  45, 46, 47,
      48,  49,  50, 51,  52,  53,  26,  27,  39,  40,  41,  54,  55,  56,  58,  59,  60,  61,  62, 63, 64,
      65,  66,  67, 68,  87,  88,  69,  70,  82,  79,  80,  81,  75,  76,  77,  71,  72,  73,  74, 78, 156,
      157, 181, 83, 183, 184, 199, 200, 203, 205, 208, 201, 209, 207, 210, 211, 219, 220, 221, 43, 86, 197};
  // Pins the list length, so a dropped entry shows up as a failure instead of silently weakening
  // the check.
  ASSERT_EQ(std::size(named), 105u);
  std::set<int> reachable;
  // Collects every code that some scancode from 0 to SDL_NUM_SCANCODES-1 produces; each named code
  // must be among them.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) reachable.insert(keyCodeFromScancode(sc));
  for (int code : named) EXPECT_TRUE(reachable.count(code)) << code;
}

TEST(InputKeys, StateComesFromEventsAndKeepsTaps) {
  input::close();
  uint8_t state[kKeyCount];
  // Reading before any back end is open must fail with E_FAIL.
  EXPECT_EQ(readKeyboard(state), E_FAIL);
  ASSERT_EQ(open(Backend::Null), kOk);
  ASSERT_EQ(readKeyboard(state), kOk);
  for (uint8_t b : state) ASSERT_EQ(b, 0);

  keyEvent(30, true);  // held A
  ASSERT_EQ(readKeyboard(state), kOk);
  EXPECT_EQ(state[30], kDownBit);
  ASSERT_EQ(readKeyboard(state), kOk);
  EXPECT_EQ(state[30], kDownBit);  // still held

  // Space goes down and up between two reads, yet the next read must still report it down and the
  // read after that must clear it. Key A was already seen down, so its release shows at once.
  keyEvent(57, true);  // Space tapped between two reads
  keyEvent(57, false);
  keyEvent(30, false);
  ASSERT_EQ(readKeyboard(state), kOk);
  EXPECT_EQ(state[57], kDownBit);  // the tap is not lost
  EXPECT_EQ(state[30], 0);         // held through the last read, now released
  ASSERT_EQ(readKeyboard(state), kOk);
  EXPECT_EQ(state[57], 0);
  EXPECT_EQ(state[30], 0);

  keyEvent(200, true);
  // resetKeyboard must drop the pending press of 200, so the next read shows it up.
  resetKeyboard();
  ASSERT_EQ(readKeyboard(state), kOk);
  EXPECT_EQ(state[200], 0);
  input::close();
}

// Tests mapAxis(raw, min, max, deadZone). With deadZone 2000, raw 6553 sits at the edge of the
// dead zone and gives 0, while 6600 just beyond gives 1, and 32767 reaches 10. With deadZone 0 on
// 0..100, raw 0 lands on the midpoint, 50. A deadZone of 10000 maps everything to 0.
TEST(InputJoystick, AxisMappingWithDeadZone) {
  struct Case {
    int32_t raw, want;
  };
  // Range -10..10 with a 20 % dead zone, as the game sets it.
  const Case cases[] = {
      {0, 0},     {6553, 0},  {-6553, 0},  {6600, 1},     {-6600, -1},  {13107, 3},
      {19660, 5}, {26214, 8}, {32767, 10}, {-32768, -10}, {-19661, -5},
  };
  for (const auto& c : cases) EXPECT_EQ(mapAxis(c.raw, -10, 10, 2000), c.want) << c.raw;
  EXPECT_EQ(mapAxis(32767, 0, 100, 0), 100);
  EXPECT_EQ(mapAxis(-32768, 0, 100, 0), 0);
  EXPECT_EQ(mapAxis(0, 0, 100, 0), 50);
  EXPECT_EQ(mapAxis(20000, -10, 10, 10000), 0);  // all dead zone
}

TEST(InputJoystick, InjectedSticksReadThroughTheDevice) {
  input::close();
  // The stick count must be set before open, which is when joystickCount picks it up. Index 3 is
  // then past the last stick (0..2), so it gives nullptr.
  test::setJoystickCount(3);
  ASSERT_EQ(open(Backend::Null), kOk);
  EXPECT_EQ(joystickCount(), 3);
  EXPECT_EQ(openJoystick(3), nullptr);
  auto j = openJoystick(1);
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->setRange(Axis::X, 10, -10), E_INVALIDARG);
  ASSERT_EQ(j->setRange(Axis::X, -10, 10), kOk);
  ASSERT_EQ(j->setRange(Axis::Y, -10, 10), kOk);
  ASSERT_EQ(j->setDeadZone(Axis::X, 2000), kOk);
  ASSERT_EQ(j->setDeadZone(Axis::Y, 2000), kOk);
  EXPECT_EQ(j->setDeadZone(Axis::Y, 10001), E_INVALIDARG);

  // The button mask 0b0101 sets buttons 0 and 2. The y value of -5000 falls inside the 20 % dead
  // zone. The read before poll must still show x as 0.
  test::setJoystick(1, 32767, -5000, 0b0101);
  test::setJoystick(0, -32768, -32768, 0b1111);  // another stick, not read here
  JoystickState st;
  ASSERT_EQ(j->read(st), kOk);
  EXPECT_EQ(st.x, 0);  // nothing polled yet
  ASSERT_EQ(j->poll(), kOk);
  ASSERT_EQ(j->read(st), kOk);
  EXPECT_EQ(st.x, 10);
  EXPECT_EQ(st.y, 0);  // inside the dead zone
  EXPECT_EQ(st.buttons[0], kDownBit);
  EXPECT_EQ(st.buttons[1], 0);
  EXPECT_EQ(st.buttons[2], kDownBit);
  EXPECT_EQ(st.buttons[3], 0);
  input::close();
  // Reopening with no injected sticks must report 0.
  test::setJoystickCount(0);
  ASSERT_EQ(open(Backend::Null), kOk);
  EXPECT_EQ(joystickCount(), 0);
  input::close();
}
