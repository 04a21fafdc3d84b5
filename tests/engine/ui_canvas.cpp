// The screen canvas: UIRect anchors (also from a safe area), on-screen stick and buttons feeding
// input controls, canvas buttons, switching the canvas off, and documents drawn and hit above it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/app/Engine.h"
#include "engine/input/ActionSet.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasButton.h"
#include "engine/ui/CanvasImage.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

/// A component with a data-bound operation, like the mute switch a canvas button presses.
class PressCounter : public Component {
    ENGINE_COMPONENT(PressCounter)
  public:
    void onCreate() override {
        // The button finds this operation by its name, so the string must match the one given to
        // CanvasButton. The lambda ignores its argument and captures this, so it counts on the
        // component it was registered by.
        registerOperation("OnButtonPress", [this](const std::string&) { ++presses; });
    }
    int presses = 0;
};

// Builds a canvas with one stick and one jump button on a 1280 by 720 screen. Members are
// initialised in the order they are declared, and ui, layer and canvas each depend on the ones
// above them, so the order must stay. The static helpers also serve tests that don't use the
// fixture.
struct CanvasFixture : ::testing::Test {
    std::map<std::string, float> controls; // outlives the engine: shutdown releases held controls
    Engine engine;
    UISystem& ui = engine.system<UISystem>();
    SceneObject& layer = engine.createObject("TouchControls");
    Canvas& canvas = layer.addComponent<Canvas>();
    OnScreenStick* stick = nullptr;
    OnScreenButton* jump = nullptr;

    CanvasFixture() {
        // Replaces the route into the input system, so tests can read the raw control values from
        // the map. Reading a path with the map's brackets gives 0 if nothing was ever written to
        // it.
        ui.setControlSink([this](const std::string& path, float v) { controls[path] = v; });
        ui.screen().setSize(1280, 720);
        // Stick: 240 px square, centre 200 px from the bottom-left corner.
        auto& s = engine.createObject("MoveStick", &layer);
        place(s, {0, 0}, {200, 200}, {240, 240});
        stick = &s.addComponent<OnScreenStick>();
        stick->controlPath = "<OnScreen>/Stick";
        // The pixels of finger travel that give full deflection, so a 50 px offset reads as 0.5.
        stick->movementRange = 100;
        // Jump: 100 px square in the bottom-right corner, 50 px in.
        auto& j = engine.createObject("JumpButton", &layer);
        place(j, {1, 0}, {-100, 100}, {100, 100});
        j.addComponent<CanvasImage>().texture = "textures/jump.png";
        jump = &j.addComponent<OnScreenButton>();
        jump->controlPath = "<OnScreen>/JumpButton";
    }
    static UIRect& place(SceneObject& o, Vec2 anchor, Vec2 pos, Vec2 size) {
        auto& r = o.addComponent<UIRect>();
        // With both anchors on one point the parent's size adds nothing, so sizeDelta is the size
        // itself. The position is then the offset from that point to the rect's pivot.
        r.anchorMin = r.anchorMax = anchor;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return r;
    }
    /// Screen point (top-left origin) of a canvas point (bottom-left origin).
    static Vec2 screen(Vec2 canvasPoint) { return {canvasPoint.x, 720 - canvasPoint.y}; }
};

TEST_F(CanvasFixture, RectsFollowAnchorsPivotAndOffsets) {
    ui.layout();
    const auto& j = *jump->object().getComponent<UIRect>();
    // The anchor is the corner (1280, 0), so the offset puts the centre at (1180, 100); half the
    // size less gives (1130, 50).
    EXPECT_EQ(j.rect(), (Rect{1130, 50, 100, 100}));
    // Measured from the top, the upper edge is at 720 - 50 - 100 = 570.
    EXPECT_EQ(j.screenRect(), (Rect{1130, 570, 100, 100}));

    auto& stretch = engine.createObject("Bar", &layer).addComponent<UIRect>();
    stretch.anchorMin = {0, 1};
    stretch.anchorMax = {1, 1};
    stretch.pivot = {0.5f, 1};
    // Between anchors that are apart, sizeDelta adds to the span: 1280 - 20 = 1260 wide, centred,
    // so x is 10. Vertically the anchors meet at 720 and the pivot is the top edge, so the rect
    // starts at 660.
    stretch.sizeDelta = {-20, 60};
    ui.layout();
    EXPECT_EQ(stretch.rect(), (Rect{10, 660, 1260, 60}));
}

TEST_F(CanvasFixture, AnchorsFromTheSafeAreaFitARectToIt) {
    ui.screen().setSize(1080, 2000);
    // The margin is 100 on all four sides, so the expected values are the same whether y counts
    // from the top or the bottom.
    ui.screen().setSafeArea({100, 100, 880, 1800});
    auto& fitted = engine.createObject("SafeAreaRoot", &layer).addComponent<UIRect>();
    auto& inner = engine.createObject("Pedal", &fitted.object()).addComponent<UIRect>();
    inner.anchorMin = inner.anchorMax = {1, 0};
    inner.pivot = {1, 0};
    inner.sizeDelta = {80, 80};

    // What the game's safe-area fitter writes: the safe area over the screen size, in floats.
    const Rect a = ui.screen().safeArea();
    const float w = static_cast<float>(ui.screen().width()), h = static_cast<float>(ui.screen().height());
    // Anchors are fractions of the parent, here the whole screen: 100 / 2000 = 0.05 at the bottom
    // and 1900 / 2000 = 0.95 at the top.
    fitted.anchorMin = {a.x / w, a.y / h};
    fitted.anchorMax = {(a.x + a.width) / w, (a.y + a.height) / h};
    EXPECT_FLOAT_EQ(fitted.anchorMin.y, 0.05f);
    EXPECT_FLOAT_EQ(fitted.anchorMax.y, 0.95f);

    ui.layout();
    EXPECT_NEAR(fitted.rect().x, 100, 1e-3);
    EXPECT_NEAR(fitted.rect().y, 100, 1e-3);
    EXPECT_NEAR(fitted.rect().width, 880, 1e-3);
    EXPECT_NEAR(fitted.rect().height, 1800, 1e-3);
    // The safe area's right edge is at 980, and the 80 px rect ends there, so it starts at 900.
    EXPECT_NEAR(inner.rect().x, 900, 1e-3); // its bottom-right corner sits in the safe area's
    EXPECT_NEAR(inner.rect().y, 100, 1e-3);

    // Without a safe area of its own the screen reports its full size.
    ui.screen().clearSafeArea();
    EXPECT_EQ(ui.screen().safeArea(), (Rect{0, 0, 1080, 2000}));
}

TEST(CanvasScreen, SafeAreaAndSizeComeFromTheEngineConfig) {
    EngineConfig config;
    config.width = 1080;
    config.height = 2000;
    config.safeArea = ScreenRect{100, 100, 880, 1800}; // the runner's --safe-area
    Engine engine(config);
    const Screen& s = engine.system<UISystem>().screen();
    EXPECT_EQ(s.width(), 1080);
    EXPECT_EQ(s.height(), 2000);
    EXPECT_EQ(s.safeArea(), (Rect{100, 100, 880, 1800}));
}

TEST_F(CanvasFixture, StickAndButtonFeedTheirControls) {
    ui.layout();
    ui.pointerDown(screen({200, 200}), 1); // the centre: pressed but not deflected
    EXPECT_FLOAT_EQ(controls["<OnScreen>/Stick/x"], 0.0f);
    ui.pointerMove(screen({250, 200}), 1);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/Stick/x"], 0.5f);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/Stick/y"], 0.0f);
    // The finger is 300 px above the centre with a range of 100, so the length is cut to 1 and the
    // direction kept.
    ui.pointerMove(screen({200, 500}), 1); // far outside: clamped to full deflection, y up
    EXPECT_FLOAT_EQ(controls["<OnScreen>/Stick/x"], 0.0f);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/Stick/y"], 1.0f);

    // The pointer id tells the fingers apart: pointer 1 still holds the stick while pointer 2
    // presses and releases the button.
    ui.pointerDown(screen({1180, 100}), 2); // a second finger on jump while steering
    EXPECT_FLOAT_EQ(controls["<OnScreen>/JumpButton"], 1.0f);
    EXPECT_TRUE(jump->pressed());
    ui.pointerUp(screen({1180, 100}), 2);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/JumpButton"], 0.0f);

    ui.pointerMove(screen({130, 130}), 1);
    // The offset (-70, -70) is about 99 px long, just inside the range, so it is scaled but not
    // clamped.
    EXPECT_FLOAT_EQ(stick->value().x, -0.7f);
    EXPECT_FLOAT_EQ(stick->value().y, -0.7f);
    ui.pointerUp(screen({130, 130}), 1);
    EXPECT_EQ(controls["<OnScreen>/Stick/x"], 0.0f); // exactly the rest value
    EXPECT_EQ(controls["<OnScreen>/Stick/y"], 0.0f);
}

TEST_F(CanvasFixture, DisabledCanvasNeitherDrawsNorTakesInputAndReleasesHeldControls) {
    ui.layout();
    // Asks for the draw list anew on each call, so it shows the canvas state at that moment.
    auto count = [&](const std::string& texture) {
        int n = 0;
        for (auto& item : ui.drawList().items)
            n += item.texture == texture ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count("textures/jump.png"), 1);

    ui.pointerDown(screen({1180, 100}), 0);
    ui.pointerDown(screen({260, 200}), 1);
    ASSERT_FLOAT_EQ(controls["<OnScreen>/JumpButton"], 1.0f);
    ASSERT_GT(controls["<OnScreen>/Stick/x"], 0.0f);

    // No pointer event or layout follows before the checks, so disabling the canvas must itself
    // release both controls.
    canvas.setEnabled(false); // the pause menu opens with both still held
    EXPECT_FLOAT_EQ(controls["<OnScreen>/JumpButton"], 0.0f);
    EXPECT_EQ(controls["<OnScreen>/Stick/x"], 0.0f);
    EXPECT_EQ(count("textures/jump.png"), 0);
    EXPECT_EQ(engine.findComponent<Canvas>(), nullptr);

    // Emptying the map makes any later write visible, even a write of 0. The checks until the
    // canvas is enabled again therefore must not read by path, which would add an entry.
    controls.clear();
    ui.pointerMove(screen({300, 200}), 1);
    ui.pointerUp(screen({300, 200}), 1);
    ui.pointerDown(screen({1180, 100}), 0);
    EXPECT_TRUE(controls.empty());

    canvas.setEnabled(true);
    EXPECT_EQ(engine.findComponent<Canvas>(), &canvas);
    // A new pointer id, since pointer 0 went down earlier and was never lifted.
    ui.pointerDown(screen({1180, 100}), 3);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/JumpButton"], 1.0f);
}

TEST_F(CanvasFixture, DocumentsDrawAboveTheCanvasAndOnlyReactingPartsBlockIt) {
    auto& doc = engine.createObject("HUD").addComponent<UIDocument>();
    // The Over button has the same size and corner offsets as the jump button, so it covers it
    // exactly.
    doc.loadFromString(R"(<ui><element name="Header" style="height: 100px"><label text="0.0 km/h"/></element>
        <button name="Over" text="over" style="position: absolute; right: 50px; bottom: 50px;
                width: 100px; height: 100px"/></ui>)",
                       "hud.ui.xml");
    int overClicks = 0;
    doc.root()->q<Button>("Over")->onClicked([&] { ++overClicks; });
    ui.layout();
    // A copy, so the indices compared below all refer to one and the same list.
    const auto items = ui.drawList().items;
    ASSERT_FALSE(items.empty());
    auto indexOf = [&](auto pred) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (pred(items[i])) return static_cast<int>(i);
        return -1;
    };
    const int jumpImage = indexOf([](const UIDrawItem& i) { return i.texture == "textures/jump.png"; });
    const int caption = indexOf([](const UIDrawItem& i) { return i.text == "0.0 km/h"; });
    // indexOf gives -1 when nothing matches. With the image known to be present, the next
    // comparison also fails if the caption is missing.
    ASSERT_GE(jumpImage, 0);
    EXPECT_GT(caption, jumpImage); // canvas first (below), documents after

    // The full-screen root and the caption react to nothing: the stick below still gets the press.
    ui.pointerDown(screen({250, 200}), 1);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/Stick/x"], 0.5f);
    ui.pointerUp(screen({250, 200}), 1);
    // The document's button covers the jump button.
    ui.pointerDown(screen({1180, 100}), 2);
    ui.pointerUp(screen({1180, 100}), 2);
    EXPECT_EQ(overClicks, 1);
    EXPECT_FLOAT_EQ(controls["<OnScreen>/JumpButton"], 0.0f);
}

TEST_F(CanvasFixture, CanvasButtonCallsItsBoundOperation) {
    auto& mute = engine.createObject("AudioMute");
    auto& counter = mute.addComponent<PressCounter>();
    auto& b = engine.createObject("MuteButton", &layer);
    // Anchored to the top-left corner, so the centre is at canvas point (60, 660), where the
    // presses below land.
    place(b, {0, 1}, {60, -60}, {80, 80});
    auto& button = b.addComponent<CanvasButton>();
    // The target is an object and the operation a name; together they lead to the function that
    // PressCounter registered in onCreate.
    button.target = mute.ref();
    button.operation = "OnButtonPress";
    ui.layout();
    ui.pointerDown(screen({60, 660}));
    ui.pointerUp(screen({60, 660}));
    EXPECT_EQ(counter.presses, 1);
    ui.pointerDown(screen({60, 660}));
    ui.pointerUp(screen({600, 300})); // released elsewhere: no press
    EXPECT_EQ(counter.presses, 1);
    EXPECT_TRUE(ui.clickByName("MuteButton")); // the runner's click reaches canvas buttons too
    EXPECT_EQ(counter.presses, 2);
}

TEST(CanvasInput, StickDrivesA2DActionAndAButtonAButtonAction) {
    Engine engine; // the default route: on-screen controls into the input system
    auto& ui = engine.system<UISystem>();
    auto& input = engine.system<InputSystem>();
    auto set = ActionSet::fromJson(nlohmann::json::parse(R"({ "actions": [
        { "name": "Move", "kind": "vector2", "bindings": [ "<OnScreen>/Stick" ] },
        { "name": "Jump", "kind": "button", "bindings": [ "<OnScreen>/JumpButton" ] } ] })"),
                                   "touch.actions.json");
    input.addActionSet(set);
    set->enableAll();
    auto& layer = engine.createObject("TouchControls");
    layer.addComponent<Canvas>();
    auto& s = engine.createObject("MoveStick", &layer);
    CanvasFixture::place(s, {0, 0}, {200, 200}, {240, 240});
    // No control path is set here, so the Move binding works only if the stick's default path is
    // the one bound above.
    s.addComponent<OnScreenStick>().movementRange = 100;
    auto& j = engine.createObject("JumpButton", &layer);
    CanvasFixture::place(j, {1, 0}, {-100, 100}, {100, 100});
    j.addComponent<OnScreenButton>().controlPath = "<OnScreen>/JumpButton";
    // This must come before the presses, which need placed rects to hit. The screen helper also
    // relies on the default screen being 720 high.
    engine.advanceFrame(1.0f / 60); // lays the canvas out

    ui.pointerDown(CanvasFixture::screen({200, 200}), 1);
    ui.pointerMove(CanvasFixture::screen({140, 280}), 1);
    ui.pointerDown(CanvasFixture::screen({1180, 100}), 2);
    // The pointer events only set control values; the actions take them up in this update, which
    // counts as the frame of the press.
    input.update();
    // The offset (-60, 80) is exactly 100 px long, so it gives full deflection without being
    // clamped.
    EXPECT_FLOAT_EQ(set->find("Move")->readVec2().x, -0.6f);
    EXPECT_FLOAT_EQ(set->find("Move")->readVec2().y, 0.8f);
    EXPECT_TRUE(set->find("Jump")->isPressed());
    EXPECT_TRUE(set->find("Jump")->wasPressedThisFrame());

    ui.pointerUp(CanvasFixture::screen({140, 280}), 1);
    ui.pointerUp(CanvasFixture::screen({1180, 100}), 2);
    // A second update makes the releases a new frame, so the button reads as released in this
    // frame and no longer as pressed.
    input.update();
    EXPECT_TRUE(set->find("Move")->readVec2() == Vec2::zero());
    EXPECT_FALSE(set->find("Jump")->isPressed());
    EXPECT_TRUE(set->find("Jump")->wasReleasedThisFrame());
}

} // namespace
