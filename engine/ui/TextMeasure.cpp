/*
 * Measures text with an SDL2_ttf font, or with fixed ratios of the font size when no font could be
 * opened. The constructor picks a font path and tests it once; the result decides which way later
 * measurements go. Sizes are rounded to whole pixels, which key both the open fonts and the cached
 * widths. Wrapping builds on the width measurement, so it works the same way in either mode.
 */
#include "engine/ui/TextMeasure.h"

#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {
constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
// Fallback metrics, close to DejaVu Sans's average advance and line spacing.
constexpr float kFallbackAdvance = 0.6f; // of the font size, per character
constexpr float kFallbackLine = 1.17f;   // of the font size

int pixelSize(float fontSize) {
    const int px = static_cast<int>(std::lround(fontSize));
    return px < 1 ? 1 : px;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is the bytes C3 A9 and
// counts as one.
std::size_t codepoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

TextMeasure& TextMeasure::instance() {
    static TextMeasure m;
    return m;
}

TextMeasure::TextMeasure() {
    // A non-empty variable takes precedence over the candidates, and its path is tested only by
    // the trial open below.
    if (const char* env = std::getenv("PARKRIDER_UI_FONT"); env && *env) fontPath_ = env;
    for (const char* c : kFontCandidates) {
        if (!fontPath_.empty()) break;
        if (std::filesystem::exists(c)) fontPath_ = c;
    }
    // Initialises SDL_ttf only if nobody has done so yet; an existing initialisation is simply
    // used.
    if (!fontPath_.empty() && TTF_WasInit() == 0 && TTF_Init() == 0)
        ttfReady_ = true;
    else if (TTF_WasInit() > 0)
        ttfReady_ = true;
    fontFound_ = ttfReady_ && !fontPath_.empty() && font(16.0f) != nullptr;
}

TextMeasure::~TextMeasure() {
    for (auto& [size, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

// A failed open is cached as null too, so a bad size is not retried on each call; the destructor
// therefore checks for null.
_TTF_Font* TextMeasure::font(float fontSize) {
    if (!ttfReady_ || fontPath_.empty()) return nullptr;
    const int px = pixelSize(fontSize);
    auto it = fonts_.find(px);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), px);
    fonts_[px] = f;
    return f;
}

float TextMeasure::width(std::string_view text, float fontSize) {
    constexpr std::size_t kMaxCached = 8192;
    if (text.empty()) return 0.0f;
    // Keyed by the rounded size, so 15.6 and 16.4 share the entry for 16.
    std::string key = std::to_string(pixelSize(fontSize));
    key += '\x1f';
    key += text;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    // Estimate, kept if there is no font or measuring fails: 10 characters at 16 px give 10 * 0.6
    // * 16 = 96.
    float w =
        static_cast<float>(codepoints(text)) * kFallbackAdvance * static_cast<float>(pixelSize(fontSize));
    if (TTF_Font* f = fontFound_ ? font(fontSize) : nullptr) {
        int iw = 0, ih = 0;
        // The view need not end in a null byte, which the C call requires.
        const std::string s(text);
        if (TTF_SizeUTF8(f, s.c_str(), &iw, &ih) == 0) w = static_cast<float>(iw);
    }
    if (widths_.size() >= kMaxCached) widths_.clear(); // per-frame texts (timers) would grow it forever
    widths_.emplace(std::move(key), w);
    return w;
}

float TextMeasure::lineHeight(float fontSize) {
    if (TTF_Font* f = fontFound_ ? font(fontSize) : nullptr) return static_cast<float>(TTF_FontLineSkip(f));
    return std::ceil(kFallbackLine * static_cast<float>(pixelSize(fontSize)));
}

std::vector<std::string> TextMeasure::wrap(std::string_view text, float fontSize, float maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto nl = text.find('\n', start);
        const auto para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::string line;
        std::size_t i = 0;
        // "<=" gives an empty paragraph one pass, and the push after the loop keeps it as a blank
        // line; empty text thus yields one empty line.
        while (i <= para.size()) {
            auto sp = para.find(' ', i);
            if (sp == std::string_view::npos) sp = para.size();
            const std::string word(para.substr(i, sp - i));
            const std::string candidate = line.empty() ? word : line + " " + word;
            // The test for an empty line lets an overlong word stand alone instead of pushing a
            // blank line before it.
            if (!line.empty() && width(candidate, fontSize) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = sp + 1;
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace engine
