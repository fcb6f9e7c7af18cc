// The registry: for each stimulus name and place, the frozen copies emitted there, one per emitter.

#include <algorithm>
#include <atomic>

#include "kernel/environmentparts.h"
#include "kernel/plainpath.h"
#include "kernel/stimdescriptor.h"

// The caller owns the result. It takes `value`, the intensity felt, in place of the entry's own,
// and is not live, so it stands as a frozen record.
std::unique_ptr<TStimulus> TStrongestEntry::copyWithIntensity(float value) const {
    auto stimulus = std::make_unique<TStimulus>(descriptor, false, emitter);
    stimulus->stampCycle = stampCycle;
    stimulus->intensity = value;
    stimulus->place = place;
    stimulus->isLive = false;
    return stimulus;
}

// Gives 1 or 0, as a map with unique keys would. The number of places is tested too, because a
// name keeps its record after its last emission is withdrawn.
std::size_t TEmissions::count(std::string_view name) const {
    const TEnvironment::TNameEmissions* emissions = owner.nameEmissions(knownStimulusNameId(name));
    return emissions != nullptr && emissions->places > 0 ? 1 : 0;
}

// Slots can be null: `names` is indexed by name number, and a number gets its record only at its
// first emission.
bool TEmissions::empty() const {
    return std::none_of(owner.names.begin(), owner.names.end(), [](const auto& e) { return e && e->places > 0; });
}

TEmissions::TPlaces TEmissions::operator[](std::string_view name) const {
    const TEnvironment::TNameEmissions* emissions = owner.nameEmissions(knownStimulusNameId(name));
    return {emissions != nullptr ? static_cast<std::size_t>(emissions->places) : 0};
}

namespace {

// Numbers start at 1, so the 0 an engine's cache begins with matches no environment, and a new
// environment differs from an earlier one even at the same address.
uint64_t nextEnvironmentSerial() {
    static std::atomic<uint64_t> serials = 0;
    return ++serials;
}

}  // namespace

// The starting `strongestCycle` differs from the current cycle in either case (100 during cycle 0,
// otherwise 0), so it cannot pass for a cache taken in this cycle.
TEnvironment::TEnvironment()
    : strongestCycle(cycleCount == 0 ? 100 : 0), serial(nextEnvironmentSerial()), layout(std::make_unique<TLayout>()) {}

TEnvironment::~TEnvironment() = default;

// The engine is only pointed to, not owned, and serves whichever environment exists; null takes it
// out again.
void TEnvironment::setPerceptionEngine(TPerceptionEngine* engine) { substitute = engine; }

TEnvironment::TNameEmissions* TEnvironment::nameEmissions(int32_t nameId) const {
    if (nameId < 0 || static_cast<std::size_t>(nameId) >= names.size()) return nullptr;
    return names[static_cast<std::size_t>(nameId)].get();
}

inline TEnvironment::TNameEmissions& TEnvironment::nameEmissionsFor(const TStimulus& stimulus) {
    TNameEmissions* emissions = nameEmissions(stimulus.descriptor->nameId());
    return emissions != nullptr ? *emissions : newNameEmissions(stimulus);
}

// Called only when the name's slot is missing or empty. With `names` empty, number 5 grows it to
// six slots and leaves 0 to 4 null. The arrays get one element per cell here, which is why later
// code indexes them by cell without checking the size.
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
    // `nameOrder` stays sorted by the text of the names, which fixes the order of
    // `forEachEmission`. It holds only numbers whose slots are filled, so the comparison can
    // dereference them.
    auto at = std::lower_bound(nameOrder.begin(), nameOrder.end(), slot->name, [this](int32_t other, const std::string& name) {
        return compareText(names[static_cast<std::size_t>(other)]->name, name) < 0;
    });
    nameOrder.insert(at, id);
    return *slot;
}

int32_t TEnvironment::cellOfPlace(const TPlace& place) const { return cellOfCoordinates(place.x, place.y); }
// A list holds at most one copy per emitter: emitting again renews the intensity of the held copy,
// which keeps its position and stamp.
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
    // Must run before the copy is added, since it counts the place only while the list is still
    // empty. The first copy of a name takes `places` from 0 to 1 and sets the name afresh; a
    // second emitter in the same cell leaves it at 1.
    if (list.empty() && emissions.places++ == 0) emissions.name = stimulus.name();
    // A frozen copy: the same descriptor, emitter, stamp, intensity and place.
    list.push_back(stimulus);
    list.back().isLive = false;
    listChanged(emissions, cell);
}

// The copy is found by its emitter alone, whatever its intensity or stamp. When there is none,
// nothing changes and the cell is not reported as changed.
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
        // Erasing keeps the remaining copies in order, which readers of the list see.
        list.erase(held);
    }
    // The list held a copy until now, so being empty means that the place has just lost its last
    // one; `places` stays the number of non-empty lists.
    if (list.empty()) --emissions->places;
    listChanged(*emissions, cell);
}

// The stimulus must already have its place. A place without a cell registers nothing.
void TEnvironment::emit(TStimulus& stimulus) {
    int32_t cell = cellOfPlace(*stimulus.place);
    if (cell >= 0) emitAt(stimulus, cell);
}

void TEnvironment::withdraw(const TStimulus& stimulus, const TPlace& place) {
    int32_t cell = cellOfPlace(place);
    if (cell >= 0) withdrawAt(stimulus, cell);
}

// Every withdrawal comes before the first emission. If `from` and `to` are the same place, the
// reverse order would renew the held copies and then remove them.
void TEnvironment::moveEmissions(const TStimulusList& withdrawn, const TPlace& from, const TStimulusList& emitted, TPlace& to) {
    int32_t fromCell = cellOfPlace(from);
    // A refusal by `moveSingleEmission` comes before it changes anything, so the general steps
    // below can start from the untouched lists.
    if (withdrawn.size() == 1 && emitted.size() == 1 && !plainPath && moveSingleEmission(*withdrawn.front(), fromCell, *emitted.front(), to)) {
        return;
    }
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
    // One list empties as the other fills, so `places` needs no adjustment.
    leaving.swap(entering);
    // Set before the assignment below, so that the registered copy points to the new place as
    // well.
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

// Unlike `prefetchList`, this reads the list itself to learn where its copies lie, so it pays off
// once that list has been brought into the cache.
void TEnvironment::prefetchCopies(int32_t nameId, const TPlace& place) const {
    const TNameEmissions* emissions = nameEmissions(nameId);
    const int32_t cell = cellOfPlace(place);
    if (emissions != nullptr && cell >= 0) __builtin_prefetch(emissions->lists[static_cast<std::size_t>(cell)].data());
}

// Walking `nameOrder` rather than `names` avoids the null slots. Names with nothing here are
// skipped, or `places` would be lowered for a place it never counted.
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
    // TPlainPerception compares this count with the one it built under, so its entries, which
    // point to places, are taken anew even within the same cycle.
    ++placesForgotten;
}

// An empty list is given as none, so a caller that gets a list can read its front. It is the
// registry's own list, and later emissions, moves and withdrawals change it.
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

// Visits names in text order and, within each, places in the order of their names. The visitor may
// reorder a list, as TPlainPerception does, but must not emit a name that has no record yet: that
// inserts into `nameOrder` during the walk.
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
