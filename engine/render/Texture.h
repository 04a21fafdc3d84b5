#pragma once
// A picture loaded from PNG/JPEG (stb_image), kept as RGBA8 pixels; back ends upload it on use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
  public:
    std::string name;
    int width = 0;               ///< Pixels.
    int height = 0;              ///< Pixels.
    std::vector<uint8_t> pixels; ///< RGBA8, rows top to bottom.
    uint64_t version = 0;        ///< Bumped when the pixels change.

    /// Reads a picture file; throws DataError naming the file when it cannot be decoded.
    static std::shared_ptr<Texture> load(const std::filesystem::path& file);
    /// A solid-colour texture (tests, placeholders).
    static std::shared_ptr<Texture> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

} // namespace engine
