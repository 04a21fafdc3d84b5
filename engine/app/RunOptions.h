#pragma once
// The runner's command line, as the window back end, the renderer and other run hooks see it.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// A screen rectangle in pixels (origin bottom left).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct RunOptions {
    std::string scene;     ///< --scene: a scene name or a .scene.json path; empty: project's first scene
    bool headless = false; ///< --headless: no window, no sound device, fixed frame time
    double fps = 60.0;     ///< --fps: frames per second of the fixed headless frame time
    std::optional<double> seconds;               ///< --seconds: unscaled run length (s)
    std::filesystem::path script;                ///< --script: input events to play
    std::filesystem::path record;                ///< --record: where to write the played input events
    std::filesystem::path report;                ///< --report: where to write the report at exit
    std::filesystem::path prefs;                 ///< --prefs: the preferences file
    std::filesystem::path screenshot;            ///< --screenshot: PNG of the last frame
    std::optional<int> width, height;            ///< --width/--height: screen size (px)
    std::optional<ScreenRect> safeArea;          ///< --safe-area X,Y,W,H (px)
    std::optional<int> quality;                  ///< --quality: quality level index
    bool debugDraw = false;                      ///< --debug-draw: draw debug lines
    std::optional<std::filesystem::path> assets; ///< --assets: the assets folder
    bool quiet = false; ///< --quiet: log lines are kept for the report but not printed
};

} // namespace engine
