#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Schema;

/// Names of the combine modes as data writes them.
inline std::span<const char* const> enumMemberNames(CombineMode) {
    static constexpr const char* kNames[] = {"Average", "Minimum", "Multiply", "Maximum"};
    return kNames;
}

/// Surface properties of a collider. Shared as an asset ("asset:physics/Wheels.physmat.json").
struct PhysicsMaterial {
    float friction = 0.6f;                              ///< Friction coefficient while sliding.
    float bounciness = 0.0f;                            ///< Restitution, 0 (no bounce) to 1.
    CombineMode frictionCombine = CombineMode::Average; ///< How two frictions combine.
    CombineMode bounceCombine = CombineMode::Average;   ///< How two bouncinesses combine.

    void describe(Schema& s);
    /// Reads a material file: { "friction": 0.4, "bounciness": 0, "frictionCombine": "Maximum", ... }.
    /// Throws DataError naming the file and the key for bad content.
    static std::shared_ptr<PhysicsMaterial> load(const std::filesystem::path& file);
};

} // namespace engine
