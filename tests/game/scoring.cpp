// Air trick scoring: rotation points, special tricks, combos and banking.
#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "game/GAME/Scripts/AirTrickSession.h"
#include "game/GAME/Scripts/ControllerOutput.h"

using game::AirTrickSession;
using game::ControllerOutput;

namespace {

// Pins down the scoring arithmetic, first on single sessions and then through banking. A session
// gathers rotation and special tricks; its points are the rotation points plus the special trick
// points, plus 30 when its combo text is not yet among the banked ones. Resetting the session
// through the output adds those points to the running total, records the combo text and clears the
// measurement. The list of banked combos outlives the reset, so the order of the banking calls
// decides which ones earn the bonus.
struct RotationCase {
    const char* name;
    float totalRotation;
    int32_t points; // the rotation points alone (combo already banked)
};

} // namespace

TEST(Scoring, RotationPointsByHalfTurnsRoundedHalfToEven) {
    // The size of the rotation is divided by 180 and rounded, ties going to the even number: 90
    // gives 0.5 and so 0, 270 gives 1.5 and so 2, 450 gives 2.5 and so 2 again. In these cases a
    // spin earns 1, 2, 6 and 8 points for one to four half turns, a flip four times as much. The
    // sign does not matter, and an empty name scores like a spin.
    const RotationCase cases[] = {
        {"LEFT SPIN", 90.0f, 0},   {"LEFT SPIN", 90.01f, 1},   {"FRONT FLIP", 180.0f, 4},
        {"RIGHT SPIN", 270.0f, 2}, {"BACK FLIP", 270.0f, 8},   {"RIGHT SPIN", 450.0f, 2},
        {"BACK FLIP", 450.0f, 8},  {"LEFT SPIN", -540.0f, 6},  {"FRONT FLIP", 540.0f, 24},
        {"LEFT SPIN", 720.0f, 8},  {"BACK FLIP", -810.0f, 32}, {"BACK FLIP", -350.0f, 8},
        {"", 540.0f, 6},
    };
    for (const RotationCase& c : cases) {
        AirTrickSession s(c.name);
        s.totalRotation = c.totalRotation;
        // Without special tricks the combo text is the bare name, so listing it beforehand
        // withholds the 30-point bonus.
        s.combos.push_back(c.name);
        EXPECT_EQ(s.GetPoints(), c.points) << c.name << " " << c.totalRotation;
    }
}

TEST(Scoring, SpecialTricksGroupAndScoreAgainstTheLastGroupOnly) {
    AirTrickSession s("RIGHT SPIN");
    for (const char* t : {"A", "A", "B", "A"})
        s.AddSpecialTrick(t);
    EXPECT_EQ(s.specialTrickPoints, 16);
    ASSERT_EQ(s.specialTrickGroups.size(), 3u);
    EXPECT_EQ(s.specialTrickGroups[0].name, "A");
    EXPECT_EQ(s.specialTrickGroups[0].count, 2);
    EXPECT_EQ(s.specialTrickGroups[1].name, "B");
    EXPECT_EQ(s.specialTrickGroups[1].count, 1);
    EXPECT_EQ(s.specialTrickGroups[2].name, "A");
    EXPECT_EQ(s.specialTrickGroups[2].count, 1);
    // Each group appears once however high its count: the pair of A, the B and the later A give
    // three entries, which are then sorted.
    EXPECT_EQ(s.GetCombo(), "RIGHT SPIN-A-A-B");
    EXPECT_EQ(s.GetPoints(), 16 + 30);
}

TEST(Scoring, ComboTexts) {
    AirTrickSession bare("LEFT SPIN");
    EXPECT_EQ(bare.GetCombo(), "LEFT SPIN");

    AirTrickSession sorted("LEFT SPIN");
    sorted.AddSpecialTrick("B");
    sorted.AddSpecialTrick("A");
    EXPECT_EQ(sorted.GetCombo(), "LEFT SPIN-A-B");

    AirTrickSession nameless("");
    nameless.AddSpecialTrick("A");
    // The separator stays even when the name before it is empty.
    EXPECT_EQ(nameless.GetCombo(), "-A");
    EXPECT_EQ(nameless.GetPoints(), 33);

    // The root collation orders letters before their case variants and ignores punctuation weight
    // at the first level; the sort is stable for equal names.
    AirTrickSession mixed("X");
    for (const char* t : {"tail whip", "Bar Spin", "bar spin", "No Hander"})
        mixed.AddSpecialTrick(t);
    // Plain byte order would put both capitalised names first; here "bar spin" comes before "Bar
    // Spin", and both before "No Hander".
    EXPECT_EQ(mixed.GetCombo(), "X-bar spin-Bar Spin-No Hander-tail whip");
}

TEST(Scoring, GetPointsHasNoSideEffects) {
    AirTrickSession s("LEFT SPIN");
    s.totalRotation = 540.0f;
    s.AddSpecialTrick("A");
    // This is 6 for three half turns, 3 for the special trick and 30 for the new combo. Had the
    // call recorded the combo, the second one would return 9.
    const int32_t first = s.GetPoints();
    EXPECT_EQ(s.GetPoints(), first);
    EXPECT_TRUE(s.combos.empty());
    EXPECT_EQ(s.specialTrickPoints, 3);
}

TEST(Scoring, BankingAddsPointsRecordsTheComboAndStartsANewMeasurement) {
    ControllerOutput out;
    EXPECT_EQ(out.airRotationSession.name, "");
    for (int i = 0; i < 5; ++i)
        out.ResetAirRotationSession(engine::Quat::identity());
    EXPECT_EQ(out.points, 0) << "a fresh scene banks nothing";
    ASSERT_EQ(out.airRotationSession.combos.size(), 1u) << "the empty combo is recorded once";
    EXPECT_EQ(out.airRotationSession.combos[0], "");

    // The reference names the member itself, so it shows the session's state after each later
    // reset.
    AirTrickSession& s = out.airRotationSession;
    s.name = "LEFT SPIN";
    s.totalRotation = 540.0f;
    const engine::Quat turned = engine::Quat::angleAxis(30.0f, engine::Vec3::up());
    out.ResetAirRotationSession(turned);
    // Three half turns of spin earn 6, and the first "LEFT SPIN" adds 30.
    EXPECT_EQ(out.points, 36);
    EXPECT_EQ(s.totalRotation, 0.0f);
    EXPECT_TRUE(s.initialRotation.sameAs(turned));
    EXPECT_EQ(s.name, "LEFT SPIN") << "banking keeps the trick name";

    s.totalRotation = -540.0f;
    out.ResetAirRotationSession(engine::Quat::identity());
    EXPECT_EQ(out.points, 36 + 6) << "the same spin again earns no combo bonus";

    s.totalRotation = -350.0f;
    s.name = "BACK FLIP";
    out.ResetAirRotationSession(engine::Quat::identity());
    // 350 degrees is 1.94 half turns, rounded to 2, so the flip earns 8, and its new name adds 30.
    EXPECT_EQ(out.points, 42 + 38);
}

TEST(Scoring, ABareNameEarnsItsBonusAfterAComboWithSpecialTricks) {
    ControllerOutput out;
    AirTrickSession& s = out.airRotationSession;
    s.name = "LEFT SPIN";
    s.AddSpecialTrick("A");
    out.ResetAirRotationSession(engine::Quat::identity());
    EXPECT_EQ(out.points, 3 + 30);
    EXPECT_TRUE(s.specialTrickGroups.empty());
    EXPECT_EQ(s.specialTrickPoints, 0);

    // The first reset recorded "LEFT SPIN-A" and cleared the special tricks, so the combo text is
    // now the bare name, which counts as new. The reset after this one finds it listed and adds
    // nothing.
    out.ResetAirRotationSession(engine::Quat::identity());
    EXPECT_EQ(out.points, 33 + 30) << "\"LEFT SPIN\" was never banked bare";
    out.ResetAirRotationSession(engine::Quat::identity());
    EXPECT_EQ(out.points, 63);

    s.name = "left spin";
    EXPECT_EQ(s.GetPoints(), 30) << "novelty is case-sensitive";
}
