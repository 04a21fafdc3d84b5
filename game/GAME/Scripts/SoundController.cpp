/*
 * Stores the riding speed as a scene field and gives the sound plays empty bodies, which a
 * subclass can override.
 */
#include "game/GAME/Scripts/SoundController.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SoundController);

void SoundController::describe(engine::Schema& s) {
    s.field("speed", speed);
}

void SoundController::PlayTireHit() {}
void SoundController::PlaySqk() {}
void SoundController::Playkll() {}

} // namespace game
