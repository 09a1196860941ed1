/*
 * Checks the GOF16 jet and its shadow on the shot fixture: where a strike jet enters, how it
 * drifts towards its target's row, when it fires rockets and what those rockets hit, and how jet
 * and shadow leave the world. Jets are made in three ways: through LaunchStrikeJet, through the
 * object factory plus Aim in the Jet helper, or from map records. Each test advances the world
 * with Step and then reads positions, handles, message counts and sounds. NewRockets keeps a set
 * of serials it has already reported, so a test can ask which rockets the last frames added.
 */
#include "objects/jet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "objects/weapon.h"
#include "platform/effects.h"
#include "projectile_fixture.h"

using namespace bv;

namespace {
using shottest::Box;
using shottest::ShotWorld;
// The strike jet's course is compared with this constant for exact equality, so this literal, and
// not std::numbers::pi, is what the entry test expects for a jet flying left.
constexpr double kPi = 3.14159265;

class Jets : public ShotWorld {
 protected:
  // A jet at (x, y) aimed at `target` (none: a jet that only flies).
  GOF16* Jet(std::int32_t x, std::int32_t y, bool fromRight, GameObject* target) {
    std::vector<GameObject*> made = ObjectFactory::CreateObject(*world, kJetTypeId);
    EXPECT_EQ(made.size(), 1u);
    auto* jet = dynamic_cast<GOF16*>(made.front());
    jet->MoveTo(x, y);
    world->InsertObject(jet);
    if (target) jet->Aim(fromRight, target->Handle(), nullptr);
    return jet;
  }
  // Strike rockets created since the last call, oldest first.
  std::vector<GOProjectile*> NewRockets() {
    std::vector<GOProjectile*> out;
    // Type 1204 objects are the rockets. seen_ keeps their serials across calls, so each rocket is
    // reported once, in the first call after the frame that made it.
    for (GameObject* o : OfType(1204))
      if (seen_.insert(o->serial).second) out.push_back(static_cast<GOProjectile*>(o));
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    return out;
  }

 private:
  std::set<std::uint32_t> seen_;
};

TEST_F(Jets, StrikeJetEntersFromTheSideAwayFromItsTarget) {
  struct Case {
    std::int32_t targetX;
    std::int32_t startX;
    double course;
    std::int32_t frame;
  };
  // A target left of x 400 (100 or 399) gets a jet entering at 760 on course kPi with frame 1. A
  // target from 400 on (400 or 700) gets one entering at 40 on course 0 with frame 0. In every
  // case the jet takes the target's y, 250.
  for (const Case c :
       {Case{100, 760, kPi, 1}, Case{399, 760, kPi, 1}, Case{400, 40, 0, 0}, Case{700, 40, 0, 0}}) {
    SCOPED_TRACE(c.targetX);
    MakeWorld(40, 30);
    Box* target = Wall(c.targetX, 250, 20, 20);
    Box* caller = Wall(10, 10, 10, 10);
    auto* jet = dynamic_cast<GOF16*>(LaunchStrikeJet(*world, *target, caller->Handle()));
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->x, c.startX);
    EXPECT_EQ(jet->y, 250);
    EXPECT_EQ(jet->course, c.course);
    EXPECT_EQ(jet->GetFrame(), c.frame);
    EXPECT_EQ(jet->target, target->Handle());
    EXPECT_EQ(jet->owner, caller->Handle());
    GameObject* shadow = world->Resolve(jet->shadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->typeId, kJetShadowTypeId);
    EXPECT_EQ(shadow->owner, jet->Handle());
    Step();
    EXPECT_EQ(shadow->y, 250 + 70);
    EXPECT_EQ(shadow->GetFrame(), c.frame);
  }
}

TEST_F(Jets, JetDriftsTowardsItsTargetsRowWithHysteresis) {
  MakeWorld(60, 30);
  Box* target = Wall(1100, 250, 20, 20);
  GOF16* jet = Jet(100, 100, false, target);
  // One 20 ms frame: 20 × 0.2 gives the 4 px down and 20 × 0.5 gives the 10 px along the course,
  // as the checks below expect.
  Step();
  EXPECT_TRUE(jet->correcting);
  EXPECT_EQ(jet->y, 104);  // 0.2 px/ms down
  EXPECT_EQ(jet->x, 110);  // 0.5 px/ms along the course
  // Going from y 100 towards the target's 250 at 4 px a frame takes fewer than 40 frames. The
  // drift stops once the jet is within 24 px of the row.
  for (int i = 0; i < 60 && jet->correcting; ++i) Step();
  EXPECT_FALSE(jet->correcting);
  EXPECT_LT(std::abs(target->y - jet->y), 24);
  const std::int32_t settled = jet->y;
  // A target moving off by less than 80 px does not start the drift again.
  target->MoveTo(target->x, settled - 70);
  // Five frames give a drifting jet room to move 20 px, so an unchanged y shows that the 70 px
  // offset was ignored.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(jet->y, settled);
  // Beyond 80 px it does, upwards this time.
  target->MoveTo(target->x, settled - 90);
  Step();
  EXPECT_EQ(jet->y, settled - 4);
  EXPECT_EQ(sounds.Count(SfxF16), 1);  // the fly-by sound once the target is within 1000 px
}

// Both objects share y 300 and the distances are taken at creation. Ahead means greater x when
// flying right and smaller x when flying left; 200 and 800 px fire, while 150 and 801 px do not.
TEST_F(Jets, JetFiresOnlyAtATargetAheadBetweenTwoAndEightHundredPixels) {
  struct Case {
    std::int32_t jetX;
    bool fromRight;
    std::int32_t targetX;
    bool fires;
  };
  const Case cases[] = {
      {100, false, 250, false},  // 150 px: too close
      {100, false, 300, true},   // 200 px
      {100, false, 900, true},   // 800 px
      {100, false, 901, false},  // too far
      {600, false, 300, false},  // behind
      {900, true, 600, true},    // ahead when flying left
      {600, true, 900, false},   // behind when flying left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "jet " << c.jetX << " target " << c.targetX);
    MakeWorld(60, 30);
    Box* target = Wall(c.targetX, 300, 20, 20);
    Jet(c.jetX, 300, c.fromRight, target);
    // Flushes the rockets of earlier loop passes, since seen_ survives MakeWorld. The count after
    // the one frame then covers only this jet.
    NewRockets();
    Step();
    EXPECT_EQ(NewRockets().size(), c.fires ? 1u : 0u);
  }
}

TEST_F(Jets, StrikeRocketsAlternateBelowAndAboveEveryFourHundredMilliseconds) {
  MakeWorld(60, 30);
  Box* target = Wall(1000, 300, 20, 20);
  Box* caller = Wall(10, 10, 10, 10);
  GOF16* jet = Jet(210, 300, false, target);
  jet->owner = caller->Handle();
  std::vector<std::int32_t> offsets;
  std::vector<std::uint32_t> times;
  // The target starts 790 px ahead, inside the window. 45 frames of 20 ms span 900 ms, so rockets
  // at 0, 400 and 800 ms make exactly three, alternating 17 px below and above the jet.
  for (int i = 0; i < 45; ++i) {
    Step();
    for (GOProjectile* rocket : NewRockets()) {
      offsets.push_back(rocket->y - jet->y);
      times.push_back(world->now);
      // With collidesWith 0 and armDistSq 0, a rocket is steered only by homing on the jet's
      // target, starting at speed 0.4 with heading 0.
      EXPECT_EQ(rocket->collidesWith, 0);
      EXPECT_EQ(rocket->armDistSq, 0);
      EXPECT_TRUE(rocket->homing);
      EXPECT_EQ(rocket->homingTarget, target->Handle());
      EXPECT_EQ(rocket->topSpeed, 0.4);
      EXPECT_EQ(rocket->owner, caller->Handle());
      EXPECT_EQ(rocket->heading, 0);
    }
  }
  ASSERT_EQ(offsets, (std::vector<std::int32_t>{17, -17, 17}));
  EXPECT_EQ(times[1] - times[0], 400u);
  EXPECT_EQ(times[2] - times[1], 400u);
}

TEST_F(Jets, StrikeRocketsFlyOverEverythingAndHitOnlyNearTheTarget) {
  MakeWorld(60, 30);
  Box* target = Wall(700, 300, 20, 20, 8);
  // Ground and air objects on the way; the rockets pass over both.
  Box* ground = Wall(400, 250, 20, 120, 8);
  Box* air = Wall(500, 250, 20, 120, 16);
  Jet(300, 300, false, target);
  for (int i = 0; i < 200 && Impacts().empty(); ++i) Step();
  ASSERT_FALSE(Impacts().empty());
  EXPECT_EQ(ground->Count(MsgCollision), 0);
  EXPECT_EQ(air->Count(MsgCollision), 0);
  for (GameObject* blast : Impacts()) {
    EXPECT_EQ(blast->typeId, 1101);
    EXPECT_LT(std::hypot(blast->x - target->x, blast->y - target->y), 40);
  }
  EXPECT_GE(target->Count(MsgCollision), 1);
}

TEST_F(Jets, JetDiesAtTheFarEdgeAndItsShadowTheNextFrame) {
  // Uses the 40 × 30 world that SetUp made. With the target at 700, the jet enters at 40 flying
  // right, and it has no owner.
  Box* target = Wall(700, 300, 20, 20);
  GOF16* jet = dynamic_cast<GOF16*>(LaunchStrikeJet(*world, *target, {}));
  ASSERT_NE(jet, nullptr);
  const ObjectHandle jetHandle = jet->Handle(), shadowHandle = jet->shadow;
  std::int32_t lastX = 0;
  for (int i = 0; i < 100 && world->Resolve(jetHandle); ++i) {
    lastX = jet->x;
    Step();
    // Once the jet is gone its pointer must not be read, so the loop stops before the shadow
    // checks.
    if (!world->Resolve(jetHandle)) break;
    // The shadow (updated before its jet) is at most one frame behind it.
    GameObject* shadow = world->Resolve(shadowHandle);
    ASSERT_NE(shadow, nullptr);
    EXPECT_LE(std::abs(shadow->x - jet->x), 10);
    EXPECT_EQ(shadow->y, jet->y + 70);
  }
  ASSERT_FALSE(world->Resolve(jetHandle));
  EXPECT_EQ(lastX, 760);  // alive up to 40 px from the edge, gone beyond
  ASSERT_NE(world->Resolve(shadowHandle), nullptr);
  Step();
  EXPECT_EQ(world->Resolve(shadowHandle), nullptr);
}

TEST_F(Jets, JetWithoutATargetOnlyFlies) {
  // A map may place jets and shadows: they need no target to exist.
  mapformat::MapRecord jetRecord{kJetTypeId, 5, 10}, shadowRecord{kJetShadowTypeId, 8, 12};
  // Built from map bytes with no players. The shadow record has no jet as its owner, which is why
  // it is removed after the first frame.
  const std::vector<std::uint8_t> bytes = worldrig::mapBytes(40, 30, {jetRecord, shadowRecord});
  Build(bytes, worldrig::kNoPlayers);
  ASSERT_EQ(OfType(kJetTypeId).size(), 1u);
  auto* jet = static_cast<GOF16*>(OfType(kJetTypeId)[0]);
  const ObjectHandle handle = jet->Handle();
  const std::int32_t y = jet->y;
  std::int32_t x = jet->x;
  Step();
  EXPECT_TRUE(OfType(kJetShadowTypeId).empty());  // a shadow without a jet goes
  for (int i = 0; i < 100 && world->Resolve(handle); ++i) {
    EXPECT_EQ(jet->y, y);
    EXPECT_EQ(jet->x, x + 10);
    x = jet->x;
    Step();
  }
  EXPECT_FALSE(world->Resolve(handle));
  EXPECT_TRUE(NewRockets().empty());
  EXPECT_EQ(sounds.Count(SfxF16), 0);
}

TEST_F(Jets, JetWhoseTargetIsGoneStopsHunting) {
  MakeWorld(60, 30);
  Box* target = Wall(900, 300, 20, 20);
  GOF16* jet = Jet(300, 400, false, target);
  Step();
  ASSERT_EQ(NewRockets().size(), 1u);
  // A target marked dead here is deleted by the world on the next frame; after that its handle no
  // longer resolves.
  target->dead = true;
  Step();  // the world deletes the target
  ASSERT_FALSE(world->Resolve(jet->target));
  const std::int32_t y = jet->y;
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_TRUE(NewRockets().empty());
  EXPECT_EQ(jet->y, y);
}

}  // namespace
