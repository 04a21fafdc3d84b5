#include "engine/anim/AnimationSystem.h"

#include "engine/anim/AnimationController.h"
#include "engine/anim/RigConstraints.h"
#include "engine/app/Engine.h"

namespace engine {

void AnimationSystem::animate(float scaledDt) {
    // Scene order, so runs repeat exactly. An event may disable or destroy a later controller.
    for (AnimationController* c : engine().findComponents<AnimationController>())
        if (!c->isDestroyed() && c->isActiveAndEnabled()) c->update(scaledDt);
    for (RigConstraints* r : engine().findComponents<RigConstraints>())
        if (!r->isDestroyed() && r->isActiveAndEnabled()) r->apply();
}

} // namespace engine
