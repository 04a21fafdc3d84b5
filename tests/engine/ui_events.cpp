// UI events: clicks through target and bubbling phases, click actions, disabled and hidden
// elements, scripted clicks by name, slider value changes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Callbacks made by record() write to calls through the captured fixture, so a test can compare
// the complete order of a dispatch with one list. engine comes first because ui and doc are both
// obtained from it.
struct EventFixture : ::testing::Test {
    Engine engine;
    UISystem& ui = engine.system<UISystem>();
    UIDocument& doc = engine.createObject("UI").addComponent<UIDocument>();
    std::vector<std::string> calls;

    Element& root() { return *doc.root(); }
    // Lays out first, because a press needs current rectangles, then presses and releases on the
    // same point. The click goes to whatever lies at the centre of the named element, which may be
    // a child of it or nothing that takes clicks. The name must exist, as the look-up result is
    // not checked.
    void tap(const char* name) {
        ui.layout();
        const Vec2 c = root().q(name)->layoutRect().center();
        ui.pointerDown(c);
        ui.pointerUp(c);
    }
    // Each entry reads who:phase:target:current, for example "tile1:bubble:Picture:Tile" for a
    // callback on Tile during a click on Picture. who is captured by value since the callback
    // outlives this call.
    ClickCallback record(const std::string& who) {
        return [this, who](ClickEvent& e) {
            calls.push_back(who + (e.phase == EventPhase::Target ? ":target:" : ":bubble:") +
                            e.target->name() + ":" + e.currentTarget->name());
        };
    }
};

TEST_F(EventFixture, ClickOnAChildRunsTargetThenBubblingCallbacksInOrder) {
    doc.loadFromString(R"(<ui><element name="Grid" style="flex-direction: row">
        <element name="Tile" style="width: 200px; height: 200px">
          <element name="Picture" style="height: 150px"/>
        </element></element></ui>)",
                       "t.ui.xml");
    // The callbacks are registered in a different order from the one expected, so the result can't
    // come from registration order across elements. Only the two on Tile must keep their order
    // between themselves.
    root().q("Tile")->onClick(record("tile1"));
    root().q("Picture")->onClick(record("picture"));
    root().q("Grid")->onClick(record("grid"));
    root().q("Tile")->onClick(record("tile2"));

    tap("Picture");
    EXPECT_EQ(calls, (std::vector<std::string>{"picture:target:Picture:Picture", "tile1:bubble:Picture:Tile",
                                               "tile2:bubble:Picture:Tile", "grid:bubble:Picture:Grid"}));

    calls.clear();
    ui.layout();
    const Rect tile = root().q("Tile")->layoutRect();
    // The picture covers the upper 150 px of the 200 px tile. A point 180 px down is inside the
    // tile but below the picture, so Tile itself becomes the target.
    const Vec2 belowPicture{tile.x + 10, tile.y + 180};
    ui.pointerDown(belowPicture);
    ui.pointerUp(belowPicture);
    // Both callbacks on Tile now run in the target phase, and Picture, being a child, hears
    // nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"tile1:target:Tile:Tile", "tile2:target:Tile:Tile",
                                               "grid:bubble:Tile:Grid"}));

    // Press on one element and release on another: no click.
    calls.clear();
    ui.pointerDown(root().q("Picture")->layoutRect().center());
    // This point is outside the 200 px high row. Not even Grid, which contains the pressed
    // picture, may report a click.
    ui.pointerUp({1000, 600});
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventFixture, AHandlerMayRebuildTheTreeItWasClickedIn) {
    doc.loadFromString(R"(<ui><element name="Grid"/></ui>)", "t.ui.xml");
    Element* grid = root().q("Grid");
    int rebuilds = 0;
    // A std::function captured by reference lets the click handler call the builder that created
    // it. It has to outlive both taps, since each handler refers back to it.
    std::function<void()> build = [&] {
        // When called from a click, this drops the very tile whose handler is running. Dispatch
        // therefore has to keep the elements and callbacks on its path alive until it has
        // finished.
        grid->clear();
        auto tile = makeElement("Tile");
        tile->style().height = Length::px(100);
        auto picture = makeElement("Picture");
        picture->style().height = Length::px(50);
        tile->add(picture);
        tile->onClick([&](ClickEvent&) {
            ++rebuilds;
            build();
        });
        grid->add(tile);
    };
    build();
    // Grid itself survives each rebuild, so one registration is enough for both taps.
    grid->onClick(record("grid"));
    // tap() looks the name up anew each time, which matters here: the first tap replaces the
    // picture that the second one has to hit.
    tap("Picture");
    tap("Picture");
    EXPECT_EQ(rebuilds, 2);
    // The event keeps bubbling along the path it started on.
    EXPECT_EQ(calls, (std::vector<std::string>{"grid:bubble:Picture:Grid", "grid:bubble:Picture:Grid"}));
}

TEST_F(EventFixture, DisabledAndHiddenElementsTakeNoClicks) {
    doc.loadFromString(R"(<ui>
        <button name="Resume" text="RESUME"/>
        <element name="Panel" enabled="false"><button name="Inner" text="inner"/></element>
        <button name="Invisible" text="x" style="visibility: hidden"/>
        <element name="Menu"><button name="Quit" text="QUIT"/></element>
      </ui>)",
                       "t.ui.xml");
    int resumes = 0, inner = 0, invisible = 0, quits = 0;
    root().q<Button>("Resume")->onClicked([&] { ++resumes; });
    root().q<Button>("Inner")->onClicked([&] { ++inner; });
    root().q<Button>("Invisible")->onClicked([&] { ++invisible; });
    root().q<Button>("Quit")->onClicked([&] { ++quits; });

    // One click that works comes first, so that the unchanged counts below mean a blocked click
    // and not a missing handler.
    tap("Resume");
    EXPECT_EQ(resumes, 1);
    root().q<Button>("Resume")->setEnabled(false);
    tap("Resume");
    // A shown but disabled element gives false, whereas a name with no shown element throws.
    EXPECT_FALSE(ui.clickByName("Resume"));
    EXPECT_EQ(resumes, 1);

    // Inner is not disabled itself; it takes the state from its panel.
    tap("Inner");
    tap("Invisible");
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(invisible, 0);

    // The position is saved while the button still has a place in the layout. Once its menu is
    // taken out, the same spot must no longer reach it.
    const Vec2 quitAt = root().q("Quit")->layoutRect().center();
    root().q("Menu")->setDisplayed(false);
    ui.layout();
    ui.pointerDown(quitAt);
    ui.pointerUp(quitAt);
    EXPECT_EQ(quits, 0);
}

TEST_F(EventFixture, ScriptedClickTakesTheFirstShownElementOfThatName) {
    doc.loadFromString(R"(<ui>
        <element name="Hidden" style="display: none"><button name="GOTIT" text="a"/></element>
        <button name="GOTIT" text="b" style="visibility: hidden"/>
        <button name="GOTIT" text="c"/>
        <label name="Caption" text="no handlers"/>
      </ui>)",
                       "t.ui.xml");
    std::string clicked;
    // Handlers go on two levels because one of the buttons sits inside a container. Each handler
    // reports its own button's text, which tells apart three buttons that share a name.
    for (auto& c : root().children()) {
        if (auto* b = dynamic_cast<Button*>(c.get())) b->onClicked([&clicked, b] { clicked = b->text(); });
        for (auto& cc : c->children())
            if (auto* b = dynamic_cast<Button*>(cc.get()))
                b->onClicked([&clicked, b] { clicked = b->text(); });
    }
    // Button "a" is under a parent that is not displayed and "b" is invisible, so the search moves
    // on to "c".
    EXPECT_TRUE(ui.clickByName("GOTIT"));
    EXPECT_EQ(clicked, "c");
    EXPECT_TRUE(ui.clickByName("Caption")); // a click without handlers is not an error
    try {
        // This element exists but is not shown, and that counts as an error just like an unknown
        // name.
        ui.clickByName("Hidden");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'Hidden'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(ui.clickByName("NoSuchElement"), std::runtime_error);
}

TEST_F(EventFixture, SliderReportsNewValues) {
    doc.loadFromString(R"(<ui><slider name="MusicVolumeSlider" low="0" high="1" value="0.5"
                          style="width: 200px; height: 20px; padding: 0; margin: 0"/></ui>)",
                       "t.ui.xml");
    auto* slider = root().q<Slider>("MusicVolumeSlider");
    std::vector<float> seen;
    // Follows the slider by hand so that the callback can check previousValue. The slider must
    // already hold the new value when the callback runs.
    float last = slider->value();
    slider->onValueChanged([&](ChangeEvent<float>& e) {
        EXPECT_EQ(e.target, slider);
        EXPECT_FLOAT_EQ(e.previousValue, last);
        EXPECT_FLOAT_EQ(slider->value(), e.newValue);
        last = e.newValue;
        seen.push_back(e.newValue);
    });
    slider->setValue(0.25f);
    slider->setValue(0.25f); // unchanged: no event
    slider->setValue(3.0f);  // clamped to the range
    // No event updates last for this change, so the test does it below; otherwise the check of
    // previousValue would fail on the next drag.
    slider->setValueWithoutNotify(0.1f);
    last = 0.1f;
    ui.layout();
    // With no padding or margin the track runs from x = 0 to 200: 150 gives 0.75 and 50 gives
    // 0.25. The press alone already moves the value, and the drag goes on when the pointer leaves
    // the slider, where -40 is clamped to 0.
    ui.pointerDown({150, 10}); // three quarters along the track
    ui.pointerMove({50, 10});
    ui.pointerMove({-40, 10}); // past the low end
    ui.pointerUp({-40, 10});
    // Five events for eight actions: the repeated value, the silent change and the release add
    // none.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.75f, 0.25f, 0.0f}));

    slider->setEnabled(false);
    // On an enabled slider this press would set 0.75.
    ui.pointerDown({150, 10});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

} // namespace
