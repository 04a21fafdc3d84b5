#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Quat.h"
#include "game/GAME/Scripts/SpecialTrickGroup.h"

namespace game {

/// What the rider does between two bankings: the rotation trick, its signed rotation and the
/// special tricks, scored on demand.
class AirTrickSession {
  public:
    explicit AirTrickSession(std::string name_);

    /// Combo texts banked so far in the scene, each recorded once.
    std::vector<std::string> combos;
    /// Points of the special tricks added since the last banking.
    int32_t specialTrickPoints = 0;
    /// Name of the last rotation trick ("LEFT SPIN", ...); never cleared by banking.
    std::string name;
    /// Special tricks since the last banking, equal consecutive tricks merged.
    std::vector<SpecialTrickGroup> specialTrickGroups;
    /// Rotation of the rotation trick since the last banking (signed degrees).
    float totalRotation = 0.0f;
    /// Body rotation from which the next rotation step is measured.
    engine::Quat initialRotation = engine::Quat::identity();

    /// Adds one special trick: 7 points when it repeats the last group's trick, else 3.
    void AddSpecialTrick(const std::string& trickName);
    /// The name followed by "-" and each group's name, groups sorted by name.
    std::string GetCombo() const;
    /// Half turns times the trick multiplier, plus special-trick points, plus 30 for a new combo.
    int32_t GetPoints() const;

    /// Whether a combo text was banked before in this scene.
    bool isBanked(const std::string& combo) const;
};

} // namespace game
