#pragma once
#include <cstdint>
#include <span>

namespace game {

/// The second trick asked for by the four second-trick buttons.
enum class SecondTrickCommand : int32_t {
    None = 0,      ///< No second-trick button held.
    TailWheep = 1, ///< "SecondTrick2".
    BarSpin = 2,   ///< "SecondTrick1".
    NoHander = 3,  ///< "SecondTrick3".
    TableTop = 4,  ///< "SecondTrick4".
};

/// Member names in value order (scene data and debug text).
std::span<const char* const> enumMemberNames(SecondTrickCommand);
/// The member name of a value ("TailWheep"), or its decimal text when it has none.
const char* memberName(SecondTrickCommand c);

} // namespace game
