// The shipped maps' flags, gates, switches, teleports and repair pads all
// work in a round: each map is compiled from its source and loaded headless,
// and player 1's tank is put on each of these objects in turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "compiler.h"
#include "flags_fixture.h"
#include "objects/flag.h"
#include "objects/gate.h"
#include "objects/teleport.h"

using namespace bv;

namespace fs = std::filesystem;

namespace {

class ShippedMapTest : public flagtest::FlagWorldTest {
 protected:
  // Compiles and loads a shipped map; false when it is not there.
  bool LoadShipped(const std::string& name) {
    std::ifstream in(fs::path(BV_SOURCE_DIR) / "data" / "maps" / (name + ".txt"), std::ios::binary);
    if (!in) return false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const mapc::CompileResult compiled = mapc::compileSource(text);
    if (!compiled.ok) return false;
    const std::vector<std::uint8_t> bytes = mapformat::encodeMap(compiled.map);
    WorldServices services = env.services();
    services.sound = &sounds;
    world = std::make_unique<World>(bytes.data(), bytes.size(), name, services,
                                    std::array<bool, 4>{true, true, false, false});
    if (!Player(0)) return false;
    // Out of the turrets' sight, so that only the objects under test touch its health.
    Player(0)->effects = EffectInvisible;
    world->Update();
    Run(200);
    return true;
  }
  // Tank 1 with its box on a cell's middle (the box is 20 x 20 round a point
  // 1 pixel left of and above the hot spot's cell position).
  void OnCell(std::int32_t col, std::int32_t row) { Put(Player(0), col * 20 + 9, row * 20 + 9); }
  void Away() { Put(Player(0), 9, 9); }
  std::vector<GOGate*> Gates() {
    std::vector<GOGate*> out;
    for (std::int32_t id = kFirstGateId; id <= kLastGateId; ++id)
      for (GameObject* o : OfType(id)) out.push_back(static_cast<GOGate*>(o));
    return out;
  }
};

const char* const kMaps[] = {"duel", "arena", "riverside", "fortress", "airfield", "wildlands", "frontier"};

TEST_F(ShippedMapTest, EverySwitchWorksAGateAndEveryGateHasASwitch) {
  int gatesSeen = 0;
  for (const char* name : kMaps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadShipped(name));
    const std::vector<GOGate*> gates = Gates();
    gatesSeen += static_cast<int>(gates.size());
    std::set<const GOGate*> worked;
    for (std::int32_t id : {kOpenSwitchId, kCloseSwitchId}) {
      for (GameObject* sw : OfType(id)) {
        SCOPED_TRACE(testing::Message()
                     << "switch " << id << " at " << CellOf(sw->x) << "," << CellOf(sw->y));
        // Every gate the other way first, then the tank on the switch.
        for (GOGate* g : gates)
          g->HandleMessage(id == kOpenSwitchId ? MsgGateSwitch1 : MsgGateSwitch0, nullptr, 0, 0, 0, 0);
        Run(40);
        OnCell(CellOf(sw->x), CellOf(sw->y));
        Run(60);
        Away();
        Run(40);
        int moved = 0;
        for (GOGate* g : gates)
          if (g->closed == (id == kCloseSwitchId)) {
            ++moved;
            worked.insert(g);
          }
        EXPECT_GE(moved, 1);
      }
    }
    EXPECT_EQ(worked.size(), gates.size()) << "a gate no switch works";
  }
  EXPECT_GE(gatesSeen, 14) << "fortress and frontier have their gates";
}

TEST_F(ShippedMapTest, EveryTeleportSendsATankToAnotherPadAndEveryRepairPadHeals) {
  int padsSeen = 0;
  for (const char* name : kMaps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadShipped(name));
    GOPlayer* p = Player(0);
    const std::vector<GameObject*> teleports = OfType(kTeleportId);
    padsSeen += static_cast<int>(teleports.size());
    for (GameObject* pad : teleports) {
      SCOPED_TRACE(testing::Message() << "teleport at " << pad->x << "," << pad->y);
      Put(p, pad->x, pad->y);
      p->teleportCooldown = 0;
      Run(100);
      const bool elsewhere = std::abs(p->x - pad->x) > 40 || std::abs(p->y - pad->y) > 40;
      EXPECT_EQ(elsewhere, teleports.size() >= 2);
      bool onPad = false;
      for (GameObject* other : teleports) onPad = onPad || (p->x == other->x && p->y == other->y);
      EXPECT_TRUE(onPad) << "lands on a pad, at the same offset";
    }
    for (GameObject* pad : OfType(kRepairPadId)) {
      SCOPED_TRACE(testing::Message() << "repair pad at " << pad->x << "," << pad->y);
      Put(p, pad->x, pad->y);
      p->health = 1000;
      Run(1000);
      EXPECT_EQ(p->health, 1030);
      ++padsSeen;
    }
  }
  EXPECT_GE(padsSeen, 20);
}

TEST_F(ShippedMapTest, EveryNeutralFlagFallsToATankBesideIt) {
  int flagsSeen = 0;
  for (const char* name : kMaps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadShipped(name));
    std::vector<ObjectHandle> neutral;
    for (GameObject* flag : OfType(kNeutralFlagId)) neutral.push_back(flag->Handle());
    for (ObjectHandle h : neutral) {
      GameObject* flag = world->Resolve(h);
      if (!flag) continue;  // taken along with a neighbour
      SCOPED_TRACE(testing::Message() << "flag at " << flag->x << "," << flag->y);
      const std::int32_t fx = flag->x, fy = flag->y;
      Put(Player(0), fx - 30, fy);
      Run(100);
      bool taken = false;
      for (GameObject* f : OfType(871))
        taken = taken || (f->x == fx && f->y == fy && f->owner == Player(0)->Handle());
      EXPECT_TRUE(taken);
      ++flagsSeen;
    }
  }
  EXPECT_GE(flagsSeen, 11) << "fortress and frontier have their flags";
}

}  // namespace
