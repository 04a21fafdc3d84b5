#pragma once
// A PNG read back for checks on what the game drew.
#include <stb/stb_image.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px; ///< RGBA8, rows top to bottom.
    const unsigned char* at(int x, int y) const { return &px[(std::size_t(y) * w + x) * 4]; }
    /// Mean of red + green + blue over the square within `r` px of (x, y).
    float brightness(int x, int y, int r) const {
        float sum = 0.0f;
        int n = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i, ++n)
                sum += float(at(i, j)[0] + at(i, j)[1] + at(i, j)[2]);
        return sum / float(n);
    }
    /// Whether any pixel within `r` px of (x, y) passes `test`.
    template <class F> bool anyNear(int x, int y, int r, F test) const {
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i)
                if (i >= 0 && j >= 0 && i < w && j < h && test(at(i, j))) return true;
        return false;
    }
};

/// The picture in `file`, or an empty one when it cannot be read.
inline Picture loadPicture(const std::filesystem::path& file) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 4);
    if (data) {
        p.px.assign(data, data + std::size_t(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

} // namespace testing_support
