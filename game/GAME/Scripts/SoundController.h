#pragma once
#include "engine/scene/Component.h"

namespace game {

/// The bike's one-shot sounds.
class SoundController : public engine::Component {
    ENGINE_COMPONENT(SoundController)
  public:
    void describe(engine::Schema& s) override;

    /// Riding speed (km/h), written every frame by the controller.
    float speed = 0.0f;

    /// A tyre hit at a touch-down.
    void PlayTireHit();
    /// The squeak of a switch landing.
    void PlaySqk();
    /// The crash sound.
    void Playkll();
};

} // namespace game
