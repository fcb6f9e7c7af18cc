#pragma once
// What the parts of the environment share: the nest's layout as the fields see it, the text order of the
// places' names, rows of bits, and the small steps that several parts take in line. The parts: environment.cpp
// (the layout), registry.cpp (the emissions of each name and place), emissioncache.cpp (the strongest
// emission of each place, taken once a cycle), fields.cpp (the fields of the values felt) and perception.cpp
// (perception at a place, read from the fields or, where they cannot answer, by the plain perception of
// plainperception.h). Included by those files only.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "kernel/environment.h"
#include "kernel/place.h"
#include "kernel/simulation.h"

// The largest rounded intensity that the levels follow; beyond it a name is perceived by the plain pass.
constexpr int32_t maxLevels = 4096;
static_assert(maxLevels <= std::numeric_limits<int16_t>::max());
static_assert(cellCount <= std::numeric_limits<uint16_t>::max());
constexpr int32_t placeCount = maxNestSide * maxNestSide;

// The places of the largest nest in the text order of their names, and back.
struct TPlaceNameOrder {
    std::vector<int32_t> rankOfCell;
    std::vector<int32_t> cellOfRank;
};
const TPlaceNameOrder& placeNameOrder();

// A row of the nest as bits: bit x for the place in column x (0 and beyond the width stay clear).
using TRow = std::array<uint64_t, 2>;

// The nest as the levels see it: which places are open (not obstacles), and which open places are connected.
struct TEnvironment::TLayout {
    const TSimulation* simulation = nullptr;
    uint64_t version = 0;
    bool ready = false;  // the places and their neighbourhoods are built: the levels can be used
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TRow> open = std::vector<TRow>(cellStride);  // by row
    std::vector<int32_t> group = std::vector<int32_t>(cellCount, -1);  // by cell; -1 for no open place
    int32_t groups = 0;
    // Work space of the levels and of the searches.
    std::vector<TRow> covered = std::vector<TRow>(cellStride);
    std::vector<TRow> grown = std::vector<TRow>(cellStride);
    std::vector<std::pair<int32_t, int32_t>> seeds;  // rounded intensity, cell
    std::vector<uint8_t> openCell = std::vector<uint8_t>(cellCount, 0);  // by cell: 1 for an open place
    std::vector<int32_t> groupBest;
    std::vector<int32_t> groupBestCell;
    std::vector<int32_t> touchedGroups;
    std::vector<int32_t> levelCells;
    std::vector<int32_t> nextLevelCells;
    std::vector<int32_t> steps;  // of the search around a place, by position in its window
    std::vector<int32_t> queue;

    bool isOpen(int32_t x, int32_t y) const { return ((open[static_cast<std::size_t>(y)][static_cast<std::size_t>(x >> 6)] >> (x & 63)) & 1U) != 0; }
};

inline bool TEnvironment::layoutCurrent() const {
    const TLayout& l = *layout;
    const TSimulation* current = simulation.get();
    bool ready = current != nullptr && current->placesReady;
    return l.simulation == current && l.ready == ready && (!ready || l.version == current->layoutVersion);
}

inline void TEnvironment::ensureLayout() {
    if (!layoutCurrent()) [[unlikely]] rebuildLayout();
}

inline void TEnvironment::prepare() {
    if (strongestCycle != cycleCount) [[unlikely]] refresh();
    ensureLayout();
}

inline int32_t TEnvironment::cellOfCoordinates(int32_t x, int32_t y) {
    if (x < 0 || x > maxNestSide + 1 || y < 0 || y > maxNestSide + 1) return -1;
    return cellOf(x, y);
}

inline void TEnvironment::listChanged(TNameEmissions& emissions, int32_t cell) {
    if (emissions.isChanged[static_cast<std::size_t>(cell)] != 0) return;
    emissions.isChanged[static_cast<std::size_t>(cell)] = 1;
    if (emissions.changed.empty()) changedNames.push_back(emissions.id);
    emissions.changed.push_back(cell);
}

inline bool TEnvironment::closedToLevels(int32_t cell) const {
    // An open place of the layout is a place of the nest that is not an obstacle; anything else is perceived
    // by the plain pass.
    return cell < 0 || !layout->ready || layout->openCell[static_cast<std::size_t>(cell)] == 0;
}

// Where the bit of a cell lies in rows of bits.
struct TBitPlace {
    TBitPlace(int32_t x, int32_t y)
        : row(static_cast<std::size_t>(y)), word(static_cast<std::size_t>(x) >> 6), shift(static_cast<uint32_t>(x) & 63) {}
    explicit TBitPlace(int32_t cell)
        : TBitPlace(static_cast<int32_t>(static_cast<uint32_t>(cell) % cellStride), static_cast<int32_t>(static_cast<uint32_t>(cell) / cellStride)) {}
    // The bit of an open place: the coordinates at hand.
    explicit TBitPlace(const TPlace& place) : TBitPlace(place.x, place.y) {}
    std::size_t row;
    std::size_t word;
    uint32_t shift;
};

// The value of the field at an open cell.
[[gnu::always_inline]] inline int32_t fieldValue(const TEnvironment::TNameEmissions& emissions, int32_t cell, const TBitPlace& bits) {
    if (emissions.feltNowhere) return 0;
    if (emissions.ranked) return emissions.ranks[static_cast<std::size_t>(cell)].felt;
    const std::array<uint64_t, 2>* row = emissions.digitRows.data() + bits.row;
    int32_t value = 0;
    for (int32_t digit = 0; digit < emissions.digits; ++digit, row += cellStride) {
        value |= static_cast<int32_t>(((*row)[bits.word] >> bits.shift) & 1U) << digit;
    }
    return value;
}

[[gnu::always_inline]] inline int32_t TEnvironment::elsewhereValue(const TNameEmissions& emissions, int32_t cell, int32_t* elsewhereCell) const {
    if (!emissions.otherGroups) return 0;
    int32_t group = layout->group[static_cast<std::size_t>(cell)];
    if (!emissions.severalGroups && group == emissions.bestGroup) return 0;
    bool inBest = group == emissions.bestGroup;
    *elsewhereCell = inBest ? emissions.bestElsewhereCell : emissions.bestInGroupCell;
    return inBest ? emissions.bestElsewhere : emissions.bestInGroup;
}

// Whether the value `felt` at the cell is the strongest rounded value of the name and the place's own emission
// gives it: the place's own copy is then perceived.
[[gnu::always_inline]] inline bool ownEmissionGivesStrongest(const TEnvironment::TNameEmissions& emissions, int32_t cell, int32_t felt) {
    const auto at = static_cast<std::size_t>(cell);
    return felt == emissions.strongestRounded && emissions.sourceSlot[at] >= 0 && emissions.rounded[at] == felt;
}

// The value felt at an open cell through the levels: the field's value or the other groups', whichever is
// larger.
[[gnu::always_inline]] inline int32_t TEnvironment::feltThroughLevels(const TNameEmissions& emissions, int32_t cell, TBitPlace bits) const {
    int32_t elsewhereCell = -1;
    return std::max(fieldValue(emissions, cell, bits), elsewhereValue(emissions, cell, &elsewhereCell));
}
