// The fields: for each name, the value felt at every open place, built level after level from the cache.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/environmentparts.h"
#include "kernel/plainperception.h"

namespace {

// The row with each bit spread to the columns on either side.
TRow widened(const TRow& row) {
    TRow result;
    result[0] = row[0] | (row[0] << 1) | (row[0] >> 1) | (row[1] << 63);
    result[1] = row[1] | (row[1] << 1) | (row[1] >> 1) | (row[0] >> 63);
    return result;
}

}  // namespace

void TEnvironment::buildField(TNameEmissions& emissions) {
    TLayout& l = *layout;
    const std::vector<int32_t>& rank = placeNameOrder().rankOfCell;
    auto before = [&rank](int32_t a, int32_t b) { return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)]; };
    emissions.fieldStale = false;
    emissions.plain = !l.ready;
    emissions.feltNowhere = true;
    emissions.strongestRounded = 0;
    emissions.bestGroup = -1;
    emissions.bestInGroup = 0;
    emissions.bestInGroupCell = -1;
    emissions.bestElsewhere = 0;
    emissions.bestElsewhereCell = -1;
    emissions.severalGroups = false;
    emissions.otherGroups = true;
    if (emissions.plain) return;

    l.seeds.clear();
    l.touchedGroups.clear();
    l.seeds.reserve(emissions.sources.size());
    bool uniform = true;  // every seed is emitted at firstRounded
    int32_t firstRounded = 0;
    const bool oneGroup = l.groups == 1;
    // The intensity of the source before, which the levels follow, rounded: many sources emit the same.
    float followed = std::numeric_limits<float>::quiet_NaN();
    int32_t followedRounded = 0;
    // The lists are read through locals: the stores below could otherwise change them.
    const std::size_t sourceCount = emissions.sources.size();
    const int32_t* sources = emissions.sources.data();
    const TStrongestEntry* strongest = emissions.strongest.data();
    const int32_t* groupOfCell = l.group.data();
    int32_t* roundedOfCell = emissions.rounded.data();
    for (std::size_t slot = 0; slot < sourceCount; ++slot) {
        int32_t cell = sources[slot];
        const TStrongestEntry& entry = strongest[slot];
        int32_t group = groupOfCell[static_cast<std::size_t>(cell)];
        // A place that is not open is an obstacle.
        if (group < 0) {
            emissions.plain = true;
            break;
        }
        if (!(entry.intensity == followed)) {
            double intensity = entry.intensity;
            // Halves round to even, so their felt value does not fall by one a step; the levels cannot follow them.
            if (!std::isfinite(intensity) || intensity - std::floor(intensity) == 0.5 || entry.rounded() > maxLevels) {
                emissions.plain = true;
                break;
            }
            followed = entry.intensity;
            followedRounded = static_cast<int32_t>(entry.rounded());
        }
        int32_t rounded = followedRounded;
        roundedOfCell[static_cast<std::size_t>(cell)] = rounded;
        if (rounded <= 0) continue;
        if (l.seeds.empty()) {
            firstRounded = rounded;
        } else if (rounded != firstRounded) {
            uniform = false;
        }
        l.seeds.emplace_back(rounded, cell);
        if (oneGroup) continue;
        int32_t& best = l.groupBest[static_cast<std::size_t>(group)];
        int32_t& bestCell = l.groupBestCell[static_cast<std::size_t>(group)];
        if (best == 0) l.touchedGroups.push_back(group);
        if (rounded > best || (rounded == best && before(cell, bestCell))) {
            best = rounded;
            bestCell = cell;
        }
    }
    // In a nest of one group of places, every place that perceives is in the group of the emissions.
    if (oneGroup && !l.seeds.empty()) emissions.bestGroup = 0;
    // Emissions of other groups are felt at full strength (no steps lead there): the best group and the best
    // of the others, by value and then by place name.
    for (int32_t group : l.touchedGroups) {
        int32_t best = l.groupBest[static_cast<std::size_t>(group)];
        int32_t cell = l.groupBestCell[static_cast<std::size_t>(group)];
        if (best > emissions.bestInGroup || (best == emissions.bestInGroup && before(cell, emissions.bestInGroupCell))) {
            emissions.bestElsewhere = emissions.bestInGroup;
            emissions.bestElsewhereCell = emissions.bestInGroupCell;
            emissions.bestInGroup = best;
            emissions.bestInGroupCell = cell;
            emissions.bestGroup = group;
        } else if (best > emissions.bestElsewhere || (best == emissions.bestElsewhere && before(cell, emissions.bestElsewhereCell))) {
            emissions.bestElsewhere = best;
            emissions.bestElsewhereCell = cell;
        }
        l.groupBest[static_cast<std::size_t>(group)] = 0;
    }
    emissions.severalGroups = l.touchedGroups.size() > 1;
    // In a nest of one group, with emissions, no place feels anything from another group.
    emissions.otherGroups = !(oneGroup && emissions.bestGroup == 0);
    if (emissions.plain || l.seeds.empty()) return;
    if (!uniform) std::stable_sort(l.seeds.begin(), l.seeds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    emissions.strongestRounded = l.seeds.front().first;
    // A name whose emissions changed in the cache before this one too is taken by the levels alone, which
    // cost least; the others also note the copy perceived at each place.
    emissions.ranked = emissions.lastChange - emissions.previousChange > 1;
    if (emissions.ranked) {
        rankedLevels(emissions);
    } else {
        levels(emissions);
    }
    emissions.feltNowhere = false;
}

void TEnvironment::levels(TNameEmissions& emissions) {
    // Level k holds the places that feel at least k: the places one step from level k + 1, and the places
    // emitting k. Each place takes the value of the first level that holds it, whose binary digits are
    // written into the rows of digits.
    TLayout& l = *layout;
    const int32_t height = l.height;
    const int32_t top = emissions.strongestRounded;
    emissions.digits = std::bit_width(static_cast<uint32_t>(top));
    emissions.digitRows.assign(static_cast<std::size_t>(emissions.digits) * cellStride, TRow{});
    // Each row of `grown` is the row of `covered` once a level is done.
    std::fill(l.covered.begin(), l.covered.end(), TRow{});
    std::fill(l.grown.begin(), l.grown.end(), TRow{});
    int32_t low = height + 1;  // the rows holding places of the level
    int32_t high = 0;
    std::size_t nextSeed = 0;
    for (int32_t k = top; k >= 1; --k) {
        // The rows that may change: those next to the rows of the level before, and those of the places
        // emitting k.
        int32_t from = low <= high ? std::max(1, low - 1) : height + 1;
        int32_t to = low <= high ? std::min(height, high + 1) : 0;
        if (from <= to) {
            TRow wideAbove = widened(l.covered[static_cast<std::size_t>(from - 1)]);
            TRow wideHere = widened(l.covered[static_cast<std::size_t>(from)]);
            for (int32_t y = from; y <= to; ++y) {
                TRow wideBelow = widened(l.covered[static_cast<std::size_t>(y + 1)]);
                const TRow& open = l.open[static_cast<std::size_t>(y)];
                l.grown[static_cast<std::size_t>(y)] = {open[0] & (wideAbove[0] | wideHere[0] | wideBelow[0]),
                                                        open[1] & (wideAbove[1] | wideHere[1] | wideBelow[1])};
                wideAbove = wideHere;
                wideHere = wideBelow;
            }
        }
        // A row of `grown` outside those is the row of `covered`, empty there. (The seeds and the rows are read
        // through locals: the stores into the rows could otherwise change them.)
        const std::size_t seedCount = l.seeds.size();
        const std::pair<int32_t, int32_t>* seeds = l.seeds.data();
        TRow* grown = l.grown.data();
        for (; nextSeed < seedCount && seeds[nextSeed].first == k; ++nextSeed) {
            const auto cell = static_cast<uint32_t>(seeds[nextSeed].second);
            const uint32_t y = cell / cellStride;
            const uint32_t x = cell - y * cellStride;
            grown[y][x >> 6] |= uint64_t{1} << (x & 63);
            from = std::min(from, static_cast<int32_t>(y));
            to = std::max(to, static_cast<int32_t>(y));
        }
        bool grew = false;
        for (int32_t y = from; y <= to; ++y) {
            TRow& before = l.covered[static_cast<std::size_t>(y)];
            const TRow& after = l.grown[static_cast<std::size_t>(y)];
            TRow fresh = {after[0] & ~before[0], after[1] & ~before[1]};
            before = after;
            if ((fresh[0] | fresh[1]) == 0) continue;
            grew = true;
            low = std::min(low, y);
            high = std::max(high, y);
            for (auto digits = static_cast<uint32_t>(k); digits != 0; digits &= digits - 1) {
                TRow& row = emissions.digitRows[static_cast<std::size_t>(std::countr_zero(digits)) * cellStride + static_cast<std::size_t>(y)];
                row[0] |= fresh[0];
                row[1] |= fresh[1];
            }
        }
        // Nothing grew and nothing more is emitted below: the lower levels are this one.
        if (!grew && nextSeed == l.seeds.size()) break;
    }
}

void TEnvironment::rankedLevels(TNameEmissions& emissions) {
    // The same levels, place by place, each place noting the copy it perceives: of the places that give it
    // its value, the first in place-name order. That place gives the same value, less one, to the places one
    // step further that it reaches first, so the choice is handed on from level to level.
    TLayout& l = *layout;
    const std::vector<int32_t>& rank = placeNameOrder().rankOfCell;
    std::vector<TNameEmissions::TRankedCell>& ranks = emissions.ranks;
    // Only the rows the last of these fields reached hold values.
    if (emissions.feltLow <= emissions.feltHigh) {
        std::fill(ranks.begin() + cellOf(0, emissions.feltLow), ranks.begin() + cellOf(0, emissions.feltHigh + 1), TNameEmissions::TRankedCell{});
    }
    std::vector<int32_t>& level = l.levelCells;
    std::vector<int32_t>& below = l.nextLevelCells;
    level.clear();
    int32_t low = cellCount;  // the first and last cells reached
    int32_t high = -1;
    std::size_t nextSeed = 0;
    int32_t offsets[8];
    for (int k = 0; k < 8; ++k) offsets[k] = directions[k].dx + directions[k].dy * cellStride;
    // The place-name rank of the source at a position of `sources`.
    auto rankOfSlot = [&](uint16_t slot) { return rank[static_cast<std::size_t>(emissions.sources[slot])]; };
    for (int32_t k = emissions.strongestRounded; k >= 1; --k) {
        for (; nextSeed < l.seeds.size() && l.seeds[nextSeed].first == k; ++nextSeed) {
            int32_t cell = l.seeds[nextSeed].second;
            auto at = static_cast<std::size_t>(cell);
            auto slot = static_cast<uint16_t>(emissions.sourceSlot[at]);
            if (ranks[at].felt == 0) {
                ranks[at] = {static_cast<int16_t>(k), slot};
                level.push_back(cell);
                low = std::min(low, cell);
                high = std::max(high, cell);
            } else if (ranks[at].felt == k && rank[at] < rankOfSlot(ranks[at].slot)) {
                ranks[at].slot = slot;
            }
        }
        if (k == 1) break;
        below.clear();
        for (int32_t cell : level) {
            uint16_t source = ranks[static_cast<std::size_t>(cell)].slot;
            int32_t sourceRank = rankOfSlot(source);
            for (int32_t offset : offsets) {
                auto around = static_cast<std::size_t>(cell + offset);
                if (l.openCell[around] == 0) continue;
                if (ranks[around].felt == 0) {
                    ranks[around] = {static_cast<int16_t>(k - 1), source};
                    below.push_back(cell + offset);
                    low = std::min(low, cell + offset);
                    high = std::max(high, cell + offset);
                } else if (ranks[around].felt == k - 1 && sourceRank < rankOfSlot(ranks[around].slot)) {
                    ranks[around].slot = source;
                }
            }
        }
        std::swap(level, below);
        if (level.empty() && nextSeed == l.seeds.size()) break;
    }
    emissions.feltLow = low / cellStride;
    emissions.feltHigh = high / cellStride;
    emissions.rankedVersion = ++rankedFieldsMade;
}

double TEnvironment::plainFeltAt(TPlace& place, TNameEmissions& emissions, int32_t* winner) {
    sortByPlaceName(emissions);
    const auto entryOf = [&emissions](int32_t cell) -> const TStrongestEntry& { return emissions.entryAt(cell); };
    const auto steps = [&place](TPlace& source) { return stepsBetween(place, source); };
    const TStrongestEntry* perceived = nullptr;
    const double value = plainPerception(emissions.byPlaceName, entryOf, steps, &perceived);
    if (perceived != nullptr && winner != nullptr) *winner = emissions.sources[static_cast<std::size_t>(perceived - emissions.strongest.data())];
    return value;
}
double TEnvironment::feltAtCell(TPlace& place, int32_t at, bool obstacle, TNameEmissions& emissions, int32_t* winner) {
    if (emissions.fieldStale) buildField(emissions);
    if (emissions.plain || obstacle) return plainFeltAt(place, emissions, winner);
    auto cell = static_cast<std::size_t>(at);
    int32_t value = fieldValue(emissions, at, TBitPlace(at));
    int32_t elsewhereCell = -1;
    int32_t elsewhere = elsewhereValue(emissions, at, &elsewhereCell);
    if (emissions.ranked && value > 0) {
        int32_t found = emissions.sources[emissions.ranks[cell].slot];
        if (elsewhere > value ||
            (elsewhere == value && placeNameOrder().rankOfCell[static_cast<std::size_t>(elsewhereCell)] <
                                       placeNameOrder().rankOfCell[static_cast<std::size_t>(found)])) {
            found = elsewhereCell;
            value = elsewhere;
        }
        *winner = found;
        return value;
    }
    if (elsewhere > value) {
        // Only another group gives this much, and the first place of the best of them is known.
        *winner = elsewhereCell;
        return elsewhere;
    }
    if (value <= 0) return 0;
    *winner = winnerAround(place, emissions, value, elsewhere == value);
    if (*winner < 0) return plainFeltAt(place, emissions, winner);
    return value;
}

int32_t TEnvironment::winnerAround(TPlace& place, TNameEmissions& emissions, int32_t value, bool fromElsewhere) {
    // The places that give `value` here lie within `reach` steps: the first of them in place-name order is
    // perceived. Where they are fewer than the places around, or other groups may give it, they are taken in
    // that order with their own distances.
    TLayout& l = *layout;
    int32_t reach = emissions.strongestRounded - value;
    if (reach == 0 && !fromElsewhere) {
        // Only the place's own emission gives the strongest value there is.
        int32_t cell = cellOf(place.x, place.y);
        return ownEmissionGivesStrongest(emissions, cell, value) ? cell : -1;
    }
    int64_t side = 2 * static_cast<int64_t>(reach) + 1;
    if (fromElsewhere || static_cast<int64_t>(emissions.sources.size()) <= side * side) {
        sortByPlaceName(emissions);
        for (int32_t cell : emissions.byPlaceName) {
            const TStrongestEntry& entry = emissions.entryAt(cell);
            if (feltWithSteps(entry.intensity, stepsBetween(place, *entry.place)) == value) return cell;
        }
        return -1;
    }
    const std::vector<int32_t>& rank = placeNameOrder().rankOfCell;
    int32_t left = std::max(1, place.x - reach);
    int32_t right = std::min(l.width, place.x + reach);
    int32_t top = std::max(1, place.y - reach);
    int32_t bottom = std::min(l.height, place.y + reach);
    bool walled = false;
    for (int32_t y = top; y <= bottom && !walled; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            if (!l.isOpen(x, y)) {
                walled = true;
                break;
            }
        }
    }
    int32_t winner = -1;
    auto consider = [&](int32_t cell, int32_t steps) {
        if (emissions.sourceSlot[static_cast<std::size_t>(cell)] < 0) return;
        if (emissions.rounded[static_cast<std::size_t>(cell)] - steps != value) return;
        if (winner < 0 || rank[static_cast<std::size_t>(cell)] < rank[static_cast<std::size_t>(winner)]) winner = cell;
    };
    if (!walled) {
        // No obstacle around: the steps are the larger of the two offsets.
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = left; x <= right; ++x) consider(cellOf(x, y), std::max(std::abs(x - place.x), std::abs(y - place.y)));
        }
        return winner;
    }
    // A search of the places around, no further than `reach` steps.
    int32_t width = right - left + 1;
    auto at = [&](int32_t x, int32_t y) { return static_cast<std::size_t>((y - top) * width + (x - left)); };
    l.steps.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(bottom - top + 1), -1);
    l.queue.assign(1, cellOf(place.x, place.y));
    l.steps[at(place.x, place.y)] = 0;
    for (std::size_t head = 0; head < l.queue.size(); ++head) {
        int32_t cell = l.queue[head];
        int32_t cx = cell % cellStride;
        int32_t cy = cell / cellStride;
        int32_t steps = l.steps[at(cx, cy)];
        consider(cell, steps);
        if (steps == reach) continue;
        for (const TDirection& d : directions) {
            int32_t nx = cx + d.dx;
            int32_t ny = cy + d.dy;
            if (nx < left || nx > right || ny < top || ny > bottom || !l.isOpen(nx, ny) || l.steps[at(nx, ny)] >= 0) continue;
            l.steps[at(nx, ny)] = steps + 1;
            l.queue.push_back(cellOf(nx, ny));
        }
    }
    return winner;
}
