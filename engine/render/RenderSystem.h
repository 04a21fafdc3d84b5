#pragma once
// Collects what the scene shows each frame (mesh renderers, the light, the main camera, debug
// lines, the 2D overlay of canvases and UI documents) and hands it to the back end.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/System.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class UISystem;

class RenderSystem : public System {
  public:
    explicit RenderSystem(Engine& e);
    ~RenderSystem() override;
    int order() const override { return 1000; } // after cameras and UI layout
    void render() override;

    /// Replaces the back end (the default draws nothing).
    void setBackend(std::unique_ptr<RenderBackend> b);
    RenderBackend& backend() { return *backend_; }

    /// Draws debug lines and rays (--debug-draw).
    bool debugDraw = false;
    /// Keeps a copy of every drawn frame's pixels (for --screenshot).
    bool captureFrames = false;
    /// The last captured frame (RGBA8, rows top to bottom).
    const std::vector<uint8_t>& capturedPixels() const { return captured_; }
    int capturedWidth() const { return capturedW_; }
    int capturedHeight() const { return capturedH_; }

    /// Screen size used for drawing (pixels).
    int width = 1280;
    int height = 720;
    /// Frames drawn so far.
    int64_t framesDrawn() const { return framesDrawn_; }

    /// Builds this frame's draw list (also used by tests and benchmarks).
    void collect(RenderView& view, std::vector<DrawItem>& items) const;

  private:
    void applyQuality();
    void addUi(const UISystem& ui, Overlay& overlay);

    std::unique_ptr<RenderBackend> backend_;
    int appliedQuality_ = -1;
    std::set<std::string> missingTextures_;
    std::vector<uint8_t> captured_;
    int capturedW_ = 0, capturedH_ = 0;
    int64_t framesDrawn_ = 0;
};

} // namespace engine
