/*
 * Stores the rider's two flags as scene fields; a kill only clears one, so repeating it changes
 * nothing.
 */
#include "game/GAME/Scripts/Rider.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Rider);

void Rider::describe(engine::Schema& s) {
    s.field("isAlive", isAlive);
    s.field("isVulnerable", isVulnerable);
}

void Rider::Kill() {
    isAlive = false;
}

} // namespace game
