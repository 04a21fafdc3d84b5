#pragma once
// Development output: debug log lines (stdout, and kept for the runner's report) and debug lines
// in the 3D view (kept with their colour and duration for the renderer; nothing drawn headless).
#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/scene/Schema.h"

namespace engine {

struct DebugLine {
    Vec3 from, to;
    Color color;
    float remaining = 0.0f; ///< Seconds left on screen (0: one frame).
};

namespace Log {
/// Writes one debug log line.
void line(const std::string& text);
/// Warning: a log line prefixed "warning: ", also to stderr.
void warning(const std::string& text);
/// Every line logged since start (or the last clear).
const std::vector<std::string>& lines();
void clear();
/// Whether lines are echoed to stdout (the runner turns it off with --quiet).
void setEcho(bool on);

void drawLine(Vec3 from, Vec3 to, Color color, float duration = 0.0f);
void drawRay(Vec3 from, Vec3 dir, Color color, float duration = 0.0f);
std::vector<DebugLine>& debugLines();
/// Ages the debug lines by dt seconds and drops the expired ones.
void ageDebugLines(float dt);
} // namespace Log

/// Text of a boolean as debug lines print it: "True" / "False".
inline const char* boolText(bool b) {
    return b ? "True" : "False";
}

} // namespace engine
