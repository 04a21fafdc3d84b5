#pragma once
// OpenGL 3.3 core back end with its SDL2 window. Without a display (no DISPLAY or
// WAYLAND_DISPLAY) it falls back to SDL's offscreen driver (EGL pbuffer), so screenshots work
// headless too.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/render/RenderBackend.h"

struct SDL_Window;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// Window settings.
struct GlWindowSettings {
    std::string title = "ParkRider";
    int width = 1280;    ///< Pixels.
    int height = 720;    ///< Pixels.
    bool visible = true; ///< False: hidden window or offscreen surface (screenshots, tests).
    bool vsync = true;
    bool preferGles = false; ///< Ask for OpenGL ES 3.0 first (checks the shaders on the mobile dialect).
};

class GlBackend : public RenderBackend {
  public:
    /// Opens the window and context; throws std::runtime_error when no GL 3.3 context can be had.
    explicit GlBackend(const GlWindowSettings& settings);
    ~GlBackend() override;

    void setQuality(const QualityLevel& q) override;
    void drawFrame(int width, int height, const RenderView& view, const std::vector<DrawItem>& items,
                   const std::vector<DebugLine>& lines, const Overlay& overlay) override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    bool drawsAnything() const override { return true; }

    /// Shows the frame drawn last.
    void present() override;
    SDL_Window* window() const { return window_; }
    /// Drawable size in pixels.
    void drawableSize(int& w, int& h) const;
    /// Video driver in use ("x11", "wayland", "offscreen").
    std::string videoDriver() const;

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        uint64_t version = ~0ull;
        int indexCount = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        uint64_t version = ~0ull;
    };
    struct TextTexture {
        unsigned id = 0;
        int w = 0, h = 0;
        int64_t lastUsed = 0;
    };

    unsigned compile(const char* vs, const char* fs);
    GpuMesh& upload(const Mesh& mesh);
    unsigned texture(const Texture& t);
    TextTexture* textTexture(const std::string& text, int px, bool bold);
    void ensureTargets(int w, int h);
    void drawShadowPass(const std::vector<DrawItem>& items, const Mat4& lightViewProj);
    void drawItems(const std::vector<DrawItem>& items, const RenderView& view, const Mat4& viewProj,
                   const Mat4& lightViewProj);
    void drawSky(const RenderView& view, const Mat4& viewProj);
    void drawLines(const std::vector<DebugLine>& lines, const Mat4& viewProj);
    void drawOverlay(const Overlay& overlay, int w, int h);
    void releaseTargets();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool es_ = false;
    QualityLevel quality_;
    unsigned litProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0, lineProgram_ = 0, overlayProgram_ = 0;
    unsigned emptyVao_ = 0, lineVao_ = 0, lineVbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = 0;
    int lastW_ = 0, lastH_ = 0;
    int64_t frame_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::map<std::tuple<std::string, int, bool>, TextTexture> texts_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

} // namespace engine
