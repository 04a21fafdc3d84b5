#pragma once
// Text measurement with the UI font (DejaVu Sans through SDL2_ttf). Without the font file the
// measurer falls back to a fixed advance per character, so layout still works (less exactly).
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _TTF_Font;

namespace engine {

class TextMeasure {
  public:
    /// The process-wide measurer (opened on first use; main thread only).
    static TextMeasure& instance();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    /// Whether the real font is in use (false: the fixed-advance fallback).
    bool hasFont() const { return fontFound_; }
    /// Path of the font file (for the renderer's glyphs); empty when none was found.
    const std::string& fontPath() const { return fontPath_; }
    /// Advance width of a single line of UTF-8 text (px) at `fontSize` px.
    float width(std::string_view text, float fontSize);
    /// Distance between baselines of two lines (px).
    float lineHeight(float fontSize);
    /// Breaks `text` into lines no wider than `maxWidth` (px) at spaces and newlines; a word wider
    /// than the limit stays whole on its own line.
    std::vector<std::string> wrap(std::string_view text, float fontSize, float maxWidth);
    /// The open font for a size (px), or null without a font (renderer use).
    _TTF_Font* font(float fontSize);

  private:
    TextMeasure();
    std::string fontPath_;
    bool fontFound_ = false;
    bool ttfReady_ = false;
    std::map<int, _TTF_Font*> fonts_;
    // Layout measures the same texts many times per frame; glyph runs are costly.
    std::unordered_map<std::string, float> widths_; // key: size in px, '\x1f', text
};

} // namespace engine
