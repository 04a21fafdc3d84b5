/*
 * Checks that an RGBA8 buffer covers the given size before stb_image_write encodes it, so stb
 * never reads past its end.
 */
#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

namespace engine {

bool writePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) return false;
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

} // namespace engine
