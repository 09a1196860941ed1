// Fixture of the flag, gate, teleport and repair pad tests: the object rig
// with the patterned sheet, whose players are put down standing still along
// a heading.
#pragma once

#include <cstdint>

#include "../world_rig/objects_rig.h"

namespace flagtest {

using worldrig::kFrameMs;

class FlagWorldTest : public worldrig::ObjectsTest {
 protected:
  void Put(GOPlayer* p, std::int32_t px, std::int32_t py, double heading = 0) {
    ObjectsRig::Put(p, px, py);
    p->heading = heading;
  }
};

}  // namespace flagtest
