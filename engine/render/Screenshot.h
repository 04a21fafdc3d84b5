#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

/// Writes RGBA8 pixels (rows top to bottom) as a PNG file; false when the file cannot be written.
bool writePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height);

} // namespace engine
