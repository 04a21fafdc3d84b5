// UI layout: display vs visibility, percent sizes in a wrapping row, justification and alignment,
// absolute placement, text measured with the UI font, and where a background picture goes.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextMeasure.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// With the origin at 0, 0 the expected rectangles below can be worked out from the sizes in each
// document alone.
constexpr Rect kScreen{0, 0, 1280, 720};

// layoutRect() holds the result of the last pass, so a test calls layout() after each load or edit
// and before rectOf(). The engine is declared first because doc is created in it.
struct LayoutFixture : ::testing::Test {
    Engine engine;
    UIDocument& doc = engine.createObject("UI").addComponent<UIDocument>();
    Element& root() { return *doc.root(); }
    Rect rectOf(const char* name) { return root().q(name)->layoutRect(); }
    void layout() { doc.layout(kScreen); }
};

TEST_F(LayoutFixture, DisplayNoneTakesNoRoomHiddenKeepsIt) {
    doc.loadFromString(R"(<ui>
        <style> .box { height: 50px; width: 100px; } </style>
        <element name="A" class="box"/><element name="B" class="box"/><element name="C" class="box"/>
      </ui>)",
                       "t.ui.xml");
    layout();
    // Boxes stack in a column by default, so C starts below two boxes of 50 px. The same number
    // after hiding B proves that B keeps its room, and 50 later proves that it gave it up.
    EXPECT_FLOAT_EQ(rectOf("C").y, 100.0f);

    root().q("B")->setVisible(false);
    layout();
    EXPECT_FLOAT_EQ(rectOf("C").y, 100.0f);
    EXPECT_FALSE(root().q("B")->isShown());

    // Visibility is restored first, so that the next checks see the effect of display alone.
    root().q("B")->setVisible(true);
    root().q("B")->setDisplayed(false);
    layout();
    EXPECT_FLOAT_EQ(rectOf("C").y, 50.0f);
    EXPECT_FALSE(root().q("B")->isShown());

    // Visibility is inherited, display is not: a hidden parent hides its children, a child may
    // show itself again.
    doc.loadFromString(R"(<ui><element name="P" style="visibility: hidden">
        <element name="Q"/><element name="R" style="visibility: visible"/></element></ui>)",
                       "t.ui.xml");
    layout();
    EXPECT_FALSE(root().q("Q")->isShown());
    EXPECT_TRUE(root().q("R")->isShown());
}

TEST_F(LayoutFixture, PercentTilesInAWrappingRowGoTwoPerRow) {
    // 608 px minus 4 px of padding on each side leaves 600 px of content, so a 50% tile is 300 px
    // wide and two fit exactly.
    doc.loadFromString(R"(<ui>
        <element name="Grid" style="flex-direction: row; flex-wrap: wrap; width: 608px; padding: 4px; left: 0"/>
      </ui>)",
                       "t.ui.xml");
    Element* grid = root().q("Grid");
    for (int i = 0; i < 3; ++i) {
        auto tile = makeElement("Tile" + std::to_string(i));
        tile->style().width = Length::percent(50);
        tile->style().height = Length::px(200);
        // The middle tile gets a thicker border on purpose. If borders were added to the size, the
        // first two tiles would need 302 + 308 = 610 px and the second would wrap.
        for (Side s : {Side::Top, Side::Bottom, Side::Left, Side::Right})
            tile->style().borderWidth[s] = i == 1 ? 4.0f : 1.0f; // borders lie inside the size
        grid->add(tile);
    }
    layout();
    const Rect t0 = rectOf("Tile0"), t1 = rectOf("Tile1"), t2 = rectOf("Tile2");
    EXPECT_EQ(t0, (Rect{4, 4, 300, 200}));
    EXPECT_EQ(t1, (Rect{304, 4, 300, 200}));
    // Two tiles use up the 600 px, so the third starts a new line at 4 + 200 = 204.
    EXPECT_EQ(t2, (Rect{4, 204, 300, 200}));
    EXPECT_FLOAT_EQ(rectOf("Grid").height, 408.0f); // auto height holds both lines plus padding

    // A tile removed from the layout lets the next one move up.
    root().q("Tile1")->setDisplayed(false);
    layout();
    // With Tile1 out of the layout, Tile2 takes its exact place on the first line.
    EXPECT_EQ(rectOf("Tile2"), (Rect{304, 4, 300, 200}));
}

TEST_F(LayoutFixture, SpaceAroundAndCentreAlignment) {
    doc.loadFromString(R"(<ui>
        <element name="Tile" style="width: 300px; height: 200px; border-width: 1px;
                                    justify-content: space-around; align-items: center">
          <element name="Picture" style="width: 100%; height: 150px"/>
          <element name="Badge" style="width: 40px; height: 10px"/>
        </element>
      </ui>)",
                       "t.ui.xml");
    layout();
    // Content box: 298 x 198 at (1, 1). Free height 198 - 160 = 38: 9.5 before the first child,
    // 19 between, 9.5 after.
    EXPECT_EQ(rectOf("Picture"), (Rect{1, 10.5f, 298, 150}));
    // Centred across: 1 + (298 - 40) / 2 = 130. Down: 1 + 9.5 + 150 + 19 = 179.5.
    EXPECT_EQ(rectOf("Badge"), (Rect{130, 179.5f, 40, 10}));

    // The expected left edges of the two boxes for one justify-content keyword. With space-around
    // each box has 200 / 2 = 100 px of free space, half on either side: the first starts at 50 and
    // the second at 50 + 100 + 100 = 250.
    struct Case {
        const char* justify;
        float firstX, secondX;
    };
    // A row of two 100 px boxes in 400 px: free 200.
    const Case cases[] = {
        {"flex-start", 0, 100},    {"center", 100, 200},      {"flex-end", 200, 300},
        {"space-between", 0, 300}, {"space-around", 50, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.justify);
        doc.loadFromString(std::string(R"(<ui><element style="flex-direction: row; width: 400px; height: 60px;
                           align-items: center; justify-content: )") +
                               c.justify + R"(">
              <element name="A" style="width: 100px; height: 20px"/>
              <element name="B" style="width: 100px; height: 20px"/></element></ui>)",
                           "t.ui.xml");
        layout();
        EXPECT_FLOAT_EQ(rectOf("A").x, c.firstX);
        EXPECT_FLOAT_EQ(rectOf("B").x, c.secondX);
        // Alignment across the row must not depend on the keyword: (60 - 20) / 2 = 20 in each
        // case.
        EXPECT_FLOAT_EQ(rectOf("A").y, 20.0f);
    }
}

TEST_F(LayoutFixture, StretchGrowMarginsAndAbsolutePlacement) {
    doc.loadFromString(R"(<ui>
        <element name="Bar" style="flex-direction: row; height: 40px; margin: 10px">
          <element name="Left" style="width: 100px"/>
          <element name="Fill" style="flex-grow: 1; margin-left: 5px"/>
          <element name="Right" style="width: 100px"/>
        </element>
        <element name="Overlay" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0"/>
        <element name="Corner" style="position: absolute; right: 20px; bottom: 10%; width: 50px; height: 30px"/>
        <element name="After" style="height: 5px"/>
      </ui>)",
                       "t.ui.xml");
    layout();
    EXPECT_EQ(rectOf("Bar"), (Rect{10, 10, 1260, 40}));   // stretched across, minus margins
    EXPECT_EQ(rectOf("Left"), (Rect{10, 10, 100, 40}));   // row children stretch to the line
    // The row is 1260 px wide. Two fixed children and the 5 px margin take 205 px, which leaves
    // 1055 for the growing child, starting at 10 + 100 + 5 = 115.
    EXPECT_EQ(rectOf("Fill"), (Rect{115, 10, 1055, 40})); // takes what is left
    EXPECT_EQ(rectOf("Right"), (Rect{1170, 10, 100, 40}));
    EXPECT_EQ(rectOf("Overlay"), kScreen); // out of the flow
    // Placed from the right and bottom edges: x = 1280 - 20 - 50 = 1210. The 10% refers to the
    // height of the parent, 72 px, so y = 720 - 72 - 30 = 618.
    EXPECT_EQ(rectOf("Corner"), (Rect{1210, 618, 50, 30}));
    // Margin, bar and margin make 10 + 40 + 10 = 60. The two absolute elements written in between
    // add nothing.
    EXPECT_FLOAT_EQ(rectOf("After").y, 60.0f);
}

TEST_F(LayoutFixture, LabelsAreMeasuredWithTheFontAndWrap) {
    auto& tm = TextMeasure::instance();
    // flex-start keeps the first three labels as wide as their text; by default a column stretches
    // its children to the full width and there would be nothing to measure. The 120 px box forces
    // the last label onto several lines.
    doc.loadFromString(R"(<ui>
        <element style="align-items: flex-start">
          <label name="Wide" text="WWWWWWWW" style="font-size: 20px"/>
          <label name="Narrow" text="iiiiiiii" style="font-size: 20px"/>
          <label name="Big" text="WWWWWWWW" style="font-size: 40px"/>
        </element>
        <element style="width: 120px">
          <label name="Long" text="a label long enough to need several lines"/>
        </element>
      </ui>)",
                       "t.ui.xml");
    layout();
    const Rect wide = rectOf("Wide"), narrow = rectOf("Narrow"), big = rectOf("Big");
    EXPECT_NEAR(wide.width, tm.width("WWWWWWWW", 20), 1.0f);
    EXPECT_FLOAT_EQ(wide.height, tm.lineHeight(20));
    // Twice the font size should give about twice the width; 1.8 leaves room for rounding in the
    // glyph sizes.
    EXPECT_GT(big.width, 1.8f * wide.width);
    // The comparison of narrow and wide letters needs the real font. With fallback metrics the
    // test only logs a warning, so a machine without the font still passes.
    if (tm.hasFont())
        EXPECT_LT(narrow.width, 0.5f * wide.width); // proportional glyphs
    else
        GTEST_LOG_(WARNING) << "UI font missing: fallback metrics in use";

    auto* label = root().q<Label>("Long");
    ASSERT_GE(label->textLines().size(), 3u);
    // The label sets no font size, so its lines have the default of 16. Its height must be a whole
    // number of such lines and not the height of one.
    EXPECT_FLOAT_EQ(label->layoutRect().height,
                    tm.lineHeight(16) * static_cast<float>(label->textLines().size()));
    // Half a pixel more than the box, to allow for rounding.
    for (auto& line : label->textLines())
        EXPECT_LE(line.rect.width, 120.5f) << line.text;
}

TEST_F(LayoutFixture, TextsInARowThatIsTooNarrowWrap) {
    auto& tm = TextMeasure::instance();
    // The icon leaves 200 px of the row for a text that is wider on one line. The label therefore
    // has to be narrowed and then measured again at the new width.
    doc.loadFromString(R"(<ui><element name="Row" style="flex-direction: row; width: 300px">
        <element name="Icon" style="width: 100px; height: 20px"/>
        <label name="Help" text="W A S D, arrow keys, left stick, and a few more words"/>
      </element></ui>)",
                       "t.ui.xml");
    layout();
    const Rect help = rectOf("Help");
    // The icon keeps its full 100 px, so only the text gives way.
    EXPECT_FLOAT_EQ(help.x, 100.0f);
    EXPECT_LE(help.x + help.width, 300.5f);
    EXPECT_GE(root().q<Label>("Help")->textLines().size(), 2u);
    // The row has no height of its own and must follow the wrapped text, not the 20 px icon or a
    // single line.
    EXPECT_FLOAT_EQ(rectOf("Row").height, help.height);
    EXPECT_FLOAT_EQ(help.height,
                    tm.lineHeight(16) * static_cast<float>(root().q<Label>("Help")->textLines().size()));
}

TEST_F(LayoutFixture, DrawnColoursAreClampedAndBordersDrawOverTheBackground) {
    auto& ui = engine.system<UISystem>();
    // The raw string needs its own delimiter, because the style text contains a closing bracket
    // followed by a quote, which would end a plain raw string.
    doc.loadFromString(R"xml(<ui><element name="Tile" style="width: 100px; height: 50px; border-width: 4px;
        border-color: color(0, 1, 0, 1); background-color: color(191, 191, 192, 255)"/></ui>)xml",
                       "t.ui.xml");
    // Goes through the UI system rather than doc.layout(), since the draw list read below belongs
    // to the system.
    ui.layout();
    const auto items = ui.drawList().items;
    ASSERT_EQ(items.size(), 5u); // background, then the four sides
    EXPECT_EQ(items[0].rect, (Rect{0, 0, 100, 50}));
    EXPECT_EQ(items[0].color, (Color{1, 1, 1, 1})); // channels beyond 1 show as opaque white
    // Items are drawn in list order, so sides that come after the background end up on top of it.
    // The top side spans the full width and is 4 px high, inside the element's own rectangle.
    EXPECT_EQ(items[1].rect, (Rect{0, 0, 100, 4}));
    EXPECT_EQ(items[1].color, (Color{0, 1, 0, 1}));
    // Clamping happens on the way into the draw list; the computed style is not changed by it.
    EXPECT_EQ(root().q("Tile")->computed().backgroundColor.r, 191.0f); // kept as written
}

TEST_F(LayoutFixture, BackgroundSizePlacesThePicture) {
    // A 2:1 picture and a 1:2 picture in a 100 x 100 px box at (10, 20), so a swapped axis shows.
    struct Case {
        const char* keyword;
        BackgroundSize mode;
        Vec2 picture; // px
        Rect dest;    // px
        Rect uv;      // 0..1
    };
    // Contain scales 200 x 100 by 0.5 to 100 x 50 and centres it: y = 20 + 25 = 45. Cover leaves
    // the same picture at full size and cuts the sides: the middle 100 of 200 px, so u starts at
    // 0.25 and spans 0.5. The tall picture gives the same numbers on the other axis.
    const Case cases[] = {
        {"stretch", BackgroundSize::Stretch, {200, 100}, {10, 20, 100, 100}, {0, 0, 1, 1}},
        {"contain", BackgroundSize::Contain, {200, 100}, {10, 45, 100, 50}, {0, 0, 1, 1}},
        {"contain", BackgroundSize::Contain, {100, 200}, {35, 20, 50, 100}, {0, 0, 1, 1}},
        {"cover", BackgroundSize::Cover, {200, 100}, {10, 20, 100, 100}, {0.25f, 0, 0.5f, 1}},
        {"cover", BackgroundSize::Cover, {100, 200}, {10, 20, 100, 100}, {0, 0.25f, 1, 0.5f}},
    };
    auto& ui = engine.system<UISystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(int(c.picture.x)));
        doc.loadFromString(std::string(R"xml(<ui><element name="Pic" style="position: absolute; left: 10px;
            top: 20px; width: 100px; height: 100px; background-image: url('textures/p.png');
            background-size: )xml") +
                               c.keyword + R"xml("/></ui>)xml",
                           "p.ui.xml");
        ui.layout();
        const auto& items = ui.drawList().items;
        // The element has neither a background colour nor a border, so the picture is the only
        // item.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, UIDrawItem::Kind::Image);
        EXPECT_EQ(items[0].texture, "textures/p.png");
        EXPECT_EQ(items[0].fit, c.mode);
        // The draw item carries the box and the mode, while the picture's size is supplied here
        // from the table. The expected result therefore does not depend on the size of a real
        // image file.
        const ImagePlacement at = fitImage(items[0].rect, c.picture, c.mode);
        EXPECT_EQ(at.dest, c.dest);
        EXPECT_EQ(at.uv, c.uv);
    }
}

} // namespace
