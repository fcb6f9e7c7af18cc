// Perception at a place: read from the fields of the cycle where they answer, else by the plain perception.

#include <algorithm>

#include "kernel/environmentparts.h"

namespace {

// The copy perceived, into the next of `copies` (whose places are reused), in line: perception puts one for
// each name felt.
[[gnu::always_inline]] inline void putCopy(TPerceivedCopies& copies, std::size_t& count, const TStrongestEntry& entry, double value) {
    // The list grows only when `count` has reached its size. Otherwise an entry of an earlier
    // perception is taken over, so a field left unassigned below would show its old value.
    if (count == copies.size()) [[unlikely]] copies.append(TStimulus(entry.descriptor, false, entry.emitter));
    TStimulus& copy = copies[count++];
    copy.descriptor = entry.descriptor;
    copy.emitter = entry.emitter;
    copy.place = entry.place;
    copy.stampCycle = entry.stampCycle;
    copy.intensity = static_cast<float>(value);
    copy.isLive = false;
}

}  // namespace

// Returns the strength felt for one name and points `perceived` at the entry behind it; a null
// pointer means nothing is felt, and callers test that pointer. The field must already be built,
// since feltNowhere, the ranks and the strongest entries are read here without looking at
// fieldStale.
double TEnvironment::perceiveName(TPlace& place, int32_t cell, bool obstacle, TNameEmissions& emissions, const TStrongestEntry** perceived) {
    int32_t winner = -1;
    double value = 0.0;
    *perceived = nullptr;
    if (!obstacle && !emissions.plain && !emissions.otherGroups) {
        // The common case: an open place of a nest of one group.
        if (emissions.feltNowhere) return 0.0;
        const auto at = static_cast<std::size_t>(cell);
        if (emissions.ranked) {
            const TNameEmissions::TRankedCell ranked = emissions.ranks[at];
            if (ranked.felt <= 0) return 0.0;
            *perceived = &emissions.strongest[ranked.slot];
            return ranked.felt;
        }
        int32_t felt = fieldValue(emissions, cell, TBitPlace(place));
        if (felt <= 0) return 0.0;
        // The place's own emission is tried first, then the search around it. When the value
        // equals strongestRounded neither names a winner: it stays -1 and plainFeltAt decides
        // below.
        if (ownEmissionGivesStrongest(emissions, cell, felt)) {
            winner = cell;
        } else if (felt != emissions.strongestRounded) {
            winner = winnerAround(place, emissions, felt, false);
        }
        value = felt;
        // Replaces the value along with the winner, so that strength and entry come from the same
        // calculation.
        if (winner < 0) value = plainFeltAt(place, emissions, &winner);
    } else {
        value = feltAtCell(place, cell, obstacle, emissions, &winner);
    }
    // The winner is tested before entryAt, which needs a cell; a strength without a winner counts
    // as not felt.
    if (value <= 0.0 || winner < 0) return 0.0;
    *perceived = &emissions.entryAt(winner);
    return value;
}

// Makes the list that perceiveInto walks at open places, in nameOrder. A ranked name is answered
// from the shared table, another name served by levels alone tries its own emission first, and the
// rest go straight to perceiveName.
void TEnvironment::makePerceptionSteps() {
    perceptionSteps.clear();
    rankedStepNames.clear();
    for (int32_t id : nameOrder) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        if (emissions.sources.empty()) continue;
        // Must come before the tests below, which read what the field holds.
        if (emissions.fieldStale) buildField(emissions);
        const bool levelsOnly = !emissions.plain && !emissions.otherGroups;
        // A plain name, or one with other groups, keeps its step even when feltNowhere is set.
        if (levelsOnly && emissions.feltNowhere) continue;
        if (levelsOnly && emissions.ranked) {
            perceptionSteps.push_back({nullptr, emissions.strongest.data(), &emissions, false});
            rankedStepNames.push_back(id);
        } else {
            perceptionSteps.push_back({nullptr, nullptr, &emissions, levelsOnly});
        }
    }
    // The copy comes before the pointers are set, because it may reassign rankedCells and move its
    // storage. Columns are handed out in the order of rankedStepNames: with steps ranked, plain,
    // ranked, the third step gets column 1.
    copyRankedColumns();
    std::size_t column = 0;
    for (TPerceptionStep& step : perceptionSteps) {
        if (step.strongest != nullptr) step.ranks = rankedCells.data() + column++;
    }
    perceptionStepsMade = true;
}

// Lays the ranked fields side by side, so one cell's values for all ranked names are neighbours in
// memory. Column k of a cell is at cell * stride + k: five names give a stride of at least 8, and
// with 8 the third name at cell 10 is entry 82.
void TEnvironment::copyRankedColumns() {
    // The table only widens: a column takes another field when the ranked fields change, and the columns past
    // the fields of this cycle are not read.
    const std::size_t stride = std::max(rankedStride, std::bit_ceil(std::max<std::size_t>(rankedStepNames.size(), 1)));
    if (stride != rankedStride) {
        rankedStride = stride;
        // A new stride shifts each cell's row. The column records are reset with the table, or a
        // matching version below would skip a copy that the emptied table needs.
        rankedCells.assign(static_cast<std::size_t>(cellCount) * stride, TRankedFieldCell{});
        rankedColumns.assign(stride, TRankedColumn{});
    }
    for (std::size_t k = 0; k < rankedStepNames.size(); ++k) {
        TRankedColumn& column = rankedColumns[k];
        const TNameEmissions& emissions = *names[static_cast<std::size_t>(rankedStepNames[k])];
        // This skip relies on rankedVersion changing whenever the ranks do.
        if (column.nameId == emissions.id && column.version == emissions.rankedVersion) continue;
        // The rows that held values in the column or hold them in the field: the others are empty in both.
        int32_t low = emissions.feltLow;
        int32_t high = emissions.feltHigh;
        if (column.low <= column.high) {
            low = std::min(low, column.low);
            high = std::max(high, column.high);
        }
        // Whole rows are copied, the end being the first cell after `high`. If the column held
        // rows 2 to 5 and the new field holds 4 to 8, rows 2 to 8 are written, which clears the
        // old values in 2 and 3.
        for (int32_t cell = cellOf(0, low); cell < cellOf(0, high + 1); ++cell) {
            rankedCells[static_cast<std::size_t>(cell) * stride + k] = emissions.ranks[static_cast<std::size_t>(cell)];
        }
        column = {emissions.id, emissions.rankedVersion, emissions.feltLow, emissions.feltHigh};
    }
}

void TEnvironment::prefetchPerception(const TPlace& place) const {
    const int32_t cell = cellOfCoordinates(place.x, place.y);
    if (cell < 0) return;
    const std::size_t at = static_cast<std::size_t>(cell) * rankedStride;
    // The bound also covers a table that is still empty.
    if (at < rankedCells.size()) prefetchLine(rankedCells.data() + at);
}

void TEnvironment::perceiveInto(TPlace& place, TPerceivedCopies& copies) {
    // A substitute answers alone: its stimuli are copied and no field is prepared.
    if (substitute != nullptr) {
        copies.clear();
        for (const auto& stimulus : substitute->perceivedStimuli(place)) copies.append(*stimulus);
        return;
    }
    prepare();
    if (!perceptionStepsMade) makePerceptionSteps();
    std::size_t count = 0;
    const int32_t cell = cellOfPlace(place);
    const TStrongestEntry* perceived = nullptr;
    // The steps leave out names marked feltNowhere, so a closed place goes through nameOrder
    // itself.
    if (closedToLevels(cell)) {
        // Every name, each the way it is felt at a place closed to the levels.
        for (int32_t id : nameOrder) {
            TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
            if (emissions.sources.empty()) continue;
            double value = perceiveName(place, cell, true, emissions, &perceived);
            if (perceived != nullptr) putCopy(copies, count, *perceived, value);
        }
    } else {
        const auto at = static_cast<std::size_t>(cell);
        const std::size_t rankedAt = at * rankedStride;
        const TBitPlace bits(place);
        for (const TPerceptionStep& step : perceptionSteps) {
            if (step.ranks != nullptr) {
                // step.ranks points at the step's column in cell 0; adding rankedAt moves it to
                // this cell's row.
                const TNameEmissions::TRankedCell ranked = step.ranks[rankedAt];
                if (ranked.felt > 0) putCopy(copies, count, step.strongest[ranked.slot], ranked.felt);
                continue;
            }
            if (step.digitRows) {
                // As perceiveName finds it when the place's own emission gives the strongest value there is.
                const TNameEmissions& emissions = *step.emissions;
                const int32_t felt = fieldValue(emissions, cell, bits);
                if (felt <= 0) continue;
                if (ownEmissionGivesStrongest(emissions, cell, felt)) {
                    putCopy(copies, count, emissions.entryAt(cell), felt);
                    continue;
                }
            }
            // perceiveName resets the pointer at its start, so the entry of the previous name
            // cannot be copied again.
            double value = perceiveName(place, cell, false, *step.emissions, &perceived);
            if (perceived != nullptr) putCopy(copies, count, *perceived, value);
        }
    }
    // Entries past `count` are left from an earlier use of the list: six entries reused for four
    // names felt lose the last two.
    copies.shrinkTo(count);
}

// Gives the caller separately owned stimuli, in the order perceiveInto found them.
TStimulusList TEnvironment::perceivedStimuliAt(TPlace& place) {
    if (substitute != nullptr) return substitute->perceivedStimuli(place);
    TPerceivedCopies copies;
    perceiveInto(place, copies);
    TStimulusList result;
    for (const TStimulus& copy : copies) result.push_back(std::make_unique<TStimulus>(copy));
    return result;
}

// Gives the strength alone, without seeking a winner. Whatever the current field cannot answer
// goes to feltAnywhere, which may prepare and build.
float TEnvironment::perceivedIntensityAt(TPlace& place, int32_t nameId) {
    // In line, without calls: a field already built for this cycle, felt at an open place.
    if (substitute == nullptr && strongestCycle == cycleCount && layoutCurrent()) {
        const TNameEmissions* emissions = nameEmissions(nameId);
        if (emissions == nullptr || emissions->sources.empty()) return 0.0F;
        const int32_t cell = cellOfPlace(place);
        if (!emissions->fieldStale && !emissions->plain && !closedToLevels(cell)) {
            return static_cast<float>(feltThroughLevels(*emissions, cell, TBitPlace(cell)));
        }
    }
    return feltAnywhere(place, nameId);
}

// Writes the strength at places[k] into intensities[k]; the array must have room for places.size()
// values.
void TEnvironment::perceivedIntensitiesAt(const TPlaceRefs& places, int32_t nameId, float* intensities) {
    const std::size_t count = places.size();
    // The checks of perceivedIntensityAt once for all the places.
    if (count > 0 && substitute == nullptr && strongestCycle == cycleCount && layoutCurrent()) {
        const TNameEmissions* emissions = nameEmissions(nameId);
        if (emissions == nullptr || emissions->sources.empty()) {
            std::fill_n(intensities, count, 0.0F);
            return;
        }
        if (!emissions->fieldStale && !emissions->plain) {
            // The neighbours of one place lie at its coordinates plus their directions' steps.
            const TPlace* centre = places.centre();
            const uint8_t* towards = places.neighbourDirections();
            for (std::size_t k = 0; k < count; ++k) {
                // With a centre, the coordinates come from the direction and the neighbour itself
                // is not read: a centre at x 10 and a dx of -1 give 9.
                const int32_t x = centre != nullptr ? centre->x + directions[towards[k]].dx : places[k]->x;
                const int32_t y = centre != nullptr ? centre->y + directions[towards[k]].dy : places[k]->y;
                const int32_t cell = cellOfCoordinates(x, y);
                if (closedToLevels(cell)) {
                    // Only the closed place takes the slower way; the loop goes on with the levels
                    // for the others.
                    intensities[k] = feltAnywhere(*places[k], nameId);
                    continue;
                }
                intensities[k] = static_cast<float>(feltThroughLevels(*emissions, cell, TBitPlace(x, y)));
            }
            return;
        }
    }
    for (std::size_t k = 0; k < count; ++k) intensities[k] = perceivedIntensityAt(*places[k], nameId);
}

// The general way for one name. The order matters: prepare comes before the emissions are looked
// up, and a stale field is built before `plain` and the levels are read.
[[gnu::noinline]] float TEnvironment::feltAnywhere(TPlace& place, int32_t nameId) {
    if (substitute != nullptr) return substitute->perceivedIntensity(place, stimulusNameText(nameId));
    prepare();
    TNameEmissions* emissions = nameEmissions(nameId);
    if (emissions == nullptr || emissions->sources.empty()) return 0.0F;
    if (emissions->fieldStale) buildField(*emissions);
    int32_t cell = cellOfPlace(place);
    if (emissions->plain || closedToLevels(cell)) return static_cast<float>(plainFeltAt(place, *emissions, nullptr));
    return static_cast<float>(feltThroughLevels(*emissions, cell, TBitPlace(cell)));
}

float TEnvironment::perceivedIntensityAt(TPlace& place, std::string_view stimulusName) {
    // The substitute is asked by text before the number is sought, so it also receives names that
    // have none.
    if (substitute != nullptr) return substitute->perceivedIntensity(place, stimulusName);
    int32_t id = knownStimulusNameId(stimulusName);
    return id < 0 ? 0.0F : perceivedIntensityAt(place, id);
}

// Counts the steps between two places. The order of the tests decides the obstacle cases: an
// obstacle perceiver uses its own distances even if the source is an obstacle too, while an open
// perceiver gets 0 for an obstacle source.
int32_t stepsBetween(TPlace& perceiver, TPlace& source) {
    if (&perceiver == &source) return 0;
    if (perceiver.isObstacle()) return perceiver.distanceTo(source.x, source.y);
    if (source.isObstacle()) return 0;
    // Either table answers; the perceiver's, when it has one, is read many times in a row.
    if (perceiver.hasDistances()) return perceiver.distanceTo(source.x, source.y);
    return source.distanceTo(perceiver.x, perceiver.y);
}
