#pragma once
#include <cstdint>
#include <span>

namespace game {

/// The main air trick latched for one airborne phase.
enum class TrickCommand : int32_t {
    None = 0,         ///< No main air trick latched.
    Left = 1,         ///< Left spin.
    Right = 2,        ///< Right spin.
    Front = 3,        ///< Front flip.
    Back = 4,         ///< Back flip.
    Bunny = 5,        ///< Declared; nothing produces it.
    Locked = 6,       ///< Ended by releasing or changing the stick; no further trick until touch-down.
    SwitchOnLand = 7, ///< Declared; nothing produces it.
};

/// Member names in value order (scene data and debug text).
std::span<const char* const> enumMemberNames(TrickCommand);
/// The member name of a value ("Left"), or its decimal text when it has none.
const char* memberName(TrickCommand c);

} // namespace game
