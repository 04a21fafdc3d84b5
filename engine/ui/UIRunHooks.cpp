// The UI's part of the runner: the report's "ui" block and scripted clicks by element name.
#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

nlohmann::json uiReport(Engine& engine) {
    return engine.system<UISystem>().reportJson();
}

bool scriptedClick(Engine& engine, const std::string& name) {
    // A disabled element was found: the click happens and does nothing, as a tap on it would.
    return engine.system<UISystem>().tryClickByName(name) != UISystem::ClickResult::NotFound;
}

const bool s_clickHandler = (RunHooks::setClickHandler(scriptedClick), true);

} // namespace

ENGINE_REPORT_SECTION(ui, uiReport);

} // namespace engine
