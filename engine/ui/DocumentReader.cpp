/*
 * Turns the XML text of a UI document into an element tree and a stylesheet. readDocument parses
 * the whole buffer with pugixml, checks the root, then walks the nodes depth first: make() creates
 * the element for a tag, attributes() fills it in, and children() attaches it and descends. One
 * Reader carries the text, the file name and the result under construction, so errors can name the
 * file and line. The first error throws, so the caller gets a complete result or none.
 */
#include "engine/ui/DocumentReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/scene/DataError.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {

// Borrows the text and file name, which must outlive it; it exists only during one readDocument
// call.
struct Reader {
    std::string_view xml;
    const std::string& file;
    DocumentContent out;

    int lineAt(std::ptrdiff_t offset) const {
        if (offset < 0) return 1;
        const auto end =
            xml.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(xml.size()));
        return 1 + static_cast<int>(std::count(xml.begin(), end, '\n'));
    }
    int lineOf(const pugi::xml_node& n) const { return lineAt(n.offset_debug()); }
    TextOrigin at(const pugi::xml_node& n) const { return {file, lineOf(n)}; }
    [[noreturn]] void fail(const pugi::xml_node& n, const std::string& what) const {
        throw DataError(file, "line " + std::to_string(lineOf(n)), what);
    }

    float number(const pugi::xml_node& n, const pugi::xml_attribute& a) const {
        const char* s = a.value();
        float f = 0;
        auto [p, ec] = std::from_chars(s, s + std::strlen(s), f);
        // Each test stops a different input: ec an empty or non-numeric value, *p trailing text as
        // in "12px", and isfinite the "inf" and "nan" that from_chars accepts.
        if (ec != std::errc() || *p != '\0' || !std::isfinite(f))
            fail(n, std::string("attribute '") + a.name() + "': bad number '" + s + "'");
        return f;
    }

    bool boolean(const pugi::xml_node& n, const pugi::xml_attribute& a) const {
        const std::string v = a.value();
        if (v == "true") return true;
        if (v == "false") return false;
        fail(n, std::string("attribute '") + a.name() + "': expected true or false, got '" + v + "'");
    }

    std::shared_ptr<Element> make(const pugi::xml_node& n) const {
        const std::string tag = n.name();
        // "ui" is meant for the root; children() rejects a nested one, and consumes <style>,
        // before calling make().
        if (tag == "element" || tag == "ui") return std::make_shared<Element>();
        if (tag == "label") return std::make_shared<Label>();
        if (tag == "button") return std::make_shared<Button>();
        if (tag == "slider") return std::make_shared<Slider>();
        fail(n, "unknown element kind '" + tag + "' (expected element, label, button, slider or style)");
    }

    void attributes(const pugi::xml_node& n, Element& e) const {
        // NaN marks a missing value. It cannot clash with one from the file, because number()
        // refuses NaN.
        float low = 0, high = 1, value = NAN;
        // Null for an element that is not a TextElement, which makes `text` an unknown attribute
        // there.
        auto* text = dynamic_cast<TextElement*>(&e);
        for (auto a : n.attributes()) {
            const std::string an = a.name();
            if (an == "name") {
                e.setName(a.value());
            } else if (an == "class") {
                std::istringstream words(a.value());
                for (std::string c; words >> c;)
                    e.addClass(c);
            } else if (an == "style") {
                applyDeclarations(a.value(), e.style(), at(n));
            } else if (an == "enabled") {
                e.setEnabled(boolean(n, a));
            } else if (an == "text" && text) {
                text->setText(a.value());
            } else if (e.kind() == ElementKind::Slider && (an == "low" || an == "high" || an == "value")) {
                (an == "low" ? low : an == "high" ? high : value) = number(n, a);
            } else {
                fail(n, "unknown attribute '" + an + "' on <" + n.name() + ">");
            }
        }
        // Applied after the loop so attribute order does not matter: value="5" written before
        // high="10" still ends as 5, because the range is set first. Without a value the slider
        // starts at low.
        if (auto* s = dynamic_cast<Slider*>(&e)) {
            s->setRange(low, high);
            s->setValueWithoutNotify(std::isnan(value) ? low : value);
        }
    }

    void children(const pugi::xml_node& n, Element& parent) {
        for (auto c : n.children()) {
            if (c.type() == pugi::node_comment) continue;
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                const std::string v = c.value();
                const bool blank = v.find_first_not_of(" \t\r\n") == std::string::npos;
                if (blank) continue;
                auto* text = dynamic_cast<TextElement*>(&parent);
                if (!text) fail(c, "text is only allowed inside <label> and <button>");
                // Trims the ends only; inner whitespace stays. The search cannot fail here, since
                // blank text was skipped above.
                const auto b = v.find_first_not_of(" \t\r\n"), e = v.find_last_not_of(" \t\r\n");
                text->setText(v.substr(b, e - b + 1));
                continue;
            }
            if (c.type() != pugi::node_element) continue;
            if (std::strcmp(c.name(), "style") == 0) {
                // <style> takes no attributes, so the first one found throws.
                for (auto a : c.attributes())
                    fail(c, std::string("unknown attribute '") + a.name() + "' on <style>");
                // The origin is the line where the style text starts, not that of the tag, so
                // errors inside a block can be located. An empty block falls back to the tag's
                // line.
                out.sheet.add(c.child_value(),
                              {file, c.first_child() ? lineAt(c.first_child().offset_debug()) : lineOf(c)});
                continue;
            }
            if (std::strcmp(c.name(), "ui") == 0) fail(c, "<ui> must be the document's root");
            auto e = make(c);
            e->sourceLine_ = lineOf(c);
            attributes(c, *e);
            parent.add(e);
            children(c, *e);
        }
    }
};

} // namespace

DocumentContent readDocument(std::string_view xml, const std::string& file) {
    pugi::xml_document doc;
    // Naming UTF-8 avoids encoding detection and conversion, so the reported offsets are byte
    // positions in `xml`, as lineAt needs.
    const auto res = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    Reader r{xml, file, {}};
    if (!res)
        throw DataError(file, "line " + std::to_string(r.lineAt(res.offset)),
                        std::string("malformed XML: ") + res.description());
    auto top = doc.document_element();
    if (!top || std::strcmp(top.name(), "ui") != 0)
        throw DataError(file, "line " + std::to_string(top ? r.lineOf(top) : 1),
                        "the root element must be <ui>");
    r.out.root = std::make_shared<Element>();
    r.out.root->sourceLine_ = r.lineOf(top);
    r.attributes(top, *r.out.root);
    r.children(top, *r.out.root);
    // A member is not moved implicitly on return; without std::move the content would be copied.
    return std::move(r.out);
}

} // namespace engine
