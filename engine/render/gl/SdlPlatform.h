#pragma once
// The desktop window back end: an SDL2 window with the OpenGL renderer, keyboard, game
// controllers, and the mouse (or a touch screen) as pointer for the UI and touch controls.
#include <memory>

#include "engine/app/Platform.h"

namespace engine {

class GlBackend;
struct PointerEvent;

class SdlPlatform : public Platform {
  public:
    SdlPlatform();
    ~SdlPlatform() override;
    bool open(const RunOptions& options, int width, int height, std::string& error) override;
    void pollEvents(Engine& engine) override;
    bool shouldQuit() const override { return quit_; }
    void present(Engine& engine) override;
    double now() const override;
    void close(Engine& engine) override;

  private:
    std::unique_ptr<GlBackend> pending_; // handed to the engine's renderer at the first poll
    bool installed_ = false;
    bool quit_ = false;
    int width_ = 1280, height_ = 720;
};

} // namespace engine
