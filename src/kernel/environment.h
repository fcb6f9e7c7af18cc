#pragma once
// TEnvironment: the registry of emitted stimuli (for each stimulus name and place, one frozen copy per emitting
// agent) and the per-cycle cache of the strongest emission of each place, with the perception it answers.
// Names are kept in ascending order without regard to case, places in the text order of their names
// ("10@5" before "1@5"), so every walk over them runs in that order.
//
// The cache is taken at the first request of a cycle: the lists changed since the last one are sorted,
// strongest copy first, and the strongest copy of each changed place is noted. Perception then reads, for
// each name, a field of the value felt at every place: the best over the emitting places of the rounded
// intensity less the steps between the two places, built once from the cache by growing the set of places
// that feel at least k, level after level, from the strongest emission down. Because the rounding never
// decreases, the field gives exactly the best rounded value. A field whose emissions changed in the cache before
// too keeps the values as rows of bits, one set of rows per binary digit, written only where a level grows; the
// others note the value at every place. The copy perceived is the first place in the
// cache's order that gives that value: names whose emissions change seldom note it at every place while
// their field grows (the first place reaching a place hands it on); the others seek it, when asked, among
// the few emitting places that can give that value. Emissions from a group of places that no step reaches
// are felt at full strength, as the distance tables give 0 for them.
// Names whose intensities the levels cannot follow (a fraction of exactly one half, which rounds to even,
// values that are not finite or beyond the levels kept, emissions from obstacles) are perceived by the plain
// perception over the cache with each place's distance table, as are perceptions at an obstacle.
//
// The plain perception, plainperception.h, states the rule all this reproduces: how a stimulus fades with
// distance, and which copy a place perceives. The code is in parts: environment.cpp (the layout),
// registry.cpp, emissioncache.cpp, fields.cpp and perception.cpp (environmentparts.h, what they share).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/nestcodes.h"
#include "kernel/stimulus.h"
#include "text/strutils.h"

class TAgent;
class TAgentsPlace;
class TPlace;
class TPlaceRefs;
class TStimDescriptor;
class TEnvironment;
struct TBitPlace;

// The cells of the registry: (x, y) for x and y from 0 to maxNestSide + 1, row after row.
constexpr int32_t cellStride = maxNestSide + 2;
constexpr int32_t cellCount = cellStride * cellStride;
inline int32_t cellOf(int32_t x, int32_t y) { return y * cellStride + x; }

// A cell of a ranked field: the value felt through the levels and the position in the name's sources of the copy
// perceived there, side by side in four bytes (a perception reads both, and goes from the position straight to
// the copy).
struct TRankedFieldCell {
    int16_t felt = 0;
    uint16_t slot = 0;
};

// The strongest emission of one place for one name, as the cache holds it: the frozen values of a copy.
struct TStrongestEntry {
    float intensity = 0.0F;
    int32_t stampCycle = 0;
    TPlace* place = nullptr;
    TAgent* emitter = nullptr;
    TStimDescriptor* descriptor = nullptr;
    // The intensity rounded: no place feels more of it.
    double rounded() const { return roundHalfEven(intensity); }
    // A stimulus copy of the entry with the given intensity.
    std::unique_ptr<TStimulus> copyWithIntensity(float value) const;
};
// One name of the cache: the strongest emission of each place that emits it, in place-name order.
struct TStrongestList {
    std::string name;
    std::vector<TStrongestEntry> entries;
};
// The cache, in name order.
using TStrongestCache = std::vector<TStrongestList>;

// What `emitted` answers about the registry: which names have emissions, and at how many places.
class TEmissions {
public:
    explicit TEmissions(const TEnvironment& owner) : owner(owner) {}
    struct TPlaces {
        std::size_t places = 0;
        std::size_t size() const { return places; }
    };
    // 1 while the name is emitted at some place, else 0.
    std::size_t count(std::string_view name) const;
    bool empty() const;
    TPlaces operator[](std::string_view name) const;

private:
    const TEnvironment& owner;
};

// Perception computed elsewhere, in place of the environment's own: the tests install the plain algorithms
// to compare the two. It takes the cache over entirely (it rebuilds it when strongestCycle is not the
// current cycle).
class TPerceptionEngine {
public:
    virtual ~TPerceptionEngine() = default;
    virtual TStimulusList perceivedStimuli(TPlace& place) = 0;
    virtual float perceivedIntensity(TPlace& place, std::string_view stimulusName) = 0;
};

class TEnvironment {
public:
    // Empty; the cycle of the cache differs from the current one (100 at cycle 0, else 0).
    TEnvironment();
    ~TEnvironment();
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

    TEmissions emitted{*this};
    // The whole cache as a list, made on request (strongestSources) from the strongest copies of the cache.
    TStrongestCache strongest;
    int32_t strongestCycle = 0;
    // The places destroyed so far (forgetPlace): a cache kept elsewhere that may hold them is taken again.
    uint64_t placesForgotten = 0;
    // This environment's number among those of the process, never given to another.
    const uint64_t serial;

    // Registers the stimulus at its place: refreshes the intensity of the emitter's copy there, or appends a copy.
    void emit(TStimulus& stimulus);
    // Removes and destroys, at the place, the copy of the stimulus's name from the same emitter; empty lists and
    // names disappear.
    void withdraw(const TStimulus& stimulus, const TPlace& place);
    // An agent's step: withdraw of each stimulus of `withdrawn` at `from`, then each stimulus of `emitted` is
    // emitted at `to`, which becomes its place.
    void moveEmissions(const TStimulusList& withdrawn, const TPlace& from, const TStimulusList& emitted, TPlace& to);
    // Hints ahead of a step away from the place: the list of the name there is asked for, and once it has
    // come, the copies it holds. Nothing changes.
    void prefetchList(int32_t nameId, const TPlace& place) const;
    void prefetchCopies(int32_t nameId, const TPlace& place) const;
    // A hint ahead of a perception at the place: the ranked fields of its cell are asked for. Nothing changes.
    void prefetchPerception(const TPlace& place) const;
    // Forgets everything emitted at the place.
    void removePlace(const TPlace& place);
    // removePlace, and the cache is built again at its next request: called when the place itself is destroyed.
    void forgetPlace(const TPlace& place);
    // The cache, rebuilt first when it was built for another cycle.
    const TStrongestCache& strongestSources();
    // The cached list of that name (rebuilding a stale cache first), or none.
    const TStrongestList* strongestOf(std::string_view stimulusName);
    // A new list: for each place of the name, in order, its copies sorted by decreasing intensity (the
    // environment's own list is reordered) and the first of them.
    std::vector<TStrongestEntry> freshStrongestOf(std::string_view stimulusName);
    // The list emitted[name][place's name] itself, or none.
    TStimulusCopies* stimuliAt(std::string_view stimulusName, const TPlace& place);
    // The same for a name's number (stimulusNameId).
    TStimulusCopies* stimuliAt(int32_t nameId, const TPlace& place);
    // Every registered emission, by name in order and then by place in order: each name's spelling, the
    // place and the environment's own list there.
    void forEachEmission(const std::function<void(const std::string& name, TPlace& place, TStimulusCopies& list)>& visit);

    // Perception at a place: the strongest emission of each name less the steps to it, rounded (halves to
    // even), when positive.
    TStimulusList perceivedStimuliAt(TPlace& place);
    // The same into `copies`, side by side, whose places are reused (an agent's last perceived copies).
    void perceiveInto(TPlace& place, TPerceivedCopies& copies);
    float perceivedIntensityAt(TPlace& place, std::string_view stimulusName);
    float perceivedIntensityAt(TPlace& place, int32_t nameId);
    // perceivedIntensityAt of the name at each of the places, into `intensities`.
    void perceivedIntensitiesAt(const TPlaceRefs& places, int32_t nameId, float* intensities);

    // Another perception in place of this one (the plain path's, a test's), or none for this one.
    static void setPerceptionEngine(TPerceptionEngine* engine);
    // Where the cache disagrees with the lists it was taken from (invariants.h); nothing when it agrees.
    std::string cacheFault() const;

    struct TNameEmissions;

private:
    friend class TEmissions;
    struct TLayout;
    TNameEmissions* nameEmissions(int32_t nameId) const;
    TNameEmissions& nameEmissionsFor(const TStimulus& stimulus);
    TNameEmissions& newNameEmissions(const TStimulus& stimulus);
    // The cache taken for this cycle, and the layout of the nest as it is now.
    void prepare();
    void refresh();
    bool layoutCurrent() const;
    void ensureLayout();
    void rebuildLayout();
    void buildField(TNameEmissions& emissions);
    void levels(TNameEmissions& emissions);
    void rankedLevels(TNameEmissions& emissions);
    void sortByPlaceName(TNameEmissions& emissions);
    // The value felt at the place (0 when nothing is felt) and, into `winner`, the cell of the copy perceived.
    double feltAtCell(TPlace& place, int32_t cell, bool obstacle, TNameEmissions& emissions, int32_t* winner);
    // The value felt at an open cell from other groups of places, and the first place giving it.
    int32_t elsewhereValue(const TNameEmissions& emissions, int32_t cell, int32_t* elsewhereCell) const;
    // The value felt at an open cell through the levels, whose bit lies at `bits`.
    int32_t feltThroughLevels(const TNameEmissions& emissions, int32_t cell, TBitPlace bits) const;
    // perceivedIntensityAt in every case.
    float feltAnywhere(TPlace& place, int32_t nameId);
    double plainFeltAt(TPlace& place, TNameEmissions& emissions, int32_t* winner);
    // The cell of the copy perceived at the place, which feels `value` of the name (`fromElsewhere`: other
    // groups of places may give that value); -1 when none is found.
    int32_t winnerAround(TPlace& place, TNameEmissions& emissions, int32_t value, bool fromElsewhere);
    void materializeCache();
    // The value of the name felt at the place (0 when nothing is felt) and, into `perceived`, the copy
    // perceived; `obstacle`: the place is closed to the levels.
    double perceiveName(TPlace& place, int32_t cell, bool obstacle, TNameEmissions& emissions, const TStrongestEntry** perceived);
    // Perception at an open place of the layout, by steps made once the cache and the fields of the cycle
    // stand: one per name with emissions that some open place may feel, in name order.
    struct TPerceptionStep;
    std::vector<TPerceptionStep> perceptionSteps;
    bool perceptionStepsMade = false;
    void makePerceptionSteps();
    // The ranked fields of the perception steps side by side, so that a perception finds them all in one or two
    // cache lines: by cell, `rankedStride` cells, one per field in step order (then unused ones).
    struct TRankedColumn {
        int32_t nameId = -1;
        int64_t version = -1;  // the field's rankedVersion copied
        int32_t low = 0;       // the rows copied that may hold values
        int32_t high = -1;
    };
    std::vector<TRankedColumn> rankedColumns;
    std::vector<int32_t> rankedStepNames;  // work space: the names of the ranked steps, in order
    std::size_t rankedStride = 0;
    int64_t rankedFieldsMade = 0;  // the ranked fields made, which number their versions
    std::vector<TRankedFieldCell> rankedCells;
    void copyRankedColumns();
    void listChanged(TNameEmissions& emissions, int32_t cell);
    void emitAt(TStimulus& stimulus, int32_t cell);
    void withdrawAt(const TStimulus& stimulus, int32_t cell);
    // moveEmissions of one stimulus when its list can go along with it; false, changing nothing, otherwise.
    bool moveSingleEmission(const TStimulus& withdrawn, int32_t fromCell, TStimulus& emitted, TPlace& to);
    int32_t cellOfPlace(const TPlace& place) const;
    static int32_t cellOfCoordinates(int32_t x, int32_t y);
    // Whether perception at the cell needs the plain pass: no open place of the nest's layout there.
    bool closedToLevels(int32_t cell) const;

    std::vector<std::unique_ptr<TNameEmissions>> names;  // by name number
    std::vector<int32_t> nameOrder;                      // the numbers of `names`, by name in order
    std::vector<int32_t> changedNames;                   // names with lists changed since the last cache
    std::unique_ptr<TLayout> layout;
    int64_t refreshes = 0;         // caches taken
    int64_t cacheListRefresh = 0;  // the cache `strongest` was made from
    bool cacheListMade = false;
    static TPerceptionEngine* substitute;
};

extern std::unique_ptr<TEnvironment> environment;

// The steps from `perceiver` to `source` as the perceiver's distance table gives them. Between two places that
// are not obstacles the search is symmetric, so the emitting place's table answers as well: the perceiver's is
// read when it has one, else the source's (only emitting places then need tables).
int32_t stepsBetween(TPlace& perceiver, TPlace& source);

// The cell of the place at that position among all the places of the largest nest, in the text order of their
// names ("x@y").
int32_t cellAtPlaceNameRank(int32_t rank);

// --- what the registry holds for one name ---------------------------------------------------------------

// Which path perceives a name at a place, by the flags of its TNameEmissions (buildField sets them, after
// `fieldStale` has a field built first) and of the place; the first row that applies is taken:
//
// | when                                            | path                                | the copy perceived                 |
// |-------------------------------------------------|-------------------------------------|------------------------------------|
// | an engine is installed (`substitute`: the plain | the engine's (TPlainPerception)     | its own                            |
// |   path, a test)                                 |                                     |                                    |
// | the place is closed to the levels (an obstacle, | plainFeltAt: plainPerception over   | the first of the best, in place-   |
// |   no layout: closedToLevels)                    |   the cache with distance tables    |   name order                       |
// | `plain` (halves, values beyond the levels, not  | plainFeltAt, as above               | as above                           |
// |   finite, emitted from obstacles)               |                                     |                                    |
// | `otherGroups` (places no step joins)            | feltAtCell: the field, and the best | the field's (winnerAround), or the |
// |                                                 |   of the other groups at full value |   other group's first (elsewhere)  |
// | `feltNowhere`                                   | nothing felt                        | none                               |
// | `ranked` (the name's emissions changed in the   | ranks[cell]: the value and the slot | strongest[slot]                    |
// |   cache before the last too)                    |   side by side (perceptionSteps)    |                                    |
// | otherwise: the digit rows (fieldValue)          | the value read bit by bit           | the place's own when it gives the  |
// |                                                 |                                     |   strongest value, else sought by  |
// |                                                 |                                     |   winnerAround, else plainFeltAt   |
//
// `severalGroups`, `bestGroup` and the `best...` fields serve the row of other groups; `sortedSources` and
// `byPlaceName` the place-name order in which a copy is sought.

struct TEnvironment::TNameEmissions {
    int32_t id = -1;                   // the name's number
    std::string name;                  // as spelled when the name got its first place
    std::string cacheName;             // the same when the cache was taken
    std::vector<TStimulusCopies> lists;  // by cell: the copies emitted there, one per emitter, side by side
    int32_t places = 0;                // cells whose list is not empty
    std::vector<int32_t> changed;      // cells whose list changed since the last cache
    std::vector<uint8_t> isChanged;    // by cell
    // The cache: the strongest copy of each emitting place when it was last taken.
    std::vector<int32_t> sources;            // the cells of the emitting places, in no order
    std::vector<TStrongestEntry> strongest;  // the strongest copy of each place of `sources`, side by side
    std::vector<int32_t> sourceSlot;         // by cell: the position in `sources`, or -1
    const TStrongestEntry& entryAt(int32_t cell) const { return strongest[static_cast<std::size_t>(sourceSlot[static_cast<std::size_t>(cell)])]; }
    std::vector<int32_t> byPlaceName;        // `sources` in place-name order, when sortedSources
    bool sortedSources = false;
    // The field of the cache.
    bool fieldStale = true;
    int64_t lastChange = -2;          // the caches in which the field last changed, and the one before
    int64_t previousChange = -2;
    bool ranked = false;              // the field also notes the copy perceived at each place
    bool plain = false;               // perceived by the plain pass
    bool feltNowhere = true;          // no place feels anything through the levels
    int32_t strongestRounded = 0;     // the largest rounded intensity
    int32_t bestGroup = -1;           // the group of open places holding the largest rounded intensity
    int32_t bestInGroup = 0;          // that intensity: felt at full strength in every other group
    int32_t bestInGroupCell = -1;     // the first place giving it
    int32_t bestElsewhere = 0;        // the largest of the other groups: felt at full strength in bestGroup
    int32_t bestElsewhereCell = -1;
    bool severalGroups = false;       // emissions in more than one group of connected places
    bool otherGroups = true;          // some place may feel emissions of a group other than its own
    std::vector<int32_t> rounded;     // by cell: the rounded intensity of the cell's entry
    // A field that is not ranked: digit d of the value felt at (x, y) is bit x of row y of block d of
    // `digitRows`, for the `digits` binary digits of strongestRounded.
    int32_t digits = 0;
    std::vector<std::array<uint64_t, 2>> digitRows;
    // A ranked field, by cell: the value felt through the levels and the position in `sources` of the copy
    // perceived there (TRankedFieldCell). The positions stand as long as the field: a change of `sources`
    // makes it stale.
    using TRankedCell = TRankedFieldCell;
    std::vector<TRankedCell> ranks;
    int64_t rankedVersion = -1;       // a number of the ranks written, never given to other ranks
    int32_t feltLow = 0;              // the rows of `ranks` that may hold values
    int32_t feltHigh = cellStride - 1;
};

// A ranked field of a nest of one group is read straight from its values and copies; so is a field of digit
// rows where the place's own emission gives the strongest value there is. Any other name, and any other place
// of a field of digit rows, is perceived by perceiveName.
struct TEnvironment::TPerceptionStep {
    const TNameEmissions::TRankedCell* ranks;  // the field's column of rankedCells; none for the others
    const TStrongestEntry* strongest;
    TNameEmissions* emissions;
    bool digitRows;  // a field of digit rows (not ranked) of a nest of one group
};
