// The runner report's "rider" block: the riding state at the end of a run on a map scene.
#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/physics/RigidBody.h"
#include "game/GAME/Scripts/Controller.h"

namespace game {

namespace {

nlohmann::json vec3(engine::Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

// A scene with no controller reports JSON null instead of an object.
nlohmann::json riderBlock(engine::Engine& e) {
    const Controller* c = e.findComponent<Controller>();
    if (!c) return nullptr;
    nlohmann::json j;
    j["position"] = vec3(c->object().position());
    // A missing body reports zero velocity, the same as a body at rest.
    j["velocity"] = vec3(c->r ? c->r->velocity() : engine::Vec3::zero());
    j["isGrounded"] = c->isGrounded;
    j["isGrinding"] = c->isGrinding;
    j["shouldLandGrind"] = c->shouldLandGrind;
    const Rider* rider = c->rider.get();
    // A missing rider also reads as false, so false alone does not prove a crash.
    j["alive"] = rider ? rider->isAlive : false;
    const ControllerOutput* out = c->controllerOutput.get();
    j["points"] = out ? out->points : 0;
    j["sessionName"] = out ? out->airRotationSession.name : std::string();
    j["totalRotation"] = out ? out->airRotationSession.totalRotation : 0.0f;
    // The JSON value copies the text. That matters because an undeclared value's text sits in a
    // buffer that a later call can overwrite.
    j["trickCommand"] = memberName(c->trickCommand);
    return j;
}

} // namespace

ENGINE_REPORT_SECTION(rider, riderBlock);

} // namespace game
