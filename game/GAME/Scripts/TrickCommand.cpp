/*
 * Turns the two trick enumerations into text through one name table each, indexed directly by the
 * enumerator's value. The order of a table's entries therefore has to match the declared values.
 */
#include "game/GAME/Scripts/TrickCommand.h"
#include "game/GAME/Scripts/SecondTrickCommand.h"

#include <array>
#include <string>

namespace game {

namespace {
constexpr std::array<const char*, 8> kTrickNames = {"None", "Left",  "Right",  "Front",
                                                    "Back", "Bunny", "Locked", "SwitchOnLand"};
constexpr std::array<const char*, 5> kSecondTrickNames = {"None", "TailWheep", "BarSpin", "NoHander",
                                                          "TableTop"};

// Values outside the declared members print as their number, as an enumeration's text does.
template <std::size_t N> const char* nameOrNumber(const std::array<const char*, N>& names, int32_t v) {
    // For the second tricks 4 gives "TableTop", while 5 and -1 fall through to "5" and "-1".
    if (v >= 0 && static_cast<std::size_t>(v) < N) return names[static_cast<std::size_t>(v)];
    // Outlives the call so the returned pointer stays valid, but the next undeclared value on the
    // same thread and table size overwrites it.
    thread_local std::string text;
    text = std::to_string(v);
    return text.c_str();
}
} // namespace

std::span<const char* const> enumMemberNames(TrickCommand) {
    return kTrickNames;
}
std::span<const char* const> enumMemberNames(SecondTrickCommand) {
    return kSecondTrickNames;
}

const char* memberName(TrickCommand c) {
    return nameOrNumber(kTrickNames, static_cast<int32_t>(c));
}
const char* memberName(SecondTrickCommand c) {
    return nameOrNumber(kSecondTrickNames, static_cast<int32_t>(c));
}

} // namespace game
