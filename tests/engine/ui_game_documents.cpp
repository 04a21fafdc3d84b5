// The game's UI documents: every element the game's code looks up exists with its kind, the
// states the code expects at load hold, and the screens lay out on a 1280 x 720 window.
#include <gtest/gtest.h>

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

// The origin is 0, 0, so expectOnScreen() can compare right and bottom edges directly with the
// width and height.
constexpr Rect kScreen{0, 0, 1280, 720};

// One row of a look-up list: the name in the document and the kind that the code asks for.
struct Expect {
    const char* name;
    ElementKind kind;
};

// Turns a run-time kind into the matching typed look-up. For labels, buttons and sliders the
// search itself filters by kind, so an earlier element of the same name but another kind does not
// get in the way.
Element* findKind(Element& root, const Expect& e) {
    switch (e.kind) {
    case ElementKind::Label:
        return root.q<Label>(e.name);
    case ElementKind::Button:
        return root.q<Button>(e.name);
    case ElementKind::Slider:
        return root.q<Slider>(e.name);
    case ElementKind::Element:
        break;
    }
    // A plain-element look-up would match any kind; the game's documents use plain elements there.
    Element* el = root.q(e.name);
    // Here the first element of that name decides. If it is a label, button or slider the result
    // is null, even if a plain element of the same name follows.
    return el && el->kind() == ElementKind::Element ? el : nullptr;
}

struct GameDocument : ::testing::Test {
    Engine engine;
    UIDocument& doc = engine.createObject("UI").addComponent<UIDocument>();
    // Loads and lays out in one step, so computed styles and rectangles can be read straight after
    // it. Calling it again replaces the tree, so pointers taken from the earlier document must not
    // be used afterwards.
    void open(const std::string& source) {
        doc.setSource(source);
        doc.layout(kScreen);
    }
    // EXPECT rather than ASSERT, so that one run lists all the missing names of a document.
    void expectAll(const std::vector<Expect>& names) {
        for (auto& e : names) {
            SCOPED_TRACE(e.name);
            EXPECT_NE(findKind(*doc.root(), e), nullptr) << "missing " << elementKindName(e.kind);
        }
    }
    // Looks at the element's own display value and not at its parents: an element can pass as
    // displayed while a container above it is switched off. The ASSERT leaves only this helper,
    // and the calling test goes on.
    void expectDisplay(const char* name, bool on) {
        SCOPED_TRACE(name);
        ASSERT_NE(doc.root()->q(name), nullptr);
        EXPECT_EQ(doc.root()->q(name)->computed().display == Display::Flex, on);
    }
    // Requires a rectangle with some area that lies wholly within the window. It does not ask
    // whether the element is visible, and the name must exist because the look-up result is used
    // unchecked.
    void expectOnScreen(const char* name) {
        SCOPED_TRACE(name);
        const Rect r = doc.root()->q(name)->layoutRect();
        EXPECT_GT(r.width, 0.0f);
        EXPECT_GT(r.height, 0.0f);
        EXPECT_GE(r.x, 0.0f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.x + r.width, kScreen.width);
        EXPECT_LE(r.y + r.height, kScreen.height);
    }
};

using K = ElementKind;

TEST_F(GameDocument, Hud) {
    open("ui/HudDoc.ui.xml");
    expectAll({{"SpeedLabel", K::Label},
               {"AirRotationTrickLabel", K::Label},
               {"AirRotationSpecialTrickLabel", K::Label},
               {"PointsLabel", K::Label},
               {"SessionPoints", K::Label},
               {"TimeLabel", K::Label},
               {"PTSCompletePointsLLabel", K::Label},
               {"PTSNewRecordLabel", K::Label},
               {"PTSTitleLabel", K::Label},
               {"PointsAttackComplete", K::Element},
               {"RestartSessionButton", K::Button},
               {"ResumeSessionButton", K::Button},
               {"QuitSessionButton", K::Button},
               {"SoundButton", K::Button},
               {"MenuButton", K::Button},
               {"PlayAgainBtn", K::Button},
               {"QuitSessionPTSBTN", K::Button},
               {"MenuUI", K::Element},
               {"HeaderElement", K::Element}});
    // The screens and labels that have to be switched off when the document opens; the game shows
    // them later.
    for (const char* off :
         {"MenuUI", "PointsAttackComplete", "PTSNewRecordLabel", "TimeLabel", "SessionPoints"})
        expectDisplay(off, false);
    expectDisplay("HeaderElement", true);
    expectDisplay("MenuButton", true);
    // Checks the whole chain of parents, so a disabled menu around the button would fail here too.
    // The button starts enabled although its menu is not displayed yet.
    EXPECT_TRUE(doc.root()->q<Button>("ResumeSessionButton")->enabledInHierarchy());
    expectOnScreen("SpeedLabel");
    expectOnScreen("MenuButton");

    // The pause menu as the code opens it: the buttons on screen, the resume button disabled.
    doc.root()->q("MenuUI")->setDisplayed(true);
    doc.root()->q<Button>("ResumeSessionButton")->setEnabled(false);
    // Needed again, because rectangles and computed colours still describe the state before the
    // menu was opened.
    doc.layout(kScreen);
    for (const char* b : {"ResumeSessionButton", "RestartSessionButton", "SoundButton", "QuitSessionButton"})
        expectOnScreen(b);
    // Both are buttons in the same menu, so the enabled one serves as the reference and the test
    // needs no fixed colour.
    EXPECT_NE(doc.root()->q("ResumeSessionButton")->computed().color,
              doc.root()->q("RestartSessionButton")->computed().color); // disabled looks disabled
}

TEST_F(GameDocument, HomeWithClothesTab) {
    open("ui/HomeDoc.ui.xml");
    // Kinds can't be read off the names: OpenMapsPanelButton and the four clothes tabs are plain
    // elements, and findKind() would reject them if they became buttons.
    expectAll({{"GameTab", K::Element},
               {"ControlsTab", K::Element},
               {"CustomizeTab", K::Element},
               {"MusicVolumeSlider", K::Slider},
               {"MapsList", K::Element},
               {"SelectedMapName", K::Label},
               {"SelectedMapImage", K::Element},
               {"SoundButton", K::Button},
               {"GraphicsButton", K::Button},
               {"GlobalPoints", K::Label},
               {"ClothesViewContainer", K::Element},
               {"StartSessionBtn", K::Button},
               {"StartPointsAttackSessionBtn", K::Button},
               {"ControlsTabButton", K::Button},
               {"GameTabButton", K::Button},
               {"CustomizeTabButton", K::Button},
               {"OpenMapsPanelButton", K::Element},
               {"CloseMapsBtn", K::Button},
               {"PointsAttackToBeat", K::Label},
               {"TopTabButton", K::Element},
               {"PantsTabButton", K::Element},
               {"HeadTabButton", K::Element},
               {"SockTabButton", K::Element}});
    auto* slider = doc.root()->q<Slider>("MusicVolumeSlider");
    EXPECT_FLOAT_EQ(slider->low(), 0.0f);
    EXPECT_FLOAT_EQ(slider->high(), 1.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    for (const char* e :
         {"SelectedMapImage", "StartSessionBtn", "StartPointsAttackSessionBtn", "OpenMapsPanelButton"})
        expectOnScreen(e);

    // The clothes tab as the code draws it: two tiles per row, borders from no value back to none.
    doc.root()->q("GameTab")->setDisplayed(false);
    doc.root()->q("CustomizeTab")->setDisplayed(true);
    Element* top = doc.root()->q("TopTabButton");
    // Sets an inline width and then withdraws it. The tab must end up with the sheet's width,
    // which the check after the layout expects to be 0.
    top->setStyle("border-top-width: 4px");
    top->setStyle("border-top-width: none");
    Element* grid = doc.root()->q("ClothesViewContainer");
    // Three tiles at half width are the smallest number that shows the wrap: two fill the first
    // row and the third starts the second.
    for (int i = 0; i < 3; ++i) {
        auto tile = makeElement("Tile" + std::to_string(i));
        // The border has to count as part of the 50%, or two tiles would be wider than the row and
        // each would get a row of its own.
        tile->setStyle("width: 50%; height: 200px; border-width: 1px");
        grid->add(tile);
    }
    doc.layout(kScreen);
    EXPECT_FLOAT_EQ(top->computed().borderWidth.top(), 0.0f);
    const Rect t0 = doc.root()->q("Tile0")->layoutRect(), t1 = doc.root()->q("Tile1")->layoutRect(),
               t2 = doc.root()->q("Tile2")->layoutRect();
    EXPECT_FLOAT_EQ(t1.y, t0.y);
    // The second tile starts exactly where the first ends, and the third returns to the first
    // one's x, 200 px lower.
    EXPECT_FLOAT_EQ(t1.x, t0.x + t0.width);
    EXPECT_FLOAT_EQ(t2.x, t0.x);
    EXPECT_FLOAT_EQ(t2.y, t0.y + 200);
    // Half the window is 640 px, and the second tile marks the right edge of the grid's content.
    EXPECT_LE(t1.x + t1.width, kScreen.width / 2); // the right half stays clear for the rider
    expectOnScreen("TopTabButton");
    expectOnScreen("SockTabButton");
}

TEST_F(GameDocument, SplashAndDisclaimer) {
    open("ui/SplashDoc.ui.xml");
    expectOnScreen("Logo");
    // The second document goes into the same component, so this also covers replacing one that is
    // already loaded.
    open("ui/DisclaimerDoc.ui.xml");
    expectAll({{"GOTIT", K::Button}});
    expectOnScreen("GOTIT");
    expectOnScreen("DisclaimerBody");
    int clicks = 0;
    doc.root()->q<Button>("GOTIT")->onClicked([&] { ++clicks; });
    // This click goes by name through the UI system instead of by position, and it must run the
    // same onClicked() action as a tap.
    EXPECT_TRUE(engine.system<UISystem>().clickByName("GOTIT"));
    EXPECT_EQ(clicks, 1);
}

} // namespace
