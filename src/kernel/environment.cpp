/*
 * Holds the global environment and prepares two tables that searches over the nest rely on. One is
 * a fixed order of places by the text of their names, built once. The other is the layout, rebuilt
 * from the current simulation: which cells are open, and which group of mutually reachable cells
 * each belongs to.
 */
#include "kernel/environment.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kernel/environmentparts.h"

std::unique_ptr<TEnvironment> environment;
TPerceptionEngine* TEnvironment::substitute = nullptr;

const TPlaceNameOrder& placeNameOrder() {
    // Built at the first call and covering the largest nest, so it does not depend on the current
    // nest's size. The two vectors are inverses of each other; cells that are no place keep rank
    // -1.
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


int32_t cellAtPlaceNameRank(int32_t rank) { return placeNameOrder().cellOfRank[static_cast<std::size_t>(rank)]; }

// ---------------------------------------------------------------------------------------------- the layout

void TEnvironment::rebuildLayout() {
    TLayout& l = *layout;
    const TSimulation* current = simulation.get();
    bool ready = current != nullptr && current->placesReady;
    l.simulation = current;
    l.ready = ready;
    l.version = ready ? current->layoutVersion : 0;
    perceptionStepsMade = false;
    // Fields worked out for the old layout no longer hold, whether or not a new one is ready.
    for (const auto& emissions : names) {
        if (emissions) emissions->fieldStale = true;
    }
    std::fill(l.open.begin(), l.open.end(), TRow{});
    std::fill(l.group.begin(), l.group.end(), -1);
    std::fill(l.openCell.begin(), l.openCell.end(), uint8_t{0});
    l.groups = 0;
    // The tables are cleared before this exit, so without a ready simulation no cell is open and
    // there are no groups.
    if (!ready) return;
    l.width = TSimulation::nestWidth();
    l.height = TSimulation::nestHeight();
    for (int32_t y = 1; y <= l.height; ++y) {
        for (int32_t x = 1; x <= l.width; ++x) {
            const TAgentsPlace* place = current->placeAt(x, y);
            if (place == nullptr || place->isObstacle()) continue;
            // One bit per column, 64 to a word: x = 70 sets bit 6 of word 1.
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
            // A cell is numbered when it is queued, not when it is taken out, so it enters the
            // queue only once.
            l.group[static_cast<std::size_t>(cellOf(x, y))] = number;
            // The queue grows during the loop, so it is walked by index; push_back could
            // invalidate iterators.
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
    // Group numbers run from 0 to groups - 1 and index these vectors directly; -1 stands for no
    // cell yet.
    l.groupBest.assign(static_cast<std::size_t>(l.groups), 0);
    l.groupBestCell.assign(static_cast<std::size_t>(l.groups), -1);
}
