/*
 * Holds an element tree with its stylesheet, keeps both styled and laid out, and finds the element
 * under a point. The constructor's empty tree and each load end in adopt(), so root_ is set from
 * construction on and the other methods dereference it freely. hitTest() reads the styles and
 * rectangles the last layout() left, so layout must come first.
 */
#include "engine/ui/UIDocument.h"

#include <fstream>
#include <sstream>

#include "engine/app/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/DataError.h"
#include "engine/scene/Schema.h"
#include "engine/ui/DocumentReader.h"
#include "engine/ui/FlexLayout.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIDocument);

UIDocument::UIDocument() {
    adopt(std::make_shared<Element>(), {}, "<empty document>");
}

UIDocument::~UIDocument() {
    // Game code may still hold elements; they must not point at a document that is gone.
    if (root_) root_->setDocument(nullptr);
}

void UIDocument::describe(Schema& s) {
    s.field("source", source_);
    s.field("sortOrder", sortOrder_);
}

void UIDocument::onCreate() {
    engine().system<UISystem>(); // lays documents out every frame
    if (!source_.empty()) load(engine().config().assetsDir / source_);
}

void UIDocument::setSource(std::string path) {
    source_ = std::move(path);
    // Before creation only the path is stored, and onCreate() reads it. An empty path leaves the
    // present tree in place.
    if (created_ && !source_.empty()) load(engine().config().assetsDir / source_);
}

void UIDocument::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string(), "open", "cannot read the UI document");
    std::ostringstream text;
    text << in.rdbuf();
    loadFromString(text.str(), file.string());
}

void UIDocument::loadFromString(std::string_view xml, const std::string& fileName) {
    // Parsing finishes before adopt() changes a member, so if it throws, the previous tree and
    // sheet stay.
    auto content = readDocument(xml, fileName);
    adopt(std::move(content.root), std::move(content.sheet), fileName);
}

void UIDocument::adopt(std::shared_ptr<Element> root, StyleSheet sheet, std::string fileName) {
    if (root_) root_->setDocument(nullptr);
    root_ = std::move(root);
    sheet_ = std::move(sheet);
    fileName_ = std::move(fileName);
    root_->setDocument(this);
    updateStyles();
}

void UIDocument::updateStyles() {
    computeStyles(*root_, &sheet_, nullptr);
}

void UIDocument::layout(Rect area) {
    updateStyles();
    layoutTree(*root_, area);
}

namespace {
Element* hit(Element& e, Vec2 p) {
    // A non-displayed element hides its whole subtree from presses.
    if (e.computed().display == Display::None) return nullptr;
    // Later children draw on top, so they are hit first.
    auto& kids = e.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Element* h = hit(**it, p)) return h;
    // These tests come after the children and cover this element alone, so a child can be hit
    // though its parent is invisible, ignores picking or does not contain the point.
    const auto& s = e.computed();
    if (s.visibility == Visibility::Visible && s.pickingMode == PickingMode::Position &&
        e.layoutRect().contains(p))
        return &e;
    return nullptr;
}
} // namespace

Element* UIDocument::hitTest(Vec2 p) {
    return hit(*root_, p);
}

} // namespace engine
