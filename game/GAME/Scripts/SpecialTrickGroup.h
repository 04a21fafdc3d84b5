#pragma once
#include <cstdint>
#include <string>

namespace game {

/// A run of equal consecutive special tricks in one air trick session.
class SpecialTrickGroup {
  public:
    SpecialTrickGroup(std::string name_, int32_t count_) : name(std::move(name_)), count(count_) {}

    /// The special trick's name exactly as the animation event gave it.
    std::string name;
    /// How many times in a row the trick was added (at least 1).
    int32_t count;
};

} // namespace game
