// The playable map's touch-controls layer, driven by pointer presses as the mouse or a finger
// gives them: each on-screen control writes the input action the rider reads, and holding the
// pedal button rides the bike forward.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/Engine.h"
#include "engine/input/ActionSet.h"
#include "engine/input/InputAction.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "game/GAME/Scripts/Controller.h"

using engine::Vec2;

namespace {

const std::filesystem::path kAssets = std::filesystem::path(PARKRIDER_TEST_FIXTURES) / ".." / ".." / "assets";

// Each test gets its own engine with the whole map loaded, so presses and rider movement never
// carry over from one test to the next.
struct Map : ::testing::Test {
    engine::Engine engine{config()};
    game::Controller* controller = nullptr;
    engine::UISystem* ui = nullptr;

    // Static because the engine member's initializer calls it while the fixture is still being
    // constructed.
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.assetsDir = kAssets;
        c.headless = true;
        return c;
    }
    void SetUp() override {
        engine.loadSceneNow("MapTestPark");
        frames(2); // a layout pass places the controls
        controller = engine.findComponent<game::Controller>();
        ui = &engine.system<engine::UISystem>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // controller and its actions without checking them again.
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->inputActions.get(), nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.advanceFrame(1.0f / 60.0f);
    }
    /// Centre of a control's rectangle, in window pixels from the top-left corner.
    Vec2 centre(const std::string& name) {
        engine::SceneObject* o = engine.findObject(name);
        EXPECT_NE(o, nullptr) << name;
        const engine::UIRect* rect = o ? o->getComponent<engine::UIRect>() : nullptr;
        EXPECT_NE(rect, nullptr) << name;
        // ASSERT macros need a void function, so a missing control is recorded by the EXPECTs
        // above and the caller carries on with a default point.
        if (!rect) return {};
        const engine::Rect& r = rect->screenRect();
        // The rectangle's x and y are its top-left corner: x 1000 with width 200 gives a centre at
        // 1100.
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    const engine::InputAction* action(const char* name) const { return controller->inputActions->find(name); }
};

} // namespace

TEST_F(Map, EachButtonDrivesItsActionWhileHeld) {
    const struct {
        const char* control;
        const char* action;
    } buttons[] = {{"PedalButton", "Acceleration"}, {"JumpButton", "Jump"},     {"Trick1", "SecondTrick1"},
                   {"Trick2", "SecondTrick2"},      {"Trick3", "SecondTrick3"}, {"Trick4", "SecondTrick4"}};
    for (const auto& b : buttons) {
        const Vec2 at = centre(b.control);
        ui->pointerDown(at, 1);
        // The action is read only after a frame has run on the press, and likewise after the
        // release below.
        frames(1);
        EXPECT_FLOAT_EQ(engine::readFloat(action(b.action)), 1.0f) << b.control;
        // The same pointer id ends the press, so each control is let go before the next one is
        // tried.
        ui->pointerUp(at, 1);
        frames(1);
        EXPECT_FLOAT_EQ(engine::readFloat(action(b.action)), 0.0f) << b.control;
    }
}

TEST_F(Map, TheStickSteersAndReturnsToExactlyZero) {
    const Vec2 at = centre("MoveStick");
    ui->pointerDown(at, 2);
    ui->pointerMove({at.x - 200.0f, at.y}, 2); // beyond the knob's travel: full left
    frames(1);
    const Vec2 held = engine::readVec2(action("Move"));
    EXPECT_NEAR(held.x, -1.0f, 1e-4f);
    EXPECT_NEAR(held.y, 0.0f, 1e-4f);
    // Released where the pointer was dragged to, 200 px left of the stick's centre.
    ui->pointerUp({at.x - 200.0f, at.y}, 2);
    frames(1);
    const Vec2 rest = engine::readVec2(action("Move"));
    // Compared without a tolerance, unlike the held values, so even a tiny leftover deflection
    // fails.
    EXPECT_EQ(rest.x, 0.0f);
    EXPECT_EQ(rest.y, 0.0f);
}

TEST_F(Map, HoldingThePedalButtonRidesForward) {
    const float z0 = controller->object().position().z;
    ui->pointerDown(centre("PedalButton"), 3);
    // 60 frames of 1/60 s hold the pedal for one second of game time.
    frames(60);
    EXPECT_GT(controller->object().position().z - z0, 2.0f);
    EXPECT_TRUE(controller->isGrounded);
}
