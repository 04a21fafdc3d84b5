#pragma once
// The window back end: a window with a GL context, the event pump (keyboard, gamepad, mouse as
// touch into the input system) and presenting frames. The runner uses the first registered one
// when it is not headless; a build without one runs headless.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
struct RunOptions;

class Platform {
  public:
    virtual ~Platform() = default;
    /// Opens the window of width x height px (before the engine exists, so that its systems find a
    /// GL context); false with `error` set when no window can be had (no display).
    virtual bool open(const RunOptions& options, int width, int height, std::string& error) = 0;
    /// Reads pending window and device events and feeds them to the engine's input system.
    virtual void pollEvents(Engine& engine) = 0;
    /// Whether the user closed the window.
    virtual bool shouldQuit() const = 0;
    /// Shows the frame the renderer just drew.
    virtual void present(Engine& engine) = 0;
    /// Monotonic clock (s).
    virtual double now() const = 0;
    /// Before the engine goes away: release the window.
    virtual void close(Engine&) {}
};

using PlatformFactory = std::function<std::unique_ptr<Platform>()>;

/// Registers a window back end (from a static initialiser).
void registerPlatform(const std::string& name, PlatformFactory factory);
/// A new instance of the first registered back end, or null when none is built in.
std::unique_ptr<Platform> createPlatform();
/// Name of the first registered back end, or empty.
std::string platformName();

} // namespace engine

/// Registers a window back end type: `ENGINE_REGISTER_PLATFORM(SdlPlatform);`
#define ENGINE_REGISTER_PLATFORM(Type)                                                                       \
    static const bool s_platform_##Type =                                                                    \
        (::engine::registerPlatform(#Type, [] { return std::make_unique<Type>(); }), true)
