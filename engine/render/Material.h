#pragma once
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Schema.h"

namespace engine {

/// Surface look of a renderer: base colour, optional texture, simple specular.
class Material {
  public:
    std::string name;
    Color baseColor{1, 1, 1, 1};      ///< Multiplies the texture.
    std::shared_ptr<Texture> texture; ///< Optional.
    float specular = 0.2f;            ///< Specular strength 0..1.
    float shininess = 24.0f;          ///< Specular exponent.
    bool unlit = false;               ///< Ignores light and fog (sky props, markers).

    /// Reads a material file: {"baseColor":[r,g,b,a], "texture":"textures/x.png", "specular":0.2, ...}.
    static std::shared_ptr<Material> load(const std::filesystem::path& file,
                                          const std::filesystem::path& assetsDir);
};

} // namespace engine
