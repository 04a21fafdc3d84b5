#pragma once
#include <cstdint>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/RenderTypes.h"

namespace engine {

/// Draws frames. The null back end draws nothing (headless runs and tests).
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    /// Applies a quality level at once.
    virtual void setQuality(const QualityLevel&) {}
    /// Draws one frame into the window (or offscreen surface) of `width` x `height` pixels.
    virtual void drawFrame(int /*width*/, int /*height*/, const RenderView&, const std::vector<DrawItem>&,
                           const std::vector<DebugLine>&, const Overlay&) {}
    /// The last frame's pixels, RGBA8, rows top to bottom; false when nothing was drawn.
    virtual bool readPixels(std::vector<uint8_t>& /*rgba*/, int& /*width*/, int& /*height*/) { return false; }
    virtual bool drawsAnything() const { return false; }
    /// Shows the frame drawn last (swaps the window's buffers).
    virtual void present() {}
};

} // namespace engine
