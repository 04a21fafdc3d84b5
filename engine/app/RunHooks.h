#pragma once
// Extension points of the runner, filled by other modules from static initialisers so that the
// runner itself needs no edit when they grow: report sections, scripted clicks, start and end hooks.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;
struct RunOptions;

namespace RunHooks {

/// Builds one block of the report; a null result leaves the key out.
using ReportSection = std::function<nlohmann::json(Engine&)>;
/// Adds the report block `key` ("ui", "sounds", "rider", ...).
void addReportSection(const std::string& key, ReportSection build);
/// The whole report: scene, scenesLoaded, frames, timeScale, prefs, log, then every section.
nlohmann::json buildReport(Engine& engine);

/// Carries out a scripted click on the first displayed, visible UI element of that name; returns
/// false when there is none.
using ClickHandler = std::function<bool(Engine&, const std::string& elementName)>;
void setClickHandler(ClickHandler handler);
/// Clicks; false when no element of that name takes it (or no UI module handles clicks).
bool click(Engine& engine, const std::string& elementName);

/// Runs after the engine (and window) exist, before the first scene loads; and after the last
/// frame, before the report is written (screenshots).
using Hook = std::function<void(Engine&, const RunOptions&)>;
void addStartHook(Hook hook);
void addEndHook(Hook hook);
void runStartHooks(Engine& engine, const RunOptions& options);
void runEndHooks(Engine& engine, const RunOptions& options);

/// Recording of played input (--record): the UI reports real clicks here so replays repeat them.
using ClickListener = std::function<void(const std::string& elementName)>;
void setClickListener(ClickListener listener);
void noteClick(const std::string& elementName);

} // namespace RunHooks

/// Registers a report block from a static initialiser: `ENGINE_REPORT_SECTION(ui, fn);`
#define ENGINE_REPORT_SECTION(key, fn)                                                                       \
    static const bool s_reportSection_##key = (::engine::RunHooks::addReportSection(#key, fn), true)

} // namespace engine
