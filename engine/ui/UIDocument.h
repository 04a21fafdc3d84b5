#pragma once
// A UI document on a scene object: an element tree read from an XML file under assets/
// (e.g. "ui/HudDoc.ui.xml"), its stylesheet, and its layout on the screen.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/ui/Element.h"
#include "engine/ui/StyleSheet.h"

namespace engine {

class UIDocument : public Component {
    ENGINE_COMPONENT(UIDocument)
  public:
    UIDocument();
    ~UIDocument() override;
    void describe(Schema& s) override;
    /// Reads the source file (scene data sets it), so the tree exists before any activation.
    void onCreate() override;

    /// The document's root element (an empty root until a file is read). Never null.
    Element* root() { return root_.get(); }
    /// Document path under the assets folder.
    const std::string& source() const { return source_; }
    /// Sets the path and, on a live component, reads it at once.
    void setSource(std::string path);
    /// Draw order among documents: higher draws on top and is hit first.
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int o) { sortOrder_ = o; }

    /// Reads a document file (absolute or relative to the working directory); throws DataError.
    void load(const std::filesystem::path& file);
    /// Reads a document from text; `fileName` names it in errors.
    void loadFromString(std::string_view xml, const std::string& fileName);
    /// The file name errors and the runner's report use.
    const std::string& fileName() const { return fileName_; }
    const StyleSheet& styleSheet() const { return sheet_; }

    /// Recomputes every element's computed style.
    void updateStyles();
    /// Styles and lays the tree out over `area` (px, top-left origin).
    void layout(Rect area);
    /// The deepest, topmost shown element under `p` (px) that takes pointer presses; null if none.
    Element* hitTest(Vec2 p);

  private:
    void adopt(std::shared_ptr<Element> root, StyleSheet sheet, std::string fileName);

    std::string source_;
    int sortOrder_ = 0;
    std::string fileName_;
    std::shared_ptr<Element> root_;
    StyleSheet sheet_;
};

} // namespace engine
