/*
 * Collects log lines and timed debug lines in process-wide lists that grow until cleared or, for
 * debug lines, aged out.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine::Log {

namespace {
// A function-local static exists from its first use, so logging works even during static
// initialisation.
std::vector<std::string>& store() {
    static std::vector<std::string> lines;
    return lines;
}
std::vector<DebugLine>& lineStore() {
    static std::vector<DebugLine> lines;
    return lines;
}
bool g_echo = true;
} // namespace

void line(const std::string& text) {
    store().push_back(text);
    if (g_echo) std::fprintf(stdout, "%s\n", text.c_str());
}

// Ignores the echo switch: warnings still reach stderr when it is off.
void warning(const std::string& text) {
    store().push_back("warning: " + text);
    std::fprintf(stderr, "warning: %s\n", text.c_str());
}

const std::vector<std::string>& lines() {
    return store();
}
void clear() {
    store().clear();
    lineStore().clear();
}
void setEcho(bool on) {
    g_echo = on;
}

void drawLine(Vec3 from, Vec3 to, Color color, float duration) {
    lineStore().push_back({from, to, color, duration});
}
// dir is the whole offset, so its length sets the line's length.
void drawRay(Vec3 from, Vec3 dir, Color color, float duration) {
    drawLine(from, from + dir, color, duration);
}
std::vector<DebugLine>& debugLines() {
    return lineStore();
}

void ageDebugLines(float dt) {
    auto& v = lineStore();
    for (auto& l : v)
        l.remaining -= dt;
    // A line of duration 0 goes at the first ageing with a positive dt.
    v.erase(std::remove_if(v.begin(), v.end(), [](const DebugLine& l) { return l.remaining < 0.0f; }),
            v.end());
}

} // namespace engine::Log
