/*
 * Parses style text into `Style` values and stylesheet rules. `parseStyleSheet` cuts the text into
 * blocks and hands each body to `applyDeclarations`, which splits it at semicolons and passes each
 * pair to `applyDeclaration`. That function looks the property up in two static tables keyed by
 * name: `setters` parses and stores a value, `clearers` removes one. Errors end in `fail`, which
 * throws a `DataError` with the file and line, so a `TextOrigin` travels through the calls and is
 * moved forward by counting newlines.
 */
#include "engine/ui/StyleParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>

#include "engine/scene/DataError.h"

namespace engine {

namespace {

// Returns a view into the same characters, so the result lives no longer than the text it came
// from. The cast to unsigned char is needed because `isspace` is undefined for negative char
// values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Counts newlines, so adding the result to the line of the start of `s` gives the line of its end.
int linesIn(std::string_view s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// Marked noreturn so that functions returning a value may end with a call to it.
[[noreturn]] void fail(const TextOrigin& o, const std::string& what) {
    throw DataError(o.file, "line " + std::to_string(o.line), what);
}

// Splits at whitespace outside parentheses, so `red rgb(1, 2, 3)` gives two words and the spaces
// between the arguments do not break the colour apart.
std::vector<std::string_view> splitWords(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        std::size_t j = i;
        int depth = 0;
        while (j < s.size() && (depth > 0 || !std::isspace(static_cast<unsigned char>(s[j])))) {
            if (s[j] == '(') ++depth;
            if (s[j] == ')') --depth;
            ++j;
        }
        // After trailing whitespace `i` and `j` are both at the end, and no empty word is added.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parseFloat(std::string_view s, float& out) {
    s = trim(s);
    if (s.empty()) return false;
    // `from_chars` does not accept a leading plus sign, so it is removed first.
    if (s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text has to be consumed, which rejects `12abc`, and the finite check rejects `inf`
    // and `nan`, which `from_chars` would accept.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

std::string quoted(std::string_view v) {
    return "'" + std::string(v) + "'";
}

/// A number with an optional "px" unit.
float parsePx(std::string_view v, std::string_view prop, const TextOrigin& o) {
    std::string_view num = v;
    // The length test leaves a bare `px` intact, so it fails as a number and the message quotes it
    // whole.
    if (num.size() > 2 && num.substr(num.size() - 2) == "px") num.remove_suffix(2);
    float f = 0;
    if (!parseFloat(num, f))
        fail(o, "style '" + std::string(prop) + "': bad length " + quoted(v) + " (expected px)");
    return f;
}

// Accepts `auto`, a percentage or a pixel length. The percentage keeps its written number, so
// `50%` is stored as 50 and not 0.5.
Length parseLength(std::string_view v, std::string_view prop, const TextOrigin& o) {
    if (v == "auto") return Length::autoLength();
    if (!v.empty() && v.back() == '%') {
        float f = 0;
        if (!parseFloat(v.substr(0, v.size() - 1), f))
            fail(o, "style '" + std::string(prop) + "': bad length " + quoted(v));
        return Length::percent(f);
    }
    return Length::px(parsePx(v, prop, o));
}

// Matches exactly and with regard to case. Several keywords may map to one value, and on failure
// the table itself supplies the list of allowed words in the message.
template <class E>
E parseKeyword(std::string_view v, std::string_view prop, const TextOrigin& o,
               std::initializer_list<std::pair<const char*, E>> table) {
    for (auto& [k, e] : table)
        if (v == k) return e;
    std::string allowed;
    for (auto& [k, e] : table)
        allowed += (allowed.empty() ? "" : ", ") + std::string(k);
    fail(o,
         "style '" + std::string(prop) + "': bad value " + quoted(v) + " (expected one of: " + allowed + ")");
}

// `auto` is accepted for align-self, where layout takes it to mean the parent's align-items, and
// refused for align-items, which has nothing to defer to.
Align parseAlign(std::string_view v, std::string_view prop, const TextOrigin& o, bool allowAuto) {
    if (allowAuto && v == "auto") return Align::Auto;
    return parseKeyword<Align>(v, prop, o,
                               {{"flex-start", Align::Start},
                                {"start", Align::Start},
                                {"center", Align::Center},
                                {"flex-end", Align::End},
                                {"end", Align::End},
                                {"stretch", Align::Stretch}});
}

// Returns -1 for other characters; `parseColor` checks all digits for that before doing arithmetic
// with them.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Expands 1-4 values into top, right, bottom, left as CSS does.
template <class T, class F> void perSide(std::string_view v, Sides<std::optional<T>>& dst, F parseOne) {
    // Missing values are copied from the opposite side or from the top: `1 2 3` gives top 1, right
    // 2, bottom 3, left 2, and a single value fills all four. The property name and origin are not
    // known here, so a wrong count is thrown as `invalid_argument` and the caller adds the
    // context.
    auto words = splitWords(v);
    std::vector<T> vals;
    for (auto w : words)
        vals.push_back(parseOne(w));
    if (vals.empty() || vals.size() > 4) throw std::invalid_argument("expected 1 to 4 values");
    const std::size_t n = vals.size();
    const T top = vals[0];
    const T right = n > 1 ? vals[1] : top;
    const T bottom = n > 2 ? vals[2] : top;
    const T left = n > 3 ? vals[3] : right;
    dst.top() = top;
    dst.right() = right;
    dst.bottom() = bottom;
    dst.left() = left;
}

using Setter = std::function<void(std::string_view value, Style&, const TextOrigin&, std::string_view prop)>;

/// Properties whose `none` keyword means "no value here" (so the stylesheet or default shows).
const std::map<std::string_view, std::function<void(Style&)>>& clearers() {
    // Built once, on first use, and shared by later calls.
    static const std::map<std::string_view, std::function<void(Style&)>> table = [] {
        std::map<std::string_view, std::function<void(Style&)>> t;
        t["color"] = [](Style& s) { s.color.reset(); };
        t["font-size"] = [](Style& s) { s.fontSize.reset(); };
        t["background-color"] = [](Style& s) { s.backgroundColor.reset(); };
        t["width"] = [](Style& s) { s.width.reset(); };
        t["height"] = [](Style& s) { s.height.reset(); };
        t["flex-grow"] = [](Style& s) { s.flexGrow.reset(); };
        // The position in this list is also the index into `Sides::v`, so the order must match the
        // one used there.
        static const char* sideNames[4] = {"top", "right", "bottom", "left"};
        for (int i = 0; i < 4; ++i) {
            // The map keys are string views, so the names they point to must outlive the map;
            // static storage ensures that. Each string is assigned before a view of it becomes a
            // key and is not changed afterwards.
            static std::string names[4][5];
            names[i][0] = std::string("border-") + sideNames[i] + "-width";
            names[i][1] = std::string("border-") + sideNames[i] + "-color";
            names[i][2] = std::string("padding-") + sideNames[i];
            names[i][3] = std::string("margin-") + sideNames[i];
            names[i][4] = sideNames[i];
            t[names[i][0]] = [i](Style& s) { s.borderWidth.v[i].reset(); };
            t[names[i][1]] = [i](Style& s) { s.borderColor.v[i].reset(); };
            t[names[i][2]] = [i](Style& s) { s.padding.v[i].reset(); };
            t[names[i][3]] = [i](Style& s) { s.margin.v[i].reset(); };
            t[names[i][4]] = [i](Style& s) { s.offset.v[i].reset(); };
        }
        // The shorthands clear all four sides at once.
        t["border-width"] = [](Style& s) { s.borderWidth = {}; };
        t["border-color"] = [](Style& s) { s.borderColor = {}; };
        t["padding"] = [](Style& s) { s.padding = {}; };
        t["margin"] = [](Style& s) { s.margin = {}; };
        return t;
    }();
    return table;
}

// Maps each property name to the function that parses its value. Values arrive trimmed and
// non-empty, which the functions rely on when they look at the last character. A new property
// needs an entry here, and one in `clearers` too if `none` should remove its value.
const std::map<std::string_view, Setter>& setters() {
    static const std::map<std::string_view, Setter> table = [] {
        std::map<std::string_view, Setter> t;
        t["display"] = [](auto v, Style& s, auto& o, auto p) {
            s.display = parseKeyword<Display>(v, p, o, {{"flex", Display::Flex}, {"none", Display::None}});
        };
        t["visibility"] = [](auto v, Style& s, auto& o, auto p) {
            s.visibility = parseKeyword<Visibility>(
                v, p, o, {{"visible", Visibility::Visible}, {"hidden", Visibility::Hidden}});
        };
        t["color"] = [](auto v, Style& s, auto& o, auto) { s.color = parseColor(v, o); };
        t["font-size"] = [](auto v, Style& s, auto& o, auto p) { s.fontSize = parsePx(v, p, o); };
        t["text-align"] = [](auto v, Style& s, auto& o, auto p) {
            s.textAlign = parseKeyword<TextAlign>(
                v, p, o,
                {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
        };
        t["background-color"] = [](auto v, Style& s, auto& o, auto) { s.backgroundColor = parseColor(v, o); };
        t["background-image"] = [](auto v, Style& s, auto& o, auto p) {
            // Stores an empty string instead of clearing, so `none` is a real value that hides a
            // picture set by a lower layer. For this reason the property has no entry in
            // `clearers`.
            if (v == "none") {
                s.backgroundImage = std::string();
                return;
            }
            // Passing both tests means at least five characters, since `url(` alone ends in an
            // opening parenthesis. The subtraction of 5 below therefore cannot wrap around.
            if (v.substr(0, 4) != "url(" || v.back() != ')')
                fail(o, "style '" + std::string(p) + "': bad value " + quoted(v) +
                            " (expected url(\"path\") or none)");
            auto inner = trim(v.substr(4, v.size() - 5));
            // Quotes are optional and are removed when the same kind stands at both ends. The size
            // test keeps a single quote character from counting as both.
            if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') &&
                inner.back() == inner.front())
                inner = inner.substr(1, inner.size() - 2);
            s.backgroundImage = std::string(inner);
        };
        // `100% 100%` is matched as one keyword, so it has to be written with exactly one space.
        t["background-size"] = [](auto v, Style& s, auto& o, auto p) {
            s.backgroundSize = parseKeyword<BackgroundSize>(v, p, o,
                                                            {{"stretch", BackgroundSize::Stretch},
                                                             {"100% 100%", BackgroundSize::Stretch},
                                                             {"contain", BackgroundSize::Contain},
                                                             {"cover", BackgroundSize::Cover}});
        };
        t["width"] = [](auto v, Style& s, auto& o, auto p) { s.width = parseLength(v, p, o); };
        t["height"] = [](auto v, Style& s, auto& o, auto p) { s.height = parseLength(v, p, o); };
        t["flex-direction"] = [](auto v, Style& s, auto& o, auto p) {
            s.flexDirection = parseKeyword<FlexDirection>(
                v, p, o, {{"column", FlexDirection::Column}, {"row", FlexDirection::Row}});
        };
        t["flex-wrap"] = [](auto v, Style& s, auto& o, auto p) {
            s.flexWrap =
                parseKeyword<FlexWrap>(v, p, o, {{"nowrap", FlexWrap::NoWrap}, {"wrap", FlexWrap::Wrap}});
        };
        t["justify-content"] = [](auto v, Style& s, auto& o, auto p) {
            s.justifyContent = parseKeyword<Justify>(v, p, o,
                                                     {{"flex-start", Justify::Start},
                                                      {"start", Justify::Start},
                                                      {"center", Justify::Center},
                                                      {"flex-end", Justify::End},
                                                      {"end", Justify::End},
                                                      {"space-between", Justify::SpaceBetween},
                                                      {"space-around", Justify::SpaceAround}});
        };
        t["align-items"] = [](auto v, Style& s, auto& o, auto p) {
            s.alignItems = parseAlign(v, p, o, false);
        };
        t["align-self"] = [](auto v, Style& s, auto& o, auto p) { s.alignSelf = parseAlign(v, p, o, true); };
        // Negative factors are refused; layout divides free space by the sum of the factors.
        t["flex-grow"] = [](auto v, Style& s, auto& o, auto p) {
            float f = 0;
            if (!parseFloat(v, f) || f < 0)
                fail(o,
                     "style '" + std::string(p) + "': bad value " + quoted(v) + " (expected a number >= 0)");
            s.flexGrow = f;
        };
        t["position"] = [](auto v, Style& s, auto& o, auto p) {
            s.position = parseKeyword<Position>(
                v, p, o, {{"relative", Position::Relative}, {"absolute", Position::Absolute}});
        };
        t["picking-mode"] = [](auto v, Style& s, auto& o, auto p) {
            s.pickingMode = parseKeyword<PickingMode>(
                v, p, o, {{"position", PickingMode::Position}, {"ignore", PickingMode::Ignore}});
        };
        static const char* sideNames[4] = {"top", "right", "bottom", "left"};
        // Static for the same reason as in `clearers`: the map's keys are views into these
        // strings.
        static std::string names[4][5];
        for (int i = 0; i < 4; ++i) {
            names[i][0] = std::string("border-") + sideNames[i] + "-width";
            names[i][1] = std::string("border-") + sideNames[i] + "-color";
            names[i][2] = std::string("padding-") + sideNames[i];
            names[i][3] = std::string("margin-") + sideNames[i];
            names[i][4] = sideNames[i];
            // `i` is captured by value, because the function runs long after the loop has ended.
            t[names[i][0]] = [i](auto v, Style& s, auto& o, auto p) {
                s.borderWidth.v[i] = parsePx(v, p, o);
            };
            t[names[i][1]] = [i](auto v, Style& s, auto& o, auto) { s.borderColor.v[i] = parseColor(v, o); };
            t[names[i][2]] = [i](auto v, Style& s, auto& o, auto p) { s.padding.v[i] = parsePx(v, p, o); };
            t[names[i][3]] = [i](auto v, Style& s, auto& o, auto p) { s.margin.v[i] = parsePx(v, p, o); };
            t[names[i][4]] = [i](auto v, Style& s, auto& o, auto p) { s.offset.v[i] = parseLength(v, p, o); };
        }
        // Builds the setter for a four-side shorthand. Both branches are compiled for each call,
        // so `member` must point to float sides even when `colour` is true and the border colours
        // are written instead.
        auto sides = [](auto member, bool colour) {
            return [member, colour](std::string_view v, Style& s, const TextOrigin& o, std::string_view p) {
                try {
                    if (colour)
                        perSide<Color>(v, s.borderColor,
                                       [&](std::string_view w) { return parseColor(w, o); });
                    else
                        perSide<float>(v, s.*member, [&](std::string_view w) { return parsePx(w, p, o); });
                } catch (const std::invalid_argument& e) {
                    fail(o, "style '" + std::string(p) + "': bad value " + quoted(v) + " (" + e.what() + ")");
                }
            };
        };
        t["border-width"] = sides(&Style::borderWidth, false);
        // The member pointer just satisfies the float branch; `colour` selects the border colours.
        t["border-color"] = sides(&Style::borderWidth, true);
        t["padding"] = sides(&Style::padding, false);
        t["margin"] = sides(&Style::margin, false);
        return t;
    }();
    return table;
}

struct NamedColor {
    const char* name;
    Color c;
};
// Names are compared exactly, in lower case. Channels run from 0 to 1.
constexpr NamedColor kNamedColors[] = {
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"red", {1, 0, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"green", {0, 128.0f / 255, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"orange", {1, 165.0f / 255, 0, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"transparent", {0, 0, 0, 0}},
};

} // namespace

// Tries names first, then hex digits, then the function forms. Channels come back as fractions,
// and numbers given to the function forms are not clamped, so `color(2, 0, 0)` keeps a red of 2.
Color parseColor(std::string_view v, const TextOrigin& o) {
    v = trim(v);
    // Declared to return a `Color`, although `fail` throws, so that callers can write `return
    // bad(...)`.
    auto bad = [&](const std::string& why) -> Color { fail(o, "bad colour " + quoted(v) + ": " + why); };
    for (auto& n : kNamedColors)
        if (v == n.name) return n.c;
    if (!v.empty() && v.front() == '#') {
        auto hex = v.substr(1);
        // The digits are checked before the length, so `#12g` is reported as a bad digit.
        for (char c : hex)
            if (hexDigit(c) < 0) return bad("not a hex digit");
        // Two digits make one channel: `80` is 8 * 16 + 0 = 128, divided by 255 to about 0.502.
        auto byteAt = [&](std::size_t i) { return (hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])) / 255.0f; };
        // Multiplying by 17 repeats the digit: `f` gives 15 * 17 = 255, the same as `ff`.
        auto nibbleAt = [&](std::size_t i) { return hexDigit(hex[i]) * 17 / 255.0f; };
        if (hex.size() == 3) return {nibbleAt(0), nibbleAt(1), nibbleAt(2), 1};
        if (hex.size() == 6) return {byteAt(0), byteAt(2), byteAt(4), 1};
        if (hex.size() == 8) return {byteAt(0), byteAt(2), byteAt(4), byteAt(6)};
        return bad("expected 3, 6 or 8 hex digits");
    }
    const auto open = v.find('(');
    // The first test also covers an empty value, so `back()` is not reached on one.
    if (open == std::string_view::npos || v.back() != ')') return bad("unknown colour");
    const auto fn = trim(v.substr(0, open));
    std::vector<float> args;
    auto inner = v.substr(open + 1, v.size() - open - 2);
    std::size_t start = 0;
    // `<=` gives a trailing comma one more, empty part, so `rgb(1, 2, )` fails as a bad number.
    // Empty parentheses fail the same way.
    while (start <= inner.size()) {
        auto comma = inner.find(',', start);
        auto part =
            inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        float f = 0;
        if (!parseFloat(part, f)) return bad("bad number " + quoted(trim(part)));
        args.push_back(f);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // `rgb` and `rgba` take colour channels from 0 to 255, but alpha is already a fraction:
    // `rgba(255, 0, 0, 0.5)` becomes 1, 0, 0, 0.5. `color` takes fractions throughout, with alpha
    // 1 when left out.
    if (fn == "rgb" && args.size() == 3) return {args[0] / 255, args[1] / 255, args[2] / 255, 1};
    if (fn == "rgba" && args.size() == 4) return {args[0] / 255, args[1] / 255, args[2] / 255, args[3]};
    if (fn == "color" && (args.size() == 3 || args.size() == 4))
        return {args[0], args[1], args[2], args.size() == 4 ? args[3] : 1.0f};
    return bad("expected rgb(r, g, b), rgba(r, g, b, a) or color(r, g, b[, a])");
}

// Sets or clears one property of `target` and leaves the others as they are. An unknown name is
// reported before a missing value.
void applyDeclaration(std::string_view prop, std::string_view value, Style& target, const TextOrigin& o) {
    prop = trim(prop);
    value = trim(value);
    const auto& table = setters();
    auto it = table.find(prop);
    if (it == table.end()) fail(o, "unknown style property " + quoted(prop));
    if (value.empty()) fail(o, "style '" + std::string(prop) + "': missing value");
    // Clearing is tried first, but just for properties listed in `clearers`. For the rest the word
    // goes on to the setter, which is how `display: none` reaches its keyword table.
    if (value == "none" || value == "initial") {
        auto& clear = clearers();
        if (auto c = clear.find(prop); c != clear.end()) {
            c->second(target);
            return;
        }
    }
    it->second(value, target, o, prop);
}

// Applies declarations in order, so a later one overrides an earlier one for the same property. If
// one fails, those before it have already been written to `target`.
void applyDeclarations(std::string_view text, Style& target, const TextOrigin& origin) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find(';', pos);
        // The last declaration needs no semicolon.
        if (end == std::string_view::npos) end = text.size();
        auto decl = text.substr(pos, end - pos);
        const auto first = text.find_first_not_of(" \t\r\n", pos);
        const TextOrigin here{origin.file, origin.line + linesIn(text.substr(0, std::min(first, end)))};
        // Empty declarations, as left by a double or trailing semicolon, are skipped.
        if (!trim(decl).empty()) {
            // Splits at the first colon, so a value may contain further colons.
            auto colon = decl.find(':');
            if (colon == std::string_view::npos)
                fail(here, "expected 'property: value' in " + quoted(trim(decl)));
            applyDeclaration(decl.substr(0, colon), decl.substr(colon + 1), target, here);
        }
        pos = end + 1;
    }
}

namespace {
// Reads one simple selector from left to right: `label.big:disabled` sets the kind to `label`,
// adds the class `big` and sets `disabledOnly`. Combinators are not supported, so a space between
// two parts ends in an error.
Selector parseSelector(std::string_view s, const TextOrigin& o) {
    s = trim(s);
    Selector sel;
    if (s.empty()) fail(o, "empty selector");
    // Returned with no kind, name, class or state set. The star is accepted just on its own;
    // `*.big` fails below.
    if (s == "*") return sel;
    std::size_t i = 0;
    // Reads a name at `i` and moves `i` past it. An empty name is an error, which catches a lone
    // `.` or `#`.
    auto ident = [&]() {
        std::size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '-'))
            ++j;
        auto id = s.substr(i, j - i);
        if (id.empty()) fail(o, "bad selector " + quoted(s));
        i = j;
        return std::string(id);
    };
    // A kind can stand only at the start, since it has no leading mark to set it apart.
    if (std::isalpha(static_cast<unsigned char>(s[0]))) sel.kind = ident();
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '.')
            sel.classes.push_back(ident());
        else if (c == '#')
            sel.name = ident();
        else if (c == ':') {
            auto pseudo = ident();
            if (pseudo != "disabled")
                fail(o, "unsupported pseudo-class " + quoted(pseudo) + " in selector " + quoted(s));
            sel.disabledOnly = true;
        } else
            fail(o, "unsupported selector " + quoted(s) +
                        " (simple selectors only: kind, #name, .class, :disabled)");
    }
    // Checking the kind turns a misspelt one into an error instead of a rule that silently matches
    // nothing. A new element kind has to be added here before stylesheets can name it.
    static const char* kinds[] = {"element", "label", "button", "slider"};
    if (!sel.kind.empty() && std::find(std::begin(kinds), std::end(kinds), sel.kind) == std::end(kinds))
        fail(o, "unknown element kind " + quoted(sel.kind) + " in selector " + quoted(s));
    return sel;
}
} // namespace

// Appends to `rules`, so several sheets can be collected in one vector. When an error is thrown,
// the rules added before it remain there.
void parseStyleSheet(std::string_view text, const TextOrigin& origin, std::vector<StyleRule>& rules) {
    // Comments are blanked out (newlines kept) so line numbers stay right.
    std::string clean(text);
    for (std::size_t p = clean.find("/*"); p != std::string::npos; p = clean.find("/*", p)) {
        auto e = clean.find("*/", p + 2);
        if (e == std::string::npos)
            fail({origin.file, origin.line + linesIn(std::string_view(clean).substr(0, p))},
                 "unterminated comment");
        for (std::size_t k = p; k < e + 2; ++k)
            if (clean[k] != '\n') clean[k] = ' ';
        p = e + 2;
    }
    std::string_view t = clean;
    std::size_t pos = 0;
    while (true) {
        auto open = t.find('{', pos);
        // Stays at `npos`, larger than a found position, when there is no closing brace, so the
        // comparison below needs no extra check.
        auto closeStray = t.find('}', pos);
        // No further block: whitespace may follow, while other text is a selector without a body.
        if (open == std::string_view::npos) {
            if (!trim(t.substr(pos)).empty())
                fail({origin.file,
                      origin.line + linesIn(t.substr(0, pos + t.substr(pos).find_first_not_of(" \t\r\n")))},
                     "expected '{' after selector " + quoted(trim(t.substr(pos))));
            break;
        }
        if (closeStray < open)
            fail({origin.file, origin.line + linesIn(t.substr(0, closeStray))}, "unexpected '}'");
        auto close = t.find('}', open);
        // Errors in the selectors name the line of the opening brace. It is also the starting line
        // for the body, which begins right after that brace, so the declarations' line numbers add
        // up.
        const TextOrigin selAt{origin.file, origin.line + linesIn(t.substr(0, open))};
        if (close == std::string_view::npos) fail(selAt, "missing '}'");
        // Blocks do not nest, so another opening brace before the closing one means this block was
        // left open.
        if (auto nested = t.find('{', open + 1); nested < close) fail(selAt, "missing '}'");
        // The body is parsed once and copied into a rule for each selector in the list.
        Style style;
        applyDeclarations(t.substr(open + 1, close - open - 1), style, selAt);
        auto selectors = t.substr(pos, open - pos);
        std::size_t s = 0;
        // `<=` makes a trailing comma yield an empty selector, which `parseSelector` refuses.
        while (s <= selectors.size()) {
            auto comma = selectors.find(',', s);
            auto one =
                selectors.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s);
            // The last value is the rule's index in `rules`, read before the rule is added. It
            // keeps rising across sheets collected in the same vector and so records source order:
            // `label, button` in an empty vector gives 0 and 1.
            rules.push_back({parseSelector(one, selAt), style, static_cast<int>(rules.size())});
            if (comma == std::string_view::npos) break;
            s = comma + 1;
        }
        pos = close + 1;
    }
}

} // namespace engine
