// --screenshot and --debug-draw for the runner: a headless run that asks for a picture draws
// through an offscreen OpenGL context; the last frame is written as PNG when the run ends.
#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/app/RunOptions.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/scene/DataError.h"

namespace engine {
namespace {

void startHook(Engine& engine, const RunOptions& o) {
    auto& render = engine.system<RenderSystem>();
    render.debugDraw = o.debugDraw;
    render.width = engine.config().width;
    render.height = engine.config().height;
    if (o.screenshot.empty()) return;
    render.captureFrames = true;
    // A window run draws through the window's own context, installed at its first event poll.
    if (o.headless && !render.backend().drawsAnything()) {
        GlWindowSettings s;
        s.width = render.width;
        s.height = render.height;
        s.visible = false;
        try {
            render.setBackend(std::make_unique<GlBackend>(s));
        } catch (const std::exception& e) {
            throw DataError(o.screenshot.string(), "--screenshot",
                            std::string("no OpenGL context: ") + e.what());
        }
    }
}

void endHook(Engine& engine, const RunOptions& o) {
    if (o.screenshot.empty()) return;
    auto& render = engine.system<RenderSystem>();
    if (render.capturedPixels().empty())
        throw DataError(o.screenshot.string(), "--screenshot", "no frame was drawn");
    if (!writePng(o.screenshot, render.capturedPixels(), render.capturedWidth(), render.capturedHeight()))
        throw DataError(o.screenshot.string(), "--screenshot", "cannot write the file");
}

const bool s_hooks = (RunHooks::addStartHook(startHook), RunHooks::addEndHook(endHook), true);

} // namespace
} // namespace engine
