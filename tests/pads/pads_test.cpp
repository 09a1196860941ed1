// Joystick slots over SDL's virtual joysticks: pads and plain joysticks
// plugged and unplugged while the game runs, read through the game's input
// records as the player vehicles and the menus read them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <host/input.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input.h"

using namespace bv;

namespace {

const std::int32_t kKeySets[3][7] = {};

// One virtual device plugged in by the test, with the handle that sets its
// values.
struct Device {
  SDL_Joystick* handle = nullptr;
  SDL_JoystickID id = -1;
};

class Pads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    host::input::test::refuseDevice("");
  }
  void TearDown() override {
    releaseInput();
    for (Device& d : plugged_) unplug(d);
    host::input::test::refuseDevice("");
  }

  // A pad (every button and axis of the standard layout, so SDL maps it) or
  // a plain joystick (two axes, four buttons, no mapping). Devices with the
  // same name and ids share an identifier, as two pads of one model do.
  Device plug(const char* name, bool pad) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = pad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = pad ? SDL_CONTROLLER_AXIS_MAX : 2;
    d.nbuttons = pad ? SDL_CONTROLLER_BUTTON_MAX : 4;
    d.vendor_id = 0x1234;
    d.product_id = pad ? 0x0001 : 0x0002;
    d.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(index, 0) << SDL_GetError();
    Device dev;
    dev.handle = SDL_JoystickOpen(index);
    EXPECT_NE(dev.handle, nullptr) << SDL_GetError();
    dev.id = SDL_JoystickInstanceID(dev.handle);
    plugged_.push_back(dev);
    return dev;
  }

  void unplug(Device& dev) {
    if (!dev.handle) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == dev.id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(dev.handle);
    for (Device& p : plugged_)
      if (p.id == dev.id) p.handle = nullptr;
    dev.handle = nullptr;
  }

  static void button(const Device& d, int b, bool down) {
    SDL_JoystickSetVirtualButton(d.handle, b, down ? SDL_PRESSED : SDL_RELEASED);
  }
  static void axis(const Device& d, int a, Sint16 v) { SDL_JoystickSetVirtualAxis(d.handle, a, v); }

  static PlayerActions actions(int player) { return readPlayerActions(player == 1 ? 3 : 4, kKeySets); }

  std::vector<Device> plugged_;
};

constexpr PlayerActions kIdle{};
constexpr PlayerActions kForwardFire{true, false, false, false, true, false, false};
constexpr PlayerActions kRightTurret{false, true, false, false, false, true, false};

TEST_F(Pads, TwoPadsPluggedAfterStartUpDrivePlayersOneAndTwo) {
  ASSERT_TRUE(initInput(host::Backend::Sdl));
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[0].connected + pads[1].connected, 0);

  Device a = plug("Test pad A", true);
  Device b = plug("Test pad B", true);
  axis(a, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // stick pushed forward
  button(a, SDL_CONTROLLER_BUTTON_A, true);
  button(b, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  button(b, SDL_CONTROLLER_BUTTON_X, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_TRUE(pads[0].isPad && pads[1].isPad);
  EXPECT_EQ(actions(1), kForwardFire);
  EXPECT_EQ(actions(2), kRightTurret);
  EXPECT_EQ(joysticks[0].y, -10);
  EXPECT_EQ(joysticks[1].x, 10);

  // Menu edges: A went down on pad 1 in this read only; d-pad right on pad 2.
  EXPECT_TRUE(padPressed(0, PadAccept));
  EXPECT_TRUE(padPressed(0, PadUp));
  EXPECT_FALSE(padPressed(1, PadAccept));
  EXPECT_TRUE(padPressed(1, PadRight));
  ASSERT_TRUE(readJoysticks());
  EXPECT_FALSE(padPressed(-1, PadAccept));
  EXPECT_FALSE(padPressed(-1, PadRight));
  button(b, SDL_CONTROLLER_BUTTON_START, true);
  button(b, SDL_CONTROLLER_BUTTON_B, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_TRUE(padPressed(1, PadStart));
  EXPECT_TRUE(padPressed(-1, PadBack));
  EXPECT_FALSE(padPressed(0, PadBack));
  EXPECT_EQ(actions(2)[ActWeapon], true);  // B also changes the weapon
}

TEST_F(Pads, AnUnpluggedPadComesBackToItsSlot) {
  Device a = plug("Test pad A", true);
  ASSERT_TRUE(initInput(host::Backend::Sdl));  // pad A present at start-up
  button(a, SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(readJoysticks());
  ASSERT_TRUE(actions(1)[ActFire]);

  // Pad 1 pulled out while its fire button is held: player 1 stops acting.
  unplug(a);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[0].connected, 0);
  EXPECT_EQ(actions(1), kIdle);

  // Back alone, with both slots free: joystick 1 again, not the slot that
  // never had a pad.
  a = plug("Test pad A", true);
  button(a, SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[1].connected, 0);
  EXPECT_TRUE(actions(1)[ActFire]);
  unplug(a);

  // Another pad plugged in meanwhile leaves joystick 1 to pad A.
  Device b = plug("Test pad B", true);
  button(b, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  button(b, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[0].connected, 0);
  EXPECT_EQ(actions(2), kRightTurret);

  // Back in: joystick 1 again.
  a = plug("Test pad A", true);
  axis(a, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  button(a, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(actions(1), kForwardFire);
  EXPECT_EQ(actions(2), kRightTurret);

  // Pad 2 out and back while pad 1 stays: joystick 2 again.
  unplug(b);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[1].connected, 0);
  b = plug("Test pad B", true);
  button(b, SDL_CONTROLLER_BUTTON_X, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[1].connected, 1);
  EXPECT_TRUE(actions(2)[ActTurret]);
  EXPECT_EQ(actions(1), kForwardFire);
}

TEST_F(Pads, TwoPadsOfOneModelTakeTheLowerFreeSlotWhenBack) {
  ASSERT_TRUE(initInput(host::Backend::Sdl));
  Device p = plug("Twin pad", true);
  Device q = plug("Twin pad", true);
  ASSERT_TRUE(readJoysticks());
  ASSERT_EQ(pads[0].connected + pads[1].connected, 2);

  // Only the second one out and back: the one free slot remembers the model.
  unplug(q);
  ASSERT_TRUE(readJoysticks());
  q = plug("Twin pad", true);
  button(q, SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_TRUE(actions(2)[ActFire]);
  EXPECT_FALSE(actions(1)[ActFire]);

  // Both out: whichever comes back first is joystick 1.
  unplug(p);
  unplug(q);
  ASSERT_TRUE(readJoysticks());
  Device first = plug("Twin pad", true);
  button(first, SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_TRUE(actions(1)[ActFire]);
  EXPECT_EQ(pads[1].connected, 0);
}

TEST_F(Pads, APlainJoystickKeepsAxesAndNumberedButtons) {
  Device j = plug("Test stick", false);
  ASSERT_TRUE(initInput(host::Backend::Sdl));
  axis(j, 0, 32767);  // right
  axis(j, 1, 3000);   // inside the dead zone
  button(j, 0, true);  // button 1: fire
  button(j, 2, true);  // button 3: turret
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[0].isPad, 0);
  EXPECT_EQ(joysticks[0].x, 10);
  EXPECT_EQ(joysticks[0].y, 0);
  PlayerActions want{false, true, false, false, true, true, false};
  EXPECT_EQ(actions(1), want);
  // Menus: axes for directions, button 1 accepts.
  EXPECT_TRUE(padPressed(0, PadRight));
  EXPECT_TRUE(padPressed(0, PadAccept));
  button(j, 0, false);
  button(j, 1, true);  // button 2: weapon, and back in the menus
  ASSERT_TRUE(readJoysticks());
  PlayerActions want2{false, true, false, false, false, true, true};
  EXPECT_EQ(actions(1), want2);
  EXPECT_TRUE(padPressed(0, PadBack));
}

TEST_F(Pads, AMappingFromTheUserFileMakesAJoystickAPad) {
  Device j = plug("Test stick", false);
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j.handle), guid, sizeof guid);
  const std::string file = ::testing::TempDir() + "pads_test_mappings.txt";
  {
    std::ofstream out(file);
    out << "# a comment line\n"
        << guid << ",Test stick,a:b3,b:b2,leftx:a0,lefty:a1,platform:Linux,\n";
  }
  ASSERT_TRUE(initInput(host::Backend::Sdl, file));
  button(j, 3, true);  // the mapping's A: fire
  axis(j, 1, -32768);
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[0].isPad, 1);
  EXPECT_EQ(actions(1), kForwardFire);
  std::remove(file.c_str());
}

TEST_F(Pads, ADeviceThatCannotBeOpenedIsSkipped) {
  host::input::test::refuseDevice("Broken pad");
  plug("Broken pad", true);
  ASSERT_TRUE(initInput(host::Backend::Sdl));  // no start-up failure
  ASSERT_TRUE(readJoysticks());
  EXPECT_EQ(pads[0].connected, 0);
  Device good = plug("Test pad A", true);
  plug("Broken pad", true);
  button(good, SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_TRUE(readJoysticks());
  EXPECT_TRUE(actions(1)[ActFire]);  // the working pad is joystick 1
  EXPECT_EQ(pads[1].connected, 0);
}

}  // namespace
