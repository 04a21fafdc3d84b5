#pragma once
// Text form of styles: CSS-like declarations ("width: 50%; border-top-width: 4px") and stylesheets
// of simple rules (".tile { ... }", "#MenuUI { ... }", "button:disabled { ... }", "label.big { ... }").
//
// Properties (lengths in px, "px" optional; colours: #rgb, #rrggbb, #rrggbbaa, rgb(), rgba(),
// color(r, g, b[, a]) with raw 0..1 channels, or white/black/red/lime/green/blue/yellow/orange/
// gray/transparent):
//   display: flex | none                 visibility: visible | hidden (inherited)
//   color, font-size, text-align: left | center | right (all inherited)
//   background-color, background-image: url("textures/x.png") | none,
//   background-size: stretch | contain | cover
//   border-width, border-color, padding, margin: 1 to 4 values (top right bottom left), or per
//   side: border-top-width, border-left-color, padding-bottom, margin-right, ...
//   width, height: px | N% | auto (border-box sizes)
//   flex-direction: column | row         flex-wrap: nowrap | wrap       flex-grow: N
//   justify-content: flex-start | center | flex-end | space-between | space-around
//   align-items, align-self: flex-start | center | flex-end | stretch (align-self also auto)
//   position: relative | absolute        top, right, bottom, left: px | N%
//   picking-mode: position | ignore
// Rules are ordered by specificity (names, then classes and :disabled, then kinds), then by order.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Style.h"

namespace engine {

/// Where parsed text came from, for error messages ("file: line N: ...").
struct TextOrigin {
    std::string file; ///< File name as opened.
    int line = 1;     ///< Line of the first character of the text.
};

/// Applies "prop: value; ..." to `target`. The keyword `none` on a length or colour property
/// removes the value from `target` (so a lower layer shows). Throws DataError on bad input.
void applyDeclarations(std::string_view text, Style& target, const TextOrigin& origin);

/// Applies a single declaration (property name and value text) to `target`.
void applyDeclaration(std::string_view property, std::string_view value, Style& target,
                      const TextOrigin& origin);

/// Parses a colour: #rgb, #rrggbb, #rrggbbaa, rgb(0..255 x3), rgba(0..255 x3, 0..1),
/// color(r, g, b[, a]) with raw 0..1 channels, or a few names. Throws DataError.
Color parseColor(std::string_view text, const TextOrigin& origin);

/// One simple selector: optional kind, optional #name, any number of .classes, optional :disabled.
struct Selector {
    std::string kind;                 ///< "label", "button", ...; empty: any kind.
    std::string name;                 ///< Element name; empty: any.
    std::vector<std::string> classes; ///< Every class must be present.
    bool disabledOnly = false;        ///< Matches only elements disabled in the hierarchy.
    /// (names, classes and pseudo-classes, kinds), compared in that order.
    int specificity() const {
        return (name.empty() ? 0 : 10000) + 100 * static_cast<int>(classes.size() + (disabledOnly ? 1 : 0)) +
               (kind.empty() ? 0 : 1);
    }
};

/// A stylesheet rule with the order it appeared in (later wins among equal specificity).
struct StyleRule {
    Selector selector; ///< What the rule applies to.
    Style style;       ///< Its declarations.
    int order = 0;     ///< Position in the document's stylesheets.
};

/// Parses stylesheet text into rules, appending to `rules`. Throws DataError with the line.
void parseStyleSheet(std::string_view text, const TextOrigin& origin, std::vector<StyleRule>& rules);

} // namespace engine
