#pragma once
#include "engine/math/Vec3.h"

namespace engine {

class Collider;
class SceneObject;

/// A contact that began in the last simulation step, as the receiving component sees it.
struct Collision {
    Collider* collider = nullptr;  ///< The other collider.
    SceneObject* object = nullptr; ///< The other collider's rigid-body object, else its own object.
    Vec3 point{};                  ///< A contact point (world, m).
    Vec3 normal{};                 ///< Contact normal pointing toward the receiver (world).
    Vec3 relativeVelocity{};       ///< Velocity of the other relative to the receiver (m/s).
};

} // namespace engine
