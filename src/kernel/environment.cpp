#include "kernel/environment.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/place.h"
#include "kernel/simulation.h"
#include "kernel/stimdescriptor.h"

std::unique_ptr<TEnvironment> environment;
TPerceptionEngine* TEnvironment::substitute = nullptr;

namespace {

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

const TPlaceNameOrder& placeNameOrder() {
    static const TPlaceNameOrder order = [] {
        std::vector<std::pair<std::string, int32_t>> named;
        named.reserve(placeCount);
        for (int32_t x = 1; x <= maxNestSide; ++x) {
            for (int32_t y = 1; y <= maxNestSide; ++y) named.emplace_back(std::to_string(x) + "@" + std::to_string(y), cellOf(x, y));
        }
        std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return compareText(a.first, b.first) < 0; });
        TPlaceNameOrder result;
        result.rankOfCell.assign(cellCount, -1);
        result.cellOfRank.reserve(placeCount);
        for (const auto& [name, cell] : named) {
            result.rankOfCell[static_cast<std::size_t>(cell)] = static_cast<int32_t>(result.cellOfRank.size());
            result.cellOfRank.push_back(cell);
        }
        return result;
    }();
    return order;
}

// A row of the nest as bits: bit x for the place in column x (0 and beyond the width stay clear).
using TRow = std::array<uint64_t, 2>;

// The row with each bit spread to the columns on either side.
TRow widened(const TRow& row) {
    TRow result;
    result[0] = row[0] | (row[0] << 1) | (row[0] >> 1) | (row[1] << 63);
    result[1] = row[1] | (row[1] << 1) | (row[1] >> 1) | (row[0] >> 63);
    return result;
}

// The plain value of an entry felt at a place: the intensity less the steps, rounded (halves to even).
double plainValue(TPlace& perceiver, const TStrongestEntry& entry) {
    return roundHalfEven(static_cast<double>(entry.intensity) - stepsBetween(perceiver, *entry.place));
}

}  // namespace

int32_t cellAtPlaceNameRank(int32_t rank) { return placeNameOrder().cellOfRank[static_cast<std::size_t>(rank)]; }

// ---------------------------------------------------------------------------------------------- the layout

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

void TEnvironment::rebuildLayout() {
    TLayout& l = *layout;
    const TSimulation* current = simulation.get();
    bool ready = current != nullptr && current->placesReady;
    l.simulation = current;
    l.ready = ready;
    l.version = ready ? current->layoutVersion : 0;
    perceptionStepsMade = false;
    for (const auto& emissions : names) {
        if (emissions) emissions->fieldStale = true;
    }
    std::fill(l.open.begin(), l.open.end(), TRow{});
    std::fill(l.group.begin(), l.group.end(), -1);
    std::fill(l.openCell.begin(), l.openCell.end(), uint8_t{0});
    l.groups = 0;
    if (!ready) return;
    l.width = TSimulation::nestWidth();
    l.height = TSimulation::nestHeight();
    for (int32_t y = 1; y <= l.height; ++y) {
        for (int32_t x = 1; x <= l.width; ++x) {
            const TAgentsPlace* place = current->placeAt(x, y);
            if (place == nullptr || place->isObstacle()) continue;
            l.open[static_cast<std::size_t>(y)][static_cast<std::size_t>(x >> 6)] |= uint64_t{1} << (x & 63);
            l.openCell[static_cast<std::size_t>(cellOf(x, y))] = 1;
        }
    }
    // Groups of open places that reach each other.
    for (int32_t y = 1; y <= l.height; ++y) {
        for (int32_t x = 1; x <= l.width; ++x) {
            if (!l.isOpen(x, y) || l.group[static_cast<std::size_t>(cellOf(x, y))] >= 0) continue;
            int32_t number = l.groups++;
            l.queue.assign(1, cellOf(x, y));
            l.group[static_cast<std::size_t>(cellOf(x, y))] = number;
            for (std::size_t head = 0; head < l.queue.size(); ++head) {
                int32_t cell = l.queue[head];
                int32_t cx = cell % cellStride;
                int32_t cy = cell / cellStride;
                for (const TDirection& d : directions) {
                    int32_t nx = cx + d.dx;
                    int32_t ny = cy + d.dy;
                    if (!l.isOpen(nx, ny) || l.group[static_cast<std::size_t>(cellOf(nx, ny))] >= 0) continue;
                    l.group[static_cast<std::size_t>(cellOf(nx, ny))] = number;
                    l.queue.push_back(cellOf(nx, ny));
                }
            }
        }
    }
    l.groupBest.assign(static_cast<std::size_t>(l.groups), 0);
    l.groupBestCell.assign(static_cast<std::size_t>(l.groups), -1);
}

// ------------------------------------------------------------------------------------------- the registry

std::unique_ptr<TStimulus> TStrongestEntry::copyWithIntensity(float value) const {
    auto stimulus = std::make_unique<TStimulus>(descriptor, false, emitter);
    stimulus->stampCycle = stampCycle;
    stimulus->intensity = value;
    stimulus->place = place;
    stimulus->isLive = false;
    return stimulus;
}

std::size_t TEmissions::count(std::string_view name) const {
    const TEnvironment::TNameEmissions* emissions = owner.nameEmissions(knownStimulusNameId(name));
    return emissions != nullptr && emissions->places > 0 ? 1 : 0;
}

bool TEmissions::empty() const {
    return std::none_of(owner.names.begin(), owner.names.end(), [](const auto& e) { return e && e->places > 0; });
}

TEmissions::TPlaces TEmissions::operator[](std::string_view name) const {
    const TEnvironment::TNameEmissions* emissions = owner.nameEmissions(knownStimulusNameId(name));
    return {emissions != nullptr ? static_cast<std::size_t>(emissions->places) : 0};
}

TEnvironment::TEnvironment() : strongestCycle(cycleCount == 0 ? 100 : 0), layout(std::make_unique<TLayout>()) {}

TEnvironment::~TEnvironment() = default;

void TEnvironment::setPerceptionEngine(TPerceptionEngine* engine) { substitute = engine; }

TEnvironment::TNameEmissions* TEnvironment::nameEmissions(int32_t nameId) const {
    if (nameId < 0 || static_cast<std::size_t>(nameId) >= names.size()) return nullptr;
    return names[static_cast<std::size_t>(nameId)].get();
}

inline TEnvironment::TNameEmissions& TEnvironment::nameEmissionsFor(const TStimulus& stimulus) {
    TNameEmissions* emissions = nameEmissions(stimulus.descriptor->nameId());
    return emissions != nullptr ? *emissions : newNameEmissions(stimulus);
}

TEnvironment::TNameEmissions& TEnvironment::newNameEmissions(const TStimulus& stimulus) {
    int32_t id = stimulus.descriptor->nameId();
    if (static_cast<std::size_t>(id) >= names.size()) names.resize(static_cast<std::size_t>(id) + 1);
    std::unique_ptr<TNameEmissions>& slot = names[static_cast<std::size_t>(id)];
    slot = std::make_unique<TNameEmissions>();
    slot->id = id;
    slot->name = stimulus.name();
    slot->lists.resize(cellCount);
    slot->isChanged.assign(cellCount, 0);
    slot->sourceSlot.assign(cellCount, -1);
    slot->rounded.assign(cellCount, 0);
    slot->ranks.assign(cellCount, {});
    auto at = std::lower_bound(nameOrder.begin(), nameOrder.end(), slot->name, [this](int32_t other, const std::string& name) {
        return compareText(names[static_cast<std::size_t>(other)]->name, name) < 0;
    });
    nameOrder.insert(at, id);
    return *slot;
}

inline int32_t TEnvironment::cellOfCoordinates(int32_t x, int32_t y) {
    if (x < 0 || x > maxNestSide + 1 || y < 0 || y > maxNestSide + 1) return -1;
    return cellOf(x, y);
}

int32_t TEnvironment::cellOfPlace(const TPlace& place) const { return cellOfCoordinates(place.x, place.y); }

inline void TEnvironment::listChanged(TNameEmissions& emissions, int32_t cell) {
    if (emissions.isChanged[static_cast<std::size_t>(cell)] != 0) return;
    emissions.isChanged[static_cast<std::size_t>(cell)] = 1;
    if (emissions.changed.empty()) changedNames.push_back(emissions.id);
    emissions.changed.push_back(cell);
}

inline void TEnvironment::emitAt(TStimulus& stimulus, int32_t cell) {
    TNameEmissions& emissions = nameEmissionsFor(stimulus);
    TStimulusCopies& list = emissions.lists[static_cast<std::size_t>(cell)];
    for (TStimulus& held : list) {
        if (held.emitter == stimulus.emitter) {
            held.intensity = stimulus.currentIntensity();
            listChanged(emissions, cell);
            return;
        }
    }
    if (list.empty() && emissions.places++ == 0) emissions.name = stimulus.name();
    // A frozen copy: the same descriptor, emitter, stamp, intensity and place.
    list.push_back(stimulus);
    list.back().isLive = false;
    listChanged(emissions, cell);
}

inline void TEnvironment::withdrawAt(const TStimulus& stimulus, int32_t cell) {
    TNameEmissions* emissions = nameEmissions(stimulus.descriptor->nameId());
    if (emissions == nullptr) return;
    TStimulusCopies& list = emissions->lists[static_cast<std::size_t>(cell)];
    auto held = std::find_if(list.begin(), list.end(), [&](const TStimulus& s) { return s.emitter == stimulus.emitter; });
    if (held == list.end()) return;
    // Most places hold one copy of a name: the last one goes without moving the others.
    if (held + 1 == list.end()) {
        list.pop_back();
    } else {
        list.erase(held);
    }
    if (list.empty()) --emissions->places;
    listChanged(*emissions, cell);
}

void TEnvironment::emit(TStimulus& stimulus) {
    int32_t cell = cellOfPlace(*stimulus.place);
    if (cell >= 0) emitAt(stimulus, cell);
}

void TEnvironment::withdraw(const TStimulus& stimulus, const TPlace& place) {
    int32_t cell = cellOfPlace(place);
    if (cell >= 0) withdrawAt(stimulus, cell);
}

void TEnvironment::moveEmissions(const TStimulusList& withdrawn, const TPlace& from, const TStimulusList& emitted, TPlace& to) {
    int32_t fromCell = cellOfPlace(from);
    if (withdrawn.size() == 1 && emitted.size() == 1 && moveSingleEmission(*withdrawn.front(), fromCell, *emitted.front(), to)) return;
    if (fromCell >= 0) {
        for (const auto& stimulus : withdrawn) withdrawAt(*stimulus, fromCell);
    }
    int32_t toCell = cellOfPlace(to);
    for (const auto& stimulus : emitted) {
        stimulus->place = &to;
        if (toCell >= 0) emitAt(*stimulus, toCell);
    }
}

bool TEnvironment::moveSingleEmission(const TStimulus& withdrawn, int32_t fromCell, TStimulus& emitted, TPlace& to) {
    // The usual step: the agent's one copy of its one name leaves a place where it was alone for a place
    // where nothing of that name is emitted. The list holding the copy goes along to the new place (the empty
    // one takes the old place), so the new place's list is not touched; the copy then becomes the emitted one.
    int32_t toCell = cellOfPlace(to);
    int32_t id = withdrawn.descriptor->nameId();
    if (fromCell < 0 || toCell < 0 || fromCell == toCell || emitted.descriptor->nameId() != id) return false;
    TNameEmissions* emissions = nameEmissions(id);
    if (emissions == nullptr) return false;
    TStimulusCopies& leaving = emissions->lists[static_cast<std::size_t>(fromCell)];
    TStimulusCopies& entering = emissions->lists[static_cast<std::size_t>(toCell)];
    if (leaving.size() != 1 || leaving.front().emitter != withdrawn.emitter || !entering.empty()) return false;
    leaving.swap(entering);
    emitted.place = &to;
    TStimulus& copy = entering.front();
    copy = emitted;
    copy.isLive = false;
    // The withdrawal left no place of the name when this was its only one: the emission names it again.
    if (emissions->places == 1) emissions->name = emitted.name();
    listChanged(*emissions, fromCell);
    listChanged(*emissions, toCell);
    return true;
}

void TEnvironment::prefetchList(int32_t nameId, const TPlace& place) const {
    const TNameEmissions* emissions = nameEmissions(nameId);
    const int32_t cell = cellOfPlace(place);
    if (emissions != nullptr && cell >= 0) __builtin_prefetch(emissions->lists.data() + cell);
}

void TEnvironment::prefetchCopies(int32_t nameId, const TPlace& place) const {
    const TNameEmissions* emissions = nameEmissions(nameId);
    const int32_t cell = cellOfPlace(place);
    if (emissions != nullptr && cell >= 0) __builtin_prefetch(emissions->lists[static_cast<std::size_t>(cell)].data());
}

void TEnvironment::removePlace(const TPlace& place) {
    int32_t cell = cellOfPlace(place);
    if (cell < 0) return;
    for (int32_t id : nameOrder) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        TStimulusCopies& list = emissions.lists[static_cast<std::size_t>(cell)];
        if (list.empty()) continue;
        list.clear();
        --emissions.places;
        listChanged(emissions, cell);
    }
}

void TEnvironment::forgetPlace(const TPlace& place) {
    removePlace(place);
    // The cache may hold the place: it is built again at the next request.
    strongestCycle = std::numeric_limits<int32_t>::min();
}

TStimulusCopies* TEnvironment::stimuliAt(int32_t nameId, const TPlace& place) {
    TNameEmissions* emissions = nameEmissions(nameId);
    int32_t cell = cellOfPlace(place);
    if (emissions == nullptr || cell < 0) return nullptr;
    TStimulusCopies& list = emissions->lists[static_cast<std::size_t>(cell)];
    return list.empty() ? nullptr : &list;
}

TStimulusCopies* TEnvironment::stimuliAt(std::string_view stimulusName, const TPlace& place) {
    return stimuliAt(knownStimulusNameId(stimulusName), place);
}

void TEnvironment::forEachEmission(const std::function<void(const std::string&, TPlace&, TStimulusCopies&)>& visit) {
    for (int32_t id : nameOrder) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        if (emissions.places == 0) continue;
        for (int32_t rank = 0; rank < placeCount; ++rank) {
            TStimulusCopies& list = emissions.lists[static_cast<std::size_t>(cellAtPlaceNameRank(rank))];
            if (!list.empty()) visit(emissions.name, *list.front().place, list);
        }
    }
}

// ---------------------------------------------------------------------------------------------- the cache

namespace {

// sortStrongestFirst of two copies or more.
bool sortSeveralStrongestFirst(TStimulusCopies& list) {
    bool settled = std::none_of(list.begin(), list.end(), [](const TStimulus& s) { return std::isnan(s.intensity); });
    // The registry holds frozen copies only: their current intensity is the one they hold.
    auto stronger = [](const TStimulus& a, const TStimulus& b) { return a.intensity > b.intensity; };
    if (!settled || list.size() > 16) {
        std::stable_sort(list.begin(), list.end(), stronger);
        return settled;
    }
    // Without NaN the order is strict, and the few copies of a place are sorted in place, stably.
    for (auto next = list.begin() + 1; next != list.end(); ++next) {
        for (auto at = next; at != list.begin() && stronger(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
    }
    return true;
}

// Sorts a place's copies by decreasing intensity, keeping the order of equal ones; true when none is NaN.
// Most places hold one copy, sorted as it stands.
inline bool sortStrongestFirst(TStimulusCopies& list) {
    if (list.size() > 1) [[unlikely]] return sortSeveralStrongestFirst(list);
    return list.empty() || !std::isnan(list.front().intensity);
}

TStrongestEntry entryOf(TStimulus& first) {
    return {first.currentIntensity(), first.stampCycle, first.place, first.emitter, first.descriptor};
}

}  // namespace

void TEnvironment::refresh() {
    perceptionStepsMade = false;
    // Only the lists changed since the last cache are sorted again: the others are sorted already. A list
    // holding a NaN has no settled order and is sorted at every cache, as all lists once were.
    std::vector<std::pair<TNameEmissions*, int32_t>> unsettled;
    ++refreshes;
    for (int32_t id : changedNames) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        bool fieldChanged = false;
        for (int32_t cell : emissions.changed) {
            auto index = static_cast<std::size_t>(cell);
            emissions.isChanged[index] = 0;
            TStimulusCopies& list = emissions.lists[index];
            int32_t& slot = emissions.sourceSlot[index];
            if (list.empty()) {
                if (slot >= 0) {
                    // The last emitting place takes the slot of the one that goes.
                    int32_t last = emissions.sources.back();
                    emissions.sources[static_cast<std::size_t>(slot)] = last;
                    emissions.strongest[static_cast<std::size_t>(slot)] = emissions.strongest.back();
                    emissions.sourceSlot[static_cast<std::size_t>(last)] = slot;
                    emissions.sources.pop_back();
                    emissions.strongest.pop_back();
                    slot = -1;
                    fieldChanged = true;
                }
                continue;
            }
            if (!sortStrongestFirst(list)) unsettled.emplace_back(&emissions, cell);
            TStrongestEntry taken = entryOf(list.front());
            if (slot < 0) {
                slot = static_cast<int32_t>(emissions.sources.size());
                emissions.sources.push_back(cell);
                emissions.strongest.push_back(taken);
                fieldChanged = true;
                continue;
            }
            // The field depends on the emitting places and their intensities only.
            TStrongestEntry& entry = emissions.strongest[static_cast<std::size_t>(slot)];
            if (!(taken.intensity == entry.intensity)) fieldChanged = true;
            entry = taken;
        }
        emissions.changed.clear();
        emissions.cacheName = emissions.name;
        if (fieldChanged) {
            emissions.fieldStale = true;
            emissions.sortedSources = false;
            emissions.previousChange = emissions.lastChange;
            emissions.lastChange = refreshes;
        }
    }
    changedNames.clear();
    for (auto [emissions, cell] : unsettled) listChanged(*emissions, cell);
    strongestCycle = cycleCount;
}

void TEnvironment::sortByPlaceName(TNameEmissions& emissions) {
    if (emissions.sortedSources) return;
    const std::vector<int32_t>& rank = placeNameOrder().rankOfCell;
    emissions.byPlaceName = emissions.sources;
    std::sort(emissions.byPlaceName.begin(), emissions.byPlaceName.end(),
              [&rank](int32_t a, int32_t b) { return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)]; });
    emissions.sortedSources = true;
}

void TEnvironment::materializeCache() {
    if (cacheListMade && cacheListRefresh == refreshes) return;
    strongest.clear();
    for (int32_t id : nameOrder) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        if (emissions.sources.empty()) continue;
        sortByPlaceName(emissions);
        TStrongestList& list = strongest.emplace_back();
        list.name = emissions.cacheName;
        for (int32_t cell : emissions.byPlaceName) list.entries.push_back(emissions.entryAt(cell));
    }
    cacheListMade = true;
    cacheListRefresh = refreshes;
}

const TStrongestCache& TEnvironment::strongestSources() {
    prepare();
    materializeCache();
    return strongest;
}

const TStrongestList* TEnvironment::strongestOf(std::string_view stimulusName) {
    const TStrongestCache& cache = strongestSources();
    auto found = std::lower_bound(cache.begin(), cache.end(), stimulusName,
                                  [](const TStrongestList& list, std::string_view name) { return compareText(list.name, name) < 0; });
    if (found == cache.end() || compareText(found->name, stimulusName) != 0) return nullptr;
    return &*found;
}

std::vector<TStrongestEntry> TEnvironment::freshStrongestOf(std::string_view stimulusName) {
    std::vector<TStrongestEntry> entries;
    TNameEmissions* emissions = nameEmissions(knownStimulusNameId(stimulusName));
    if (emissions == nullptr || emissions->places == 0) return entries;
    for (int32_t rank = 0; rank < placeCount; ++rank) {
        TStimulusCopies& list = emissions->lists[static_cast<std::size_t>(cellAtPlaceNameRank(rank))];
        if (list.empty()) continue;
        sortStrongestFirst(list);
        entries.push_back(entryOf(list.front()));
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------- the field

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
    double best = 0.0;
    for (int32_t cell : emissions.byPlaceName) {
        const TStrongestEntry& entry = emissions.entryAt(cell);
        if (entry.rounded() <= best) continue;  // felt at most at its own place's value: no better
        double value = plainValue(place, entry);
        if (value > best) {
            best = value;
            if (winner != nullptr) *winner = cell;
        }
    }
    return best;
}

inline bool TEnvironment::closedToLevels(int32_t cell) const {
    // An open place of the layout is a place of the nest that is not an obstacle; anything else is perceived
    // by the plain pass.
    return cell < 0 || !layout->ready || layout->openCell[static_cast<std::size_t>(cell)] == 0;
}

namespace {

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

}  // namespace

inline int32_t TEnvironment::elsewhereValue(const TNameEmissions& emissions, int32_t cell, int32_t* elsewhereCell) const {
    if (!emissions.otherGroups) return 0;
    int32_t group = layout->group[static_cast<std::size_t>(cell)];
    if (!emissions.severalGroups && group == emissions.bestGroup) return 0;
    bool inBest = group == emissions.bestGroup;
    *elsewhereCell = inBest ? emissions.bestElsewhereCell : emissions.bestInGroupCell;
    return inBest ? emissions.bestElsewhere : emissions.bestInGroup;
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
        return emissions.sourceSlot[static_cast<std::size_t>(cell)] >= 0 && emissions.rounded[static_cast<std::size_t>(cell)] == value ? cell : -1;
    }
    int64_t side = 2 * static_cast<int64_t>(reach) + 1;
    if (fromElsewhere || static_cast<int64_t>(emissions.sources.size()) <= side * side) {
        sortByPlaceName(emissions);
        for (int32_t cell : emissions.byPlaceName) {
            if (plainValue(place, emissions.entryAt(cell)) == value) return cell;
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

// --------------------------------------------------------------------------------------------- perception

namespace {

// The copy perceived, into the next of `copies` (whose places are reused), in line: perception puts one for
// each name felt.
[[gnu::always_inline]] inline void putCopy(TStimulusCopies& copies, std::size_t& count, const TStrongestEntry& entry, double value) {
    if (count == copies.size()) [[unlikely]] copies.emplace_back(entry.descriptor, false, entry.emitter);
    TStimulus& copy = copies[count++];
    copy.descriptor = entry.descriptor;
    copy.emitter = entry.emitter;
    copy.place = entry.place;
    copy.stampCycle = entry.stampCycle;
    copy.intensity = static_cast<float>(value);
    copy.isLive = false;
}

}  // namespace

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
        if (felt == emissions.strongestRounded) {
            // Only the place's own emission gives the strongest value there is.
            winner = emissions.sourceSlot[at] >= 0 && emissions.rounded[at] == felt ? cell : -1;
        } else {
            winner = winnerAround(place, emissions, felt, false);
        }
        value = felt;
        if (winner < 0) value = plainFeltAt(place, emissions, &winner);
    } else {
        value = feltAtCell(place, cell, obstacle, emissions, &winner);
    }
    if (value <= 0.0 || winner < 0) return 0.0;
    *perceived = &emissions.entryAt(winner);
    return value;
}

void TEnvironment::makePerceptionSteps() {
    perceptionSteps.clear();
    rankedStepNames.clear();
    for (int32_t id : nameOrder) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        if (emissions.sources.empty()) continue;
        if (emissions.fieldStale) buildField(emissions);
        const bool levelsOnly = !emissions.plain && !emissions.otherGroups;
        if (levelsOnly && emissions.feltNowhere) continue;
        if (levelsOnly && emissions.ranked) {
            perceptionSteps.push_back({nullptr, emissions.strongest.data(), &emissions, false});
            rankedStepNames.push_back(id);
        } else {
            perceptionSteps.push_back({nullptr, nullptr, &emissions, levelsOnly});
        }
    }
    copyRankedColumns();
    std::size_t column = 0;
    for (TPerceptionStep& step : perceptionSteps) {
        if (step.strongest != nullptr) step.ranks = rankedCells.data() + column++;
    }
    perceptionStepsMade = true;
}

void TEnvironment::copyRankedColumns() {
    // The table only widens: a column takes another field when the ranked fields change, and the columns past
    // the fields of this cycle are not read.
    const std::size_t stride = std::max(rankedStride, std::bit_ceil(std::max<std::size_t>(rankedStepNames.size(), 1)));
    if (stride != rankedStride) {
        rankedStride = stride;
        rankedCells.assign(static_cast<std::size_t>(cellCount) * stride, TRankedFieldCell{});
        rankedColumns.assign(stride, TRankedColumn{});
    }
    for (std::size_t k = 0; k < rankedStepNames.size(); ++k) {
        TRankedColumn& column = rankedColumns[k];
        const TNameEmissions& emissions = *names[static_cast<std::size_t>(rankedStepNames[k])];
        if (column.nameId == emissions.id && column.version == emissions.rankedVersion) continue;
        // The rows that held values in the column or hold them in the field: the others are empty in both.
        int32_t low = emissions.feltLow;
        int32_t high = emissions.feltHigh;
        if (column.low <= column.high) {
            low = std::min(low, column.low);
            high = std::max(high, column.high);
        }
        for (int32_t cell = cellOf(0, low); cell < cellOf(0, high + 1); ++cell) {
            rankedCells[static_cast<std::size_t>(cell) * stride + k] = emissions.ranks[static_cast<std::size_t>(cell)];
        }
        column = {emissions.id, emissions.rankedVersion, emissions.feltLow, emissions.feltHigh};
    }
}

void TEnvironment::perceiveInto(TPlace& place, TStimulusCopies& copies) {
    if (substitute != nullptr) {
        copies.clear();
        for (const auto& stimulus : substitute->perceivedStimuli(place)) copies.push_back(*stimulus);
        return;
    }
    prepare();
    if (!perceptionStepsMade) makePerceptionSteps();
    std::size_t count = 0;
    const int32_t cell = cellOfPlace(place);
    const TStrongestEntry* perceived = nullptr;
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
                const TNameEmissions::TRankedCell ranked = step.ranks[rankedAt];
                if (ranked.felt > 0) putCopy(copies, count, step.strongest[ranked.slot], ranked.felt);
                continue;
            }
            if (step.digitRows) {
                // As perceiveName finds it when the place's own emission gives the strongest value there is.
                const TNameEmissions& emissions = *step.emissions;
                const int32_t felt = fieldValue(emissions, cell, bits);
                if (felt <= 0) continue;
                if (felt == emissions.strongestRounded && emissions.sourceSlot[at] >= 0 && emissions.rounded[at] == felt) {
                    putCopy(copies, count, emissions.entryAt(cell), felt);
                    continue;
                }
            }
            double value = perceiveName(place, cell, false, *step.emissions, &perceived);
            if (perceived != nullptr) putCopy(copies, count, *perceived, value);
        }
    }
    copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(count), copies.end());
}

TStimulusList TEnvironment::perceivedStimuliAt(TPlace& place) {
    if (substitute != nullptr) return substitute->perceivedStimuli(place);
    TStimulusCopies copies;
    perceiveInto(place, copies);
    TStimulusList result;
    for (const TStimulus& copy : copies) result.push_back(std::make_unique<TStimulus>(copy));
    return result;
}

float TEnvironment::perceivedIntensityAt(TPlace& place, int32_t nameId) {
    // In line, without calls: a field already built for this cycle, felt at an open place.
    if (substitute == nullptr && strongestCycle == cycleCount && layoutCurrent()) {
        const TNameEmissions* emissions = nameEmissions(nameId);
        if (emissions == nullptr || emissions->sources.empty()) return 0.0F;
        const int32_t cell = cellOfPlace(place);
        if (!emissions->fieldStale && !emissions->plain && !closedToLevels(cell)) {
            int32_t elsewhereCell = -1;
            return static_cast<float>(std::max(fieldValue(*emissions, cell, TBitPlace(cell)), elsewhereValue(*emissions, cell, &elsewhereCell)));
        }
    }
    return feltAnywhere(place, nameId);
}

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
                const int32_t x = centre != nullptr ? centre->x + directions[towards[k]].dx : places[k]->x;
                const int32_t y = centre != nullptr ? centre->y + directions[towards[k]].dy : places[k]->y;
                const int32_t cell = cellOfCoordinates(x, y);
                if (closedToLevels(cell)) {
                    intensities[k] = feltAnywhere(*places[k], nameId);
                    continue;
                }
                int32_t elsewhereCell = -1;
                intensities[k] = static_cast<float>(std::max(fieldValue(*emissions, cell, TBitPlace(x, y)), elsewhereValue(*emissions, cell, &elsewhereCell)));
            }
            return;
        }
    }
    for (std::size_t k = 0; k < count; ++k) intensities[k] = perceivedIntensityAt(*places[k], nameId);
}

[[gnu::noinline]] float TEnvironment::feltAnywhere(TPlace& place, int32_t nameId) {
    if (substitute != nullptr) return substitute->perceivedIntensity(place, stimulusNameText(nameId));
    prepare();
    TNameEmissions* emissions = nameEmissions(nameId);
    if (emissions == nullptr || emissions->sources.empty()) return 0.0F;
    if (emissions->fieldStale) buildField(*emissions);
    int32_t cell = cellOfPlace(place);
    if (emissions->plain || closedToLevels(cell)) return static_cast<float>(plainFeltAt(place, *emissions, nullptr));
    int32_t elsewhereCell = -1;
    return static_cast<float>(std::max(fieldValue(*emissions, cell, TBitPlace(cell)), elsewhereValue(*emissions, cell, &elsewhereCell)));
}

float TEnvironment::perceivedIntensityAt(TPlace& place, std::string_view stimulusName) {
    if (substitute != nullptr) return substitute->perceivedIntensity(place, stimulusName);
    int32_t id = knownStimulusNameId(stimulusName);
    return id < 0 ? 0.0F : perceivedIntensityAt(place, id);
}

int32_t stepsBetween(TPlace& perceiver, TPlace& source) {
    if (&perceiver == &source) return 0;
    if (perceiver.isObstacle()) return perceiver.distanceTo(source.x, source.y);
    if (source.isObstacle()) return 0;
    // Either table answers; the perceiver's, when it has one, is read many times in a row.
    if (perceiver.hasDistances()) return perceiver.distanceTo(source.x, source.y);
    return source.distanceTo(perceiver.x, perceiver.y);
}
