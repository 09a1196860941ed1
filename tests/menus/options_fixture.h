// A headless menu environment for the options and key screens (see
// screen_env.h) with the main menu, options and key screens registered.
#pragma once

#include "screen_env.h"
#include "screens/keyset.h"
#include "screens/menu.h"
#include "screens/options.h"

using namespace bv;

namespace optfix {

namespace fs = std::filesystem;
namespace ui = host::ui;

class ScreensTest : public screenenv::ScreenEnv {
 protected:
  static void SetUpTestSuite() { MakeFolder("options_test", 1200); }

  void SetUp() override {
    ScreenEnv::SetUp();
    if (HasFatalFailure()) return;
    Register(ScreenId::Menu, &menu);
    Register(ScreenId::Options, &options);
    Register(ScreenId::KeySet, &keys);
    drain();
  }

  MenuControl menu;
  OptionsControl options;
  KeySetControl keys;
};

}  // namespace optfix
