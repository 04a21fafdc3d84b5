// UI documents: reading, look-ups by name and kind, tree edits, styles from sheets and code, errors.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Engine.h"
#include "engine/scene/DataError.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StyleParser.h"
#include "engine/ui/UIDocument.h"

using namespace engine;

namespace {

// The trailing slash lets a test append a bare file name. Wrapping the macro in std::string makes
// the + a string concatenation.
const std::string kFixtures = std::string(PARKRIDER_TEST_FIXTURES) + "/ui/";

// The members initialise in declaration order, so engine has to stay above doc, whose initialiser
// creates an object in it. GoogleTest builds a new fixture for each test, so no tree or style
// carries over from one test to the next.
struct DocFixture : ::testing::Test {
    Engine engine;
    UIDocument& doc = engine.createObject("UI").addComponent<UIDocument>();
    // Dereferences the root without a check, so the tests here call it only once a document has
    // been loaded.
    Element& root() { return *doc.root(); }
    void load(const std::string& file) { doc.load(kFixtures + file); }
};

// dynamic_cast yields null both for a null pointer and for an element that carries no text. Either
// way the caller gets a marker string, so a failed look-up shows up as a readable mismatch instead
// of a crash.
std::string textOf(Element* e) {
    auto* t = dynamic_cast<TextElement*>(e);
    return t ? t->text() : "<no text>";
}

TEST_F(DocFixture, LookupTakesTheFirstElementOfThatNameAndKind) {
    load("lookup.ui.xml");
    struct Case {
        const char* name;
        const char* kind;
        const char* expectText; // nullptr: not found
    };
    const Case cases[] = {
        {"Title", "label", "first title"},   // document order, not depth order
        {"Title", "button", "title button"}, // kind filter skips the earlier label
        {"Title", "element", "first title"}, // a plain-element look-up matches every kind
        {"Caption", "label", "row caption"}, // nested, text from the element body
        {"Caption", "button", nullptr},      // a label is not found by a button look-up
        {"Go", "button", "hidden go"},       // look-ups ignore display
        {"Volume", "label", nullptr},        //
        {"Missing", "element", nullptr},     //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.kind);
        // The kind is a template argument and must be known at compile time, so the string selects
        // one of three instantiations. The branches meet as Element*, and a kind string other than
        // "label" or "button" ends in the plain-element look-up.
        Element* found = std::string(c.kind) == "label"    ? root().q<Label>(c.name)
                         : std::string(c.kind) == "button" ? root().q<Button>(c.name)
                                                           : root().q<Element>(c.name);
        if (!c.expectText) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(textOf(found), c.expectText);
        }
    }
    // The table asked for "Volume" as a label and got nothing. This shows that the name does
    // exist, as a slider with a range of 0 to 2.
    auto* slider = root().q<Slider>("Volume");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->low(), 0.0f);
    EXPECT_FLOAT_EQ(slider->high(), 2.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

TEST_F(DocFixture, TreeEditsAndFirstLabelInASubtree) {
    load("lookup.ui.xml");
    Element* header = root().q("Header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->childCount(), 3u);
    EXPECT_EQ(textOf(header->firstLabel()), "first title");
    // firstLabel() searches only below the element it is called on: from the header it finds the
    // title, from the header's third child the caption inside that child.
    EXPECT_EQ(textOf(header->childAt(2)->firstLabel()), "row caption");

    // The test keeps its own handle to the row, so the row can still be asked for its parent and
    // document after clear() has dropped it from the tree.
    auto row = makeElement("NewRow");
    row->add(makeLabel("made by code"));
    header->add(row);
    // add() appends: the header had children 0 to 2, so the new row is child 3. The row also
    // learns its document at once, and look-ups by name find it without a reload.
    EXPECT_EQ(header->childAt(3), row.get());
    EXPECT_EQ(row->document(), &doc);
    EXPECT_EQ(root().q("NewRow"), row.get());

    // Clearing must also reset the links that removed children hold upwards. The parent and
    // document of the row go back to null, and the caption that lay under the header can no longer
    // be found from the root.
    header->clear();
    EXPECT_EQ(header->childCount(), 0u);
    EXPECT_EQ(row->parent(), nullptr);
    EXPECT_EQ(row->document(), nullptr);
    EXPECT_EQ(root().q<Label>("Caption"), nullptr);
}

TEST_F(DocFixture, InlineStyleBeatsSheetAndNoValueFallsBackToIt) {
    doc.loadFromString(R"(<ui>
        <style>
          .tab { border-width: 0; border-color: black; }
          #Special { border-top-width: 2px; }
          label { color: #ff0000; }
          button:disabled { color: rgb(128, 128, 128); }
        </style>
        <element name="Special" class="tab"><label name="L" text="x"/></element>
        <button name="B" text="b" style="font-size: 20px"/>
      </ui>)",
                       "inline.ui.xml");
    Element* tab = root().q("Special");
    // computed() shows the outcome of style resolution, so each batch of changes in this test is
    // followed by updateStyles() before anything is read.
    doc.updateStyles();
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.top(), 2.0f); // name rule beats class rule
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.left(), 0.0f);

    // Sets the inline value side by side, as game code would through style(). It has to win over
    // both sheet rules: the top goes from 2 to 4 and the other sides from 0 to 4.
    for (Side s : {Side::Top, Side::Bottom, Side::Left, Side::Right}) {
        tab->style().borderColor[s] = Color{0, 1, 0, 1};
        tab->style().borderWidth[s] = 4.0f;
    }
    doc.updateStyles();
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.top(), 4.0f);
    EXPECT_EQ(tab->computed().borderColor.left(), (Color{0, 1, 0, 1}));

    // "No value" drops the inline width: the sheet's 2 px on top and 0 elsewhere come back.
    tab->setStyle("border-top-width: none; border-bottom-width: none");
    // The same removal done from code: an empty optional means that the inline style says nothing
    // about this side. The right side is left alone and keeps its 4 px, which also shows that
    // setStyle() above merged its text into the inline style rather than replacing it.
    tab->style().borderWidth[Side::Left] = std::nullopt;
    doc.updateStyles();
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.top(), 2.0f);
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.bottom(), 0.0f);
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.left(), 0.0f);
    EXPECT_FLOAT_EQ(tab->computed().borderWidth.right(), 4.0f);

    // Kind rules, inherited font size, and the disabled pseudo-class.
    auto* label = root().q<Label>("L");
    EXPECT_EQ(label->computed().color, (Color{1, 0, 0, 1}));
    label->setTextColor({0.9607843f, 0.2627451f, 0.03921569f, 1});
    auto* button = root().q<Button>("B");
    // The sheet's :disabled rule depends on the element's state, so the grey colour appears only
    // after the next updateStyles().
    button->setEnabled(false);
    doc.updateStyles();
    EXPECT_EQ(label->computed().color, (Color{0.9607843f, 0.2627451f, 0.03921569f, 1}));
    EXPECT_FLOAT_EQ(button->computed().fontSize, 20.0f);
    EXPECT_NEAR(button->computed().color.r, 128.0f / 255, 1e-6);
}

TEST(UIStyleText, ColoursAndPerSideShorthands) {
    // The parsers take the position of the text so that a DataError can point at it.
    const TextOrigin at{"t.ui.xml", 1};
    struct ColorCase {
        const char* text;
        Color expect;
    };
    const ColorCase colours[] = {
        {"#fff", {1, 1, 1, 1}},
        {"#ff000080", {1, 0, 0, 128.0f / 255}},
        {"rgb(245, 67, 10)", {245.0f / 255, 67.0f / 255, 10.0f / 255, 1}},
        {"rgba(0, 0, 0, 0.5)", {0, 0, 0, 0.5f}},             // alpha is 0..1, not 0..255
        {"color(191, 191, 192, 255)", {191, 191, 192, 255}}, // raw channels, clamped only when drawn
        {"transparent", {0, 0, 0, 0}},
    };
    for (auto& c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseColor(c.text, at), c.expect);
    }
    // In turn: too few hex digits, too few channels, an unknown function, an unknown word and
    // channels that are not numbers. Each must throw rather than fall back to some default colour.
    for (const char* bad : {"#12", "rgb(1, 2)", "hsl(1, 2, 3)", "blurple", "rgb(a, b, c)"})
        EXPECT_THROW(parseColor(bad, at), DataError) << bad;

    struct SideCase {
        const char* text;
        float top, right, bottom, left;
    };
    // Values go clockwise from the top. A missing bottom copies the top and a missing left copies
    // the right, so "1px 2px 3px" gives left 2. Numbers without a unit count as pixels, and a
    // later declaration overrides the side that an earlier shorthand has set.
    const SideCase sides[] = {
        {"padding: 5px", 5, 5, 5, 5},
        {"padding: 5px 10px", 5, 10, 5, 10},
        {"padding: 1px 2px 3px", 1, 2, 3, 2},
        {"padding: 1 2 3 4", 1, 2, 3, 4},
        {"padding: 1px; padding-left: 9px", 1, 1, 1, 9},
    };
    for (auto& c : sides) {
        SCOPED_TRACE(c.text);
        // A new Style for each case, because applyDeclarations() writes into the object it is
        // given and sides from the previous case could hide a missing one.
        Style s;
        applyDeclarations(c.text, s, at);
        EXPECT_EQ(s.padding.top(), c.top);
        EXPECT_EQ(s.padding.right(), c.right);
        EXPECT_EQ(s.padding.bottom(), c.bottom);
        EXPECT_EQ(s.padding.left(), c.left);
    }
}

TEST(UIDocumentErrors, BadDocumentsNameFileLineAndReason) {
    struct Case {
        const char* file;
        const char* expect[3];
    };
    const Case cases[] = {
        {"malformed.ui.xml", {"malformed.ui.xml: line 4: ", "malformed XML", "mismatch"}},
        {"unknown-kind.ui.xml", {"unknown-kind.ui.xml: line 3: ", "unknown element kind 'picture'", ""}},
        {"bad-style.ui.xml", {"bad-style.ui.xml: line 4: ", "style 'display'", "'sideways'"}},
        {"bad-sheet.ui.xml", {"bad-sheet.ui.xml: line 5: ", "bad colour '#12345'", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Engine engine;
        auto& doc = engine.createObject("UI").addComponent<UIDocument>();
        // The message has to be inspected, so this is a try block instead of EXPECT_THROW. Without
        // the ADD_FAILURE, a load that succeeds would pass unnoticed.
        try {
            doc.load(kFixtures + c.file);
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            const std::string msg = e.what();
            // Every fragment has to occur in the message, in whatever order.
            for (const char* part : c.expect)
                EXPECT_NE(msg.find(part), std::string::npos) << msg;
        }
    }
}

TEST(UIDocumentErrors, BadInlineTextFromCodeAndUnknownProperties) {
    // This element belongs to no document, so the errors below come from setStyle() itself and not
    // from a later style pass.
    Element e;
    e.setName("Tile");
    EXPECT_THROW(e.setStyle("width: fifty"), DataError);
    EXPECT_THROW(e.setStyle("colour: red"), DataError);
    EXPECT_THROW(e.setStyle("justify-content: middle"), DataError);
    try {
        // The first declaration is valid and the second has five values where a shorthand takes at
        // most four. The message must name the element and the property at fault.
        e.setStyle("height: 200px; padding: 1px 2px 3px 4px 5px");
        ADD_FAILURE() << "no error";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find("Tile"), std::string::npos) << err.what();
        EXPECT_NE(std::string(err.what()).find("padding"), std::string::npos) << err.what();
    }
}

TEST(UIDocumentErrors, MissingFile) {
    Engine engine;
    auto& doc = engine.createObject("UI").addComponent<UIDocument>();
    EXPECT_THROW(doc.load(kFixtures + "no-such.ui.xml"), DataError);
    // setSource() reports a missing document right away, just as load() does with a full path.
    EXPECT_THROW(doc.setSource("ui/no-such.ui.xml"), DataError);
}

} // namespace
