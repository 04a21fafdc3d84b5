/*
 * Keeps one process-wide registry of callbacks and lets the runner call them without knowing who
 * installed them. Report sections, hooks and platforms accumulate in registration order, while the
 * click handler and click listener are single slots that a later call replaces. Nothing here
 * locks, so registration and use must not overlap between threads.
 */
#include "engine/app/RunHooks.h"

#include <map>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/app/Platform.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"

namespace engine {

namespace {
struct Registry {
    std::vector<std::pair<std::string, RunHooks::ReportSection>> sections;
    RunHooks::ClickHandler click;
    RunHooks::ClickListener clickListener;
    std::vector<RunHooks::Hook> start, end;
    std::vector<std::pair<std::string, PlatformFactory>> platforms;
};
// A function-local static is built on first use, so static initialisers in other source files can
// register before this file's own globals would be ready.
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void registerPlatform(const std::string& name, PlatformFactory factory) {
    registry().platforms.emplace_back(name, std::move(factory));
}

// The first registered platform wins, and platformName reads the same entry so the two agree. With
// none registered the result is null.
std::unique_ptr<Platform> createPlatform() {
    auto& p = registry().platforms;
    return p.empty() ? nullptr : p.front().second();
}

std::string platformName() {
    auto& p = registry().platforms;
    return p.empty() ? "" : p.front().first;
}

namespace RunHooks {

void addReportSection(const std::string& key, ReportSection build) {
    registry().sections.emplace_back(key, std::move(build));
}

nlohmann::json buildReport(Engine& engine) {
    nlohmann::json r;
    r["scene"] = engine.activeSceneName();
    r["scenesLoaded"] = engine.scenesLoaded();
    r["frames"] = engine.time().frameCount();
    r["timeScale"] = engine.time().timeScale();
    r["prefs"] = engine.prefs().toJson();
    r["log"] = Log::lines();
    // Sections come after the fixed keys, so one registered as "log" would replace the log lines,
    // and the later of two equal keys wins.
    for (auto& [key, build] : registry().sections) {
        nlohmann::json block = build(engine);
        if (!block.is_null()) r[key] = std::move(block);
    }
    return r;
}

void setClickHandler(ClickHandler handler) {
    registry().click = std::move(handler);
}

bool click(Engine& engine, const std::string& elementName) {
    auto& h = registry().click;
    // A scripted click that lands is recorded like a real one, so --record repeats it.
    const bool clicked = h && h(engine, elementName);
    if (clicked) noteClick(elementName);
    return clicked;
}

void addStartHook(Hook hook) {
    registry().start.push_back(std::move(hook));
}
void addEndHook(Hook hook) {
    registry().end.push_back(std::move(hook));
}
// Hooks run in the order added. A hook must not add another to the list being walked, as growing
// the vector invalidates the loop.
void runStartHooks(Engine& engine, const RunOptions& options) {
    for (auto& h : registry().start)
        h(engine, options);
}
void runEndHooks(Engine& engine, const RunOptions& options) {
    for (auto& h : registry().end)
        h(engine, options);
}

void setClickListener(ClickListener listener) {
    registry().clickListener = std::move(listener);
}
void noteClick(const std::string& elementName) {
    if (registry().clickListener) registry().clickListener(elementName);
}

} // namespace RunHooks
} // namespace engine
