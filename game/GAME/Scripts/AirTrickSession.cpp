/*
 * Scores one run of air tricks. Each special trick adds to a point total and to a list of groups;
 * the combo text comes from that list and the rotation trick's name, and the score joins rotation,
 * special tricks and a bonus for a text not yet in `combos`. Scoring changes no state, and no
 * method here adds to `combos` or resets the fields, so a caller that banks must take the points
 * before recording the combo, or the bonus is lost.
 */
#include "game/GAME/Scripts/AirTrickSession.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include "engine/math/Scalar.h"

namespace game {

namespace {

constexpr int32_t kNewTrickPoints = 3;
constexpr int32_t kRepeatedTrickPoints = 7;
constexpr int32_t kNewComboPoints = 30;
constexpr float kHalfTurn = 180.0f;
constexpr int32_t kSpinMultiplier = 1;
constexpr int32_t kFlipMultiplier = 4;
constexpr int32_t kDoublingHalfTurns = 2;

// Group names are ordered by ICU's root collation: one fixed, culture-aware order that gives the same
// combo text on every machine, whatever its locale. (The alternative, the process locale, would make
// a combo's text and so its novelty depend on the device.)
const icu::Collator* rootCollator() {
    // Built on the first call and then kept. A failed creation is stored as null and not retried,
    // so later comparisons stay in byte order.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) c.reset();
        return c;
    }();
    return collator.get();
}

bool collatesBefore(const std::string& a, const std::string& b) {
    if (const icu::Collator* c = rootCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = c->compareUTF8(icu::StringPiece(a), icu::StringPiece(b), status);
        if (U_SUCCESS(status)) return r == UCOL_LESS;
    }
    return a < b;
}

} // namespace

AirTrickSession::AirTrickSession(std::string name_) : name(std::move(name_)) {}

void AirTrickSession::AddSpecialTrick(const std::string& trickName) {
    // Only the last group is compared, so a trick that returns after another one opens a new
    // group: A, A, B, A scores 3 + 7 + 3 + 3 = 16 in three groups.
    if (!specialTrickGroups.empty() && specialTrickGroups.back().name == trickName) {
        specialTrickPoints += kRepeatedTrickPoints;
        specialTrickGroups.back().count += 1;
        return;
    }
    specialTrickPoints += kNewTrickPoints;
    specialTrickGroups.emplace_back(trickName, 1);
}

std::string AirTrickSession::GetCombo() const {
    std::string combo = name;
    if (specialTrickGroups.empty()) return combo;
    // Pointers are sorted instead of the groups, because `AddSpecialTrick` relies on the list
    // staying in the order performed.
    std::vector<const SpecialTrickGroup*> sorted;
    sorted.reserve(specialTrickGroups.size());
    for (const SpecialTrickGroup& g : specialTrickGroups)
        sorted.push_back(&g);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SpecialTrickGroup* a, const SpecialTrickGroup* b) {
                         return collatesBefore(a->name, b->name);
                     });
    for (const SpecialTrickGroup* g : sorted) {
        combo += "-";
        combo += g->name;
    }
    return combo;
}

int32_t AirTrickSession::GetPoints() const {
    const float q = totalRotation / kHalfTurn;
    const int32_t n = std::abs(engine::roundHalfEvenToInt(q));
    int32_t m = (name == "FRONT FLIP" || name == "BACK FLIP") ? kFlipMultiplier : kSpinMultiplier;
    // 540 degrees is 3 half turns: 3 * 2 = 6 points for a spin, 3 * 8 = 24 for a flip. 360 degrees
    // is 2 and not doubled.
    if (n > kDoublingHalfTurns) m *= 2;
    int32_t p = specialTrickPoints + n * m;
    const std::string c = GetCombo();
    if (!c.empty() && !isBanked(c)) p += kNewComboPoints;
    return p;
}

bool AirTrickSession::isBanked(const std::string& combo) const {
    return std::find(combos.begin(), combos.end(), combo) != combos.end();
}

} // namespace game
