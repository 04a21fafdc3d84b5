/*
 * Makes RGBA8 textures, either decoded from a picture file or filled with one colour, and returns
 * each as a new shared object.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include "engine/scene/DataError.h"

namespace engine {

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand the picture to four channels, whatever channel count it reports
    // in n.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data)
        throw DataError(file.string(), "pixels",
                        std::string("cannot decode picture: ") + stbi_failure_reason());
    auto t = std::make_shared<Texture>();
    t->name = file.filename().string();
    t->width = w;
    t->height = h;
    // The pixels are copied out first, because stb owns data until stbi_image_free.
    t->pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto t = std::make_shared<Texture>();
    t->name = "solid";
    t->width = w;
    t->height = h;
    t->pixels.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = r;
        t->pixels[i + 1] = g;
        t->pixels[i + 2] = b;
        t->pixels[i + 3] = a;
    }
    return t;
}

} // namespace engine
