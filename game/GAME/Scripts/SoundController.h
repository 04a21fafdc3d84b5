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

    // The plays are virtual so a recording stand-in can replace the audio in tests.
    /// A tyre hit at a touch-down.
    virtual void PlayTireHit();
    /// The squeak of a switch landing.
    virtual void PlaySqk();
    /// The crash sound.
    virtual void Playkll();
};

} // namespace game
