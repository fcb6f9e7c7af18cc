/*
 * Keeps the amounts of the declared marks on a bordered grid and advances them once per cycle.
 * reset builds the grid maps and one layer per declaration and has to come first, since without
 * layers deposit and amountAt turn away every index. Between two steps deposit adds amounts, and
 * step then lets each layer evaporate, spread and drop what lies below its floor. These methods
 * rely on two rules: a cell with an amount stands in its layer's active list exactly once, with
 * its listed flag set, and the outflows are zero outside an update. writeOn and readLayer carry
 * the amounts through a record.
 */
#include "kernel/marks.h"

#include <charconv>
#include <cstddef>

#include "kernel/place.h"
#include "kernel/stimulus.h"
#include "text/textfile.h"

TMarks marks;

namespace {

// The shortest text that reads back as the same single-precision value.
std::string exactText(float value) {
    // The shortest form of a float fits well within 32 characters. to_chars writes no terminating
    // zero, so the string is cut at result.ptr.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// The whole text has to be the number: "1.5x" stops at the x and gives false, though value may
// already hold 1.5 by then. Callers use value only after true.
bool readExact(const std::string& text, float& value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A fraction is refused rather than cut off: "3.0" stops at the point and gives false.
bool readWhole(const std::string& text, int32_t& value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

// Keys count without regard to case and unknown ones are passed over. A key that is not given
// leaves its field as it was, which is how the defaults survive.
void TMarkDeclaration::readFrom(const TStringList& tokens) {
    scanKeyValues(tokens, [this](const std::string& rawKey, const std::string& text) {
        std::string key = lowerCase(rawKey);
        if (key == "evaporation") {
            evaporation = textToReal(text);
        } else if (key == "diffusion") {
            diffusion = textToReal(text);
        } else if (key == "floor") {
            floor = textToReal(text);
        }
    });
}

// The fractions go through realToFixed3 here, unlike the amounts of a run, which writeOn gives
// exactly.
void TMarkDeclaration::printOn(TTextWriter& file) const {
    file.writeLine("mark " + name + " {evaporation " + realToFixed3(evaporation) + " diffusion " +
                   realToFixed3(diffusion) + " floor " + realToFixed3(floor) + "}");
}

// The cell maps and stamps stay behind until the next reset overwrites them. With no layers and a
// nest of size 0, nothing reads them in between.
void TMarks::clear() {
    layers.clear();
    nestWidth = 0;
    nestHeight = 0;
}

void TMarks::reset(const std::vector<TMarkDeclaration>& declarations, int32_t width, int32_t height,
                   const std::vector<uint8_t>& open) {
    clear();
    nestWidth = width;
    nestHeight = height;
    // The border adds two to each side: a nest of 3 × 2 takes 5 * 4 = 20 cells, and place (1, 1)
    // is cell 1 * 4 + 1 = 5. Thanks to it the neighbours of an edge place can be read without a
    // bounds test.
    const std::size_t cells = static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(height + 2);
    openCells = open;
    openCells.resize(cells, 0);
    offsets.clear();
    // With a height of 2 a column is 4 cells long, so dx 1 and dy -1 give the offset 4 - 1 = 3.
    // The offsets keep the order of directions, on which the order of summing in stepLayer rests.
    for (const TDirection& direction : directions) offsets.push_back(direction.dx * (height + 2) + direction.dy);
    openAround.assign(cells, 0);
    openCount = 0;
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            const std::size_t at = cell(x, y);
            if (openCells[at] == 0) continue;
            ++openCount;
            // A negative offset wraps around in the unsigned cast, and the addition wraps back to
            // the right cell.
            for (int32_t offset : offsets) openAround[at] += openCells[at + static_cast<std::size_t>(offset)];
        }
    }
    // Stamp 0 means never touched; a sparse update raises the stamp before it compares.
    touchStamp.assign(cells, 0);
    stamp = 0;
    for (const TMarkDeclaration& declaration : declarations) {
        TLayer layer;
        layer.name = declaration.name;
        layer.nameId = stimulusNameId(declaration.name);
        layer.evaporation = declaration.evaporation;
        layer.diffusion = declaration.diffusion;
        layer.floor = declaration.floor;
        layer.amount.assign(cells, 0.0f);
        layer.outflow.assign(cells, 0.0f);
        layer.listed.assign(cells, 0);
        layers.push_back(std::move(layer));
    }
}

// When two layers have the same name the first one is found.
int32_t TMarks::layerOf(const std::string& name) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (sameText(layers[i].name, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

float TMarks::amountAt(int32_t layer, int32_t x, int32_t y) const {
    if (layer < 0 || layer >= layerCount() || x < 1 || y < 1 || x > nestWidth || y > nestHeight) return 0.0f;
    return layers[static_cast<std::size_t>(layer)].amount[cell(x, y)];
}

void TMarks::deposit(int32_t layer, int32_t x, int32_t y, float amount) {
    if (layer < 0 || layer >= layerCount() || x < 1 || y < 1 || x > nestWidth || y > nestHeight) return;
    // Written as a negation so that a NaN is turned away too.
    if (!(amount > 0.0f)) return;
    const std::size_t at = cell(x, y);
    if (openCells[at] == 0) return;
    TLayer& target = layers[static_cast<std::size_t>(layer)];
    target.amount[at] += amount;
    // The flag keeps a second deposit from listing the cell again; listed twice, it would
    // evaporate twice in one sparse update.
    if (target.listed[at] == 0) {
        target.listed[at] = 1;
        target.active.push_back(static_cast<int32_t>(at));
    }
}

void TMarks::step() {
    for (TLayer& layer : layers) {
        if (!layer.active.empty()) stepLayer(layer);
    }
}

void TMarks::stepLayer(TLayer& layer) {
    // Every cell's new amount is its own share plus the outflows of its eight neighbours taken in direction order,
    // the neighbours without an amount adding 0: the sum is the same whether the update walks the marked cells
    // and their neighbours (few marked) or every open cell (many), and whatever the order of the list.
    const float keep = 1.0f - layer.evaporation;
    const float spread = layer.diffusion;
    float* __restrict amount = layer.amount.data();
    float* __restrict outflow = layer.outflow.data();
    const int32_t* around = offsets.data();
    // An example: amount 1.0, evaporation 0.1, diffusion 0.2 and 4 open neighbours. 0.9 is kept,
    // each neighbour is passed 0.9 * 0.2 / 4 = 0.045, and 0.72 stays. With no open neighbour the
    // cell keeps the whole 0.9.
    auto evaporate = [&](std::size_t at) {
        const float kept = amount[at] * keep;
        if (spread != 0.0f && openAround[at] > 0) {
            outflow[at] = kept * spread / static_cast<float>(openAround[at]);
            amount[at] = kept - kept * spread;
        } else {
            amount[at] = kept;
        }
    };
    // May run only after every marked cell has evaporated, since it reads the neighbours'
    // outflows. What falls below the floor becomes exactly 0, the value by which the lists are
    // rebuilt.
    auto gather = [&](std::size_t at) {
        float total = amount[at];
        for (int k = 0; k < 8; ++k) total += outflow[static_cast<std::ptrdiff_t>(at) + around[k]];
        amount[at] = total < layer.floor ? 0.0f : total;
    };
    // With 800 open cells, 100 marked ones still take the sparse way (800 > 800 is false), and 101
    // take the dense one.
    const bool dense = layer.active.size() * 8 > static_cast<std::size_t>(openCount);
    if (dense) {
        // Column by column, without branches, so that the compiler takes several places at a time; a closed cell
        // holds nothing, passes nothing and keeps nothing of what it gathers.
        const uint8_t* openAt = openCells.data();
        const uint8_t* openNear = openAround.data();
        const std::ptrdiff_t o0 = around[0], o1 = around[1], o2 = around[2], o3 = around[3];
        const std::ptrdiff_t o4 = around[4], o5 = around[5], o6 = around[6], o7 = around[7];
        const float floor = layer.floor;
        for (int32_t x = 1; x <= nestWidth; ++x) {
            const std::size_t first = cell(x, 1);
            for (std::size_t at = first; at < first + static_cast<std::size_t>(nestHeight); ++at) {
                const float kept = amount[at] * keep;
                const bool leaves = spread != 0.0f && openNear[at] > 0;
                // The 1 stands in for a count of 0, so that the division can be made for every
                // cell without a branch.
                const float parts = leaves ? static_cast<float>(openNear[at]) : 1.0f;
                outflow[at] = leaves ? kept * spread / parts : 0.0f;
                amount[at] = leaves ? kept - kept * spread : kept;
            }
        }
        for (int32_t x = 1; x <= nestWidth; ++x) {
            const std::size_t first = cell(x, 1);
            for (std::size_t at = first; at < first + static_cast<std::size_t>(nestHeight); ++at) {
                const float* out = outflow + at;
                float total = amount[at];
                total += out[o0];
                total += out[o1];
                total += out[o2];
                total += out[o3];
                total += out[o4];
                total += out[o5];
                total += out[o6];
                total += out[o7];
                // The single & evaluates both sides without a branch. The floor test is the same
                // comparison as in gather, so both ways drop the same amounts.
                const bool kept = (openAt[at] != 0) & !(total < floor);
                amount[at] = kept ? total : 0.0f;
            }
        }
        // The outflows are cleared only once every cell has gathered them.
        layer.active.resize(static_cast<std::size_t>(openCount));
        int32_t* listed = layer.active.data();
        std::size_t count = 0;
        uint8_t* flags = layer.listed.data();
        for (int32_t x = 1; x <= nestWidth; ++x) {
            const std::size_t first = cell(x, 1);
            for (std::size_t at = first; at < first + static_cast<std::size_t>(nestHeight); ++at) {
                outflow[at] = 0.0f;
                const bool marked = amount[at] != 0.0f;
                flags[at] = marked ? 1 : 0;
                listed[count] = static_cast<int32_t>(at);
                count += marked ? 1 : 0;
            }
        }
        layer.active.resize(count);
        return;
    }
    // Raising the stamp outdates all earlier touches without clearing the array. When the counter
    // wraps to 0 the array is cleared and counting restarts at 1; otherwise a very old stamp could
    // pass for a current one.
    if (++stamp == 0) {
        touchStamp.assign(touchStamp.size(), 0);
        stamp = 1;
    }
    touched.clear();
    auto touch = [&](std::size_t at) {
        if (touchStamp[at] == stamp) return;
        touchStamp[at] = stamp;
        touched.push_back(static_cast<int32_t>(at));
    };
    // The marked cells are touched as well, so that each of them gathers and meets the floor even
    // when nothing spreads.
    for (int32_t at : layer.active) {
        evaporate(static_cast<std::size_t>(at));
        touch(static_cast<std::size_t>(at));
    }
    if (spread != 0.0f) {
        for (int32_t at : layer.active) {
            for (int k = 0; k < 8; ++k) {
                const std::size_t next = static_cast<std::size_t>(at + around[k]);
                if (openCells[next] != 0) touch(next);
            }
        }
    }
    for (int32_t at : touched) gather(static_cast<std::size_t>(at));
    // Only the formerly active cells got an outflow, so clearing theirs leaves the whole array at
    // zero for the next update.
    for (int32_t at : layer.active) {
        outflow[static_cast<std::size_t>(at)] = 0.0f;
        layer.listed[static_cast<std::size_t>(at)] = 0;
    }
    layer.active.clear();
    for (int32_t at : touched) {
        if (amount[static_cast<std::size_t>(at)] == 0.0f) continue;
        layer.listed[static_cast<std::size_t>(at)] = 1;
        layer.active.push_back(at);
    }
}

// Walks the grid rather than the active list, whose order depends on the history of the run. A
// layer without amounts still gets its line, with an empty body.
void TMarks::writeOn(TTextWriter& file) const {
    for (const TLayer& layer : layers) {
        std::string line = "marks " + layer.name + " {";
        for (int32_t x = 1; x <= nestWidth; ++x) {
            for (int32_t y = 1; y <= nestHeight; ++y) {
                const float value = layer.amount[cell(x, y)];
                if (value == 0.0f) continue;
                line += std::to_string(x) + " " + std::to_string(y) + " " + exactText(value) + " ";
            }
        }
        file.writeLine(line + "}");
    }
}

// An empty body empties the layer and gives true. After a bad triple the earlier triples stay in
// the layer and its former amounts are gone. A place given twice gets the sum of both.
bool TMarks::readLayer(const std::string& name, const TStringList& tokens) {
    const int32_t index = layerOf(name);
    if (index < 0 || tokens.size() % 3 != 0) return false;
    TLayer& layer = layers[static_cast<std::size_t>(index)];
    // Cells outside the list already hold 0, so clearing the listed ones empties the layer.
    for (int32_t at : layer.active) {
        layer.amount[static_cast<std::size_t>(at)] = 0.0f;
        layer.listed[static_cast<std::size_t>(at)] = 0;
    }
    layer.active.clear();
    for (std::size_t i = 0; i < tokens.size(); i += 3) {
        int32_t x = 0;
        int32_t y = 0;
        float value = 0.0f;
        if (!readWhole(tokens[i], x) || !readWhole(tokens[i + 1], y) || !readExact(tokens[i + 2], value)) return false;
        if (x < 1 || y < 1 || x > nestWidth || y > nestHeight || !(value > 0.0f)) return false;
        deposit(index, x, y, value);
    }
    return true;
}
