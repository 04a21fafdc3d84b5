#pragma once
// What a back end needs to draw one frame: the view, the lit scene items, and the 2D overlay.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/ProjectSettings.h"
#include "engine/math/Mat4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Schema.h"

namespace engine {

/// Camera, light and atmosphere of a frame.
struct RenderView {
    Vec3 cameraPosition{0, 2, -6};
    Quat cameraRotation{};
    float fieldOfView = 60.0f;                                   ///< Vertical, degrees.
    float nearClip = 0.1f;                                       ///< m.
    float farClip = 500.0f;                                      ///< m.
    Vec3 lightDirection = Vec3{-0.4f, -1.0f, 0.3f}.normalized(); ///< Direction the light travels.
    Color lightColor{1.0f, 0.96f, 0.9f, 1};
    float lightIntensity = 1.0f;
    Color ambient{0.38f, 0.42f, 0.5f, 1};
    Color skyTop{0.28f, 0.5f, 0.85f, 1};
    Color skyHorizon{0.78f, 0.86f, 0.95f, 1};
    float fogStart = 60.0f; ///< m.
    float fogEnd = 260.0f;  ///< m.
};

/// One mesh to draw with its world matrix.
struct DrawItem {
    const Mesh* mesh = nullptr;
    Mat4 model;
    const Material* material = nullptr; ///< Null: plain white.
    Color tint{1, 1, 1, 1};             ///< Multiplies the material colour.
    bool castShadows = true;
    /// Rigid skinning: world matrix per bone (the mesh's boneIndices pick one); empty when not skinned.
    std::vector<Mat4> bones;
};

/// A coloured, optionally textured screen rectangle (pixels, origin top left).
struct OverlayQuad {
    float x = 0, y = 0, w = 0, h = 0;
    Color color{1, 1, 1, 1};
    const Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    /// Clip rectangle (pixels); w <= 0 means none.
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

/// A line of text at a screen position (pixels, top left of the line box).
struct OverlayText {
    float x = 0, y = 0;
    std::string text;
    float fontSize = 16.0f; ///< Pixels.
    Color color{1, 1, 1, 1};
    bool bold = false;
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

/// Overlay drawn over the 3D view in order: the touch-controls canvas, then UI documents.
struct Overlay {
    struct Item {
        bool isText = false;
        OverlayQuad quad;
        OverlayText text;
    };
    std::vector<Item> items;
    void quad(const OverlayQuad& q) { items.push_back({false, q, {}}); }
    void text(const OverlayText& t) { items.push_back({true, {}, t}); }
    void clear() { items.clear(); }
};

} // namespace engine
