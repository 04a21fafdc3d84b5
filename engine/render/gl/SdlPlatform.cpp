/*
 * Runs the engine in an SDL window drawn by GlBackend. open() builds the back end at once, so a
 * missing context or display comes back as false with an error text, and keeps it in pending_
 * until the first pollEvents() hands it to the render system. Each poll drains the SDL queue into
 * the input, pointer, quit and resize sinks, then passes the resulting size to renderer and UI.
 */
#include "engine/render/gl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include "engine/app/Engine.h"
#include "engine/app/RunOptions.h"
#include "engine/app/SdlInput.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_PLATFORM(SdlPlatform);

namespace {
// Mouse and touch presses go to the UI: documents first, then the touch-controls canvas.
void toUi(Engine& engine, const PointerEvent& p) {
    auto& ui = engine.system<UISystem>();
    const Vec2 at{p.x, p.y};
    switch (p.kind) {
    case PointerEvent::Kind::Down:
        ui.pointerDown(at, p.id);
        break;
    case PointerEvent::Kind::Move:
        ui.pointerMove(at, p.id);
        break;
    case PointerEvent::Kind::Up:
        ui.pointerUp(at, p.id);
        break;
    }
}
// The comma expression installs the handler during static initialisation; the bool only gives it
// something to initialise.
const bool s_pointer = (setPointerHandler(toUi), true);
} // namespace

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() = default;

bool SdlPlatform::open(const RunOptions& options, int width, int height, std::string& error) {
    width_ = width;
    height_ = height;
    try {
        GlWindowSettings s;
        s.width = width;
        s.height = height;
        s.visible = true;
        pending_ = std::make_unique<GlBackend>(s);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (pending_->videoDriver() == "offscreen") {
        // No display: a window nobody sees is no game; let the runner go headless instead.
        error = "no display";
        pending_.reset();
        return false;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    (void)options;
    return true;
}

void SdlPlatform::pollEvents(Engine& engine) {
    auto& render = engine.system<RenderSystem>();
    // Runs once: after the move pending_ is null, and a second pass would replace the live back
    // end with nothing.
    if (!installed_) {
        installed_ = true;
        render.setBackend(std::move(pending_));
    }
    auto& input = engine.system<InputSystem>();
    SdlInputSinks sinks;
    sinks.control = [&](const std::string& path, float v) { input.setControl(path, v); };
    sinks.pointer = [&](const PointerEvent& p) { dispatchPointer(engine, p); };
    sinks.quit = [&] { quit_ = true; };
    sinks.resized = [&](int w, int h) {
        width_ = w;
        height_ = h;
    };
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleSdlEvent(e, sinks, width_, height_);
    // Copied after the queue is empty, so several resizes in one poll leave just the last size.
    render.width = width_;
    render.height = height_;
    engine.system<UISystem>().screen().setSize(width_, height_);
}

void SdlPlatform::present(Engine&) {
    // The render system presents right after drawing.
}

double SdlPlatform::now() const {
    // Both values become double before dividing, which keeps fractions: 1500 ticks at 1000 per
    // second give 1.5.
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlPlatform::close(Engine& engine) {
    // The render system may be absent here, and pending_ still owns the back end if no poll ever
    // ran.
    if (auto* r = engine.findSystem<RenderSystem>()) r->setBackend(nullptr);
    pending_.reset();
}

} // namespace engine
