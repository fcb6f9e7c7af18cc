#pragma once
// Marks on the nest (the language's second edition): amounts of a named substance that agents deposit on their
// places, that add up, lose a fraction per cycle (evaporation) and pass a fraction to the open neighbouring
// places (diffusion).
//
// A mark is declared in the species ("mark NAME {evaporation E diffusion D floor F}"); the amounts of the run
// lie here, one layer per declaration, on a grid of the nest with a border of closed cells. Each layer keeps the
// list of the places that hold an amount, and a cycle's update touches those places and their neighbours only,
// so its cost grows with the places marked, not with the nest.

#include <cstdint>
#include <string>
#include <vector>

#include "text/strutils.h"

class TTextReader;
class TTextWriter;

struct TMarkDeclaration {
    std::string name;
    float evaporation = 0.0f;  // the fraction an amount loses in each cycle
    float diffusion = 0.0f;    // the fraction of what remains that goes to the open neighbours, in equal parts
    float floor = 0.001f;      // an amount below it is dropped
    // The body "evaporation 0.050 diffusion 0.100 floor 0.001"; values not given keep their defaults.
    void readFrom(const TStringList& tokens);
    // "mark NAME {evaporation ... diffusion ... floor ...}" and the line end.
    void printOn(TTextWriter& file) const;
};

class TMarks {
public:
    // One empty layer per declaration, on the nest of `width` × `height` places; `open` is the simulation's map of
    // open cells (TSimulation::openCells), of the same layout as the layers.
    void reset(const std::vector<TMarkDeclaration>& declarations, int32_t width, int32_t height,
               const std::vector<uint8_t>& open);
    // No layer: the state of a run whose species declares no mark.
    void clear();
    bool empty() const { return layers.empty(); }
    int32_t width() const { return nestWidth; }
    int32_t height() const { return nestHeight; }

    // The layer of a declared name (without regard to case), or -1.
    int32_t layerOf(const std::string& name) const;
    const std::string& layerName(int32_t layer) const { return layers[static_cast<std::size_t>(layer)].name; }
    // The stimulus name number (stimulusNameId) of the layer's name.
    int32_t layerNameId(int32_t layer) const { return layers[static_cast<std::size_t>(layer)].nameId; }
    int32_t layerCount() const { return static_cast<int32_t>(layers.size()); }
    // The amount at place (x, y); 0 outside the nest.
    float amountAt(int32_t layer, int32_t x, int32_t y) const;
    // Adds `amount` at an open place (x, y); nothing elsewhere or for an amount not above 0.
    void deposit(int32_t layer, int32_t x, int32_t y, float amount);
    // The cycle's evaporation and diffusion of every layer.
    void step();
    // The places of a layer that hold an amount now.
    std::size_t markedPlaces(int32_t layer) const { return layers[static_cast<std::size_t>(layer)].active.size(); }

    // "marks NAME {x y amount ...}" for each layer, places in column then row order, amounts exactly.
    void writeOn(TTextWriter& file) const;
    // The amounts of one "marks" record's body into the layer of its name; false when no layer has that name or
    // the body is not triples of a place of the nest and an amount.
    bool readLayer(const std::string& name, const TStringList& tokens);

private:
    struct TLayer {
        std::string name;
        int32_t nameId = -1;
        float evaporation = 0.0f;
        float diffusion = 0.0f;
        float floor = 0.0f;
        std::vector<float> amount;    // by cell
        std::vector<float> outflow;   // what a cell passes to each open neighbour in this cycle's update
        std::vector<int32_t> active;  // the cells that hold an amount, in no particular order
        std::vector<uint8_t> listed;  // 1 for a cell in `active`
    };
    void stepLayer(TLayer& layer);
    std::size_t cell(int32_t x, int32_t y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(nestHeight + 2) + static_cast<std::size_t>(y);
    }

    std::vector<TLayer> layers;
    int32_t nestWidth = 0;
    int32_t nestHeight = 0;
    std::vector<uint8_t> openCells;   // 1 for an open place of the nest
    std::vector<uint8_t> openAround;  // the number of open neighbours of each cell
    std::vector<int32_t> offsets;     // the cell offsets of the eight directions
    int32_t openCount = 0;
    // The cells touched by a sparse update (the marked cells and their open neighbours), each once.
    std::vector<int32_t> touched;
    std::vector<uint32_t> touchStamp;
    uint32_t stamp = 0;
};

// The marks of the run in use.
extern TMarks marks;
