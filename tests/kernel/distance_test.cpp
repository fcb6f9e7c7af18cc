// Distances between places: the breadth-first search over accessible neighbours, checked against a plain
// all-pairs search over the code table.

#include <random>

#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

// The search as written: rings of accessible neighbours, diagonal steps counting one, only places that are
// not obstacles entered; the start, obstacles and unreachable places keep 0.
std::vector<int32_t> referenceTable(int32_t fromX, int32_t fromY) {
    int32_t w = displayManager.nestWidth;
    int32_t h = displayManager.nestHeight;
    auto at = [h](int32_t x, int32_t y) { return static_cast<std::size_t>((x - 1) * h + (y - 1)); };
    auto accessible = [w, h](int32_t x, int32_t y, int k, int32_t& nx, int32_t& ny) {
        nx = x + directions[k].dx;
        ny = y + directions[k].dy;
        return nx >= 1 && nx <= w && ny >= 1 && ny <= h && nestCodes[nx][ny] != codeObstacle;
    };
    std::vector<int32_t> table(static_cast<std::size_t>(w * h), 0);
    std::vector<std::pair<int32_t, int32_t>> frontier;
    for (int k = 0; k < 8; ++k) {
        int32_t nx = 0, ny = 0;
        if (accessible(fromX, fromY, k, nx, ny)) frontier.emplace_back(nx, ny);
    }
    int32_t d = 1;
    while (!frontier.empty()) {
        auto ring = frontier;
        for (auto [x, y] : ring) table[at(x, y)] = d;
        frontier.clear();
        for (auto [x, y] : ring) {
            for (int k = 0; k < 8; ++k) {
                int32_t nx = 0, ny = 0;
                if (!accessible(x, y, k, nx, ny)) continue;
                bool queued = std::find(frontier.begin(), frontier.end(), std::make_pair(nx, ny)) != frontier.end();
                if (table[at(nx, ny)] == 0 && !queued && !(nx == fromX && ny == fromY)) frontier.emplace_back(nx, ny);
            }
        }
        ++d;
    }
    return table;
}

class WorldDistance : public TWorldTest {
protected:
    // Every entry of every place's table, and the steps perception reads between every two places, against the
    // reference search.
    void expectReferenceDistances() {
        int32_t w = displayManager.nestWidth;
        int32_t h = displayManager.nestHeight;
        for (int32_t fx = 1; fx <= w; ++fx) {
            for (int32_t fy = 1; fy <= h; ++fy) {
                std::vector<int32_t> expected = referenceTable(fx, fy);
                TAgentsPlace* from = simulation->placeAt(fx, fy);
                for (int32_t tx = 1; tx <= w; ++tx) {
                    for (int32_t ty = 1; ty <= h; ++ty) {
                        int32_t want = expected[static_cast<std::size_t>((tx - 1) * h + (ty - 1))];
                        ASSERT_EQ(from->distanceTo(tx, ty), want) << fx << "@" << fy << " to " << tx << "@" << ty;
                        ASSERT_EQ(stepsBetween(*from, *simulation->placeAt(tx, ty)), want)
                            << "perceived at " << fx << "@" << fy << " from " << tx << "@" << ty;
                    }
                }
            }
        }
    }
};

TEST_F(WorldDistance, TablesMatchThePlainSearchOnNestsWithWallsGapsAndClosedRooms) {
    const std::vector<std::vector<std::string>> nests = {
        {"....."},
        {"....", "....", "....", "...."},
        {".....", ".....", "###.#", "....."},        // a wall with one gap
        {"..#..", "..#..", ".#...", "#...."},        // a diagonal passage between two obstacles
        {".......", ".###...", ".#.#...", ".###..."},  // a closed room of one place
        {"#.#", "###", "#.#"},                       // places cut off by obstacles
        {"."},
    };
    for (const auto& rows : nests) {
        SCOPED_TRACE(rows[0]);
        buildWorld(rows);
        expectReferenceDistances();
        simulation.reset();
    }
}

TEST_F(WorldDistance, TablesMatchThePlainSearchOnRandomNests) {
    std::mt19937 generator(7);
    for (int round = 0; round < 6; ++round) {
        std::vector<std::string> rows(9, std::string(12, '.'));
        for (auto& row : rows) {
            for (char& c : row) c = generator() % 100 < 30 ? '#' : '.';
        }
        buildWorld(rows);
        expectReferenceDistances();
        simulation.reset();
    }
}

TEST_F(WorldDistance, StatedExamples) {
    buildWorld({".......", ".###...", ".#.#...", ".###..."});
    // The place walled in on all eight sides: no accessible neighbour, a table of zeros, and unreachable from
    // outside.
    TAgentsPlace* room = simulation->placeAt(3, 3);
    for (TAgentsPlace* neighbour : room->accessibleNeighbours) EXPECT_EQ(neighbour, nullptr);
    EXPECT_EQ(room->distanceTo(1, 1), 0);
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(3, 3), 0);
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(1, 1), 0);  // the place itself
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(2, 2), 0);  // an obstacle
    simulation.reset();

    // Around a wall through its one gap at column 4: 6 steps where the straight way would take 2.
    buildWorld({".....", ".....", "###.#", "....."});
    EXPECT_EQ(simulation->placeAt(1, 2)->distanceTo(1, 4), 6);
    simulation.reset();

    buildWorld({"..#..", "..#..", ".#...", "#...."});
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(5, 1), 4);  // (2,2) -> (3,3) between two obstacles
}

TEST_F(WorldDistance, NeighboursAtCornersAndInANestOfOnePlace) {
    buildWorld({"."});
    TAgentsPlace* only = simulation->placeAt(1, 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(only->neighbours[k], nullptr);
    EXPECT_EQ(only->distanceTo(1, 1), 0);
    simulation.reset();

    buildWorld({"..", ".#"});
    TAgentsPlace* corner = simulation->placeAt(1, 1);
    for (int k = 0; k < 8; ++k) {
        bool inside = k == 2 || k == 3 || k == 4;
        EXPECT_EQ(corner->neighbours[k] != nullptr, inside) << k;
    }
    EXPECT_EQ(corner->neighbours[3], simulation->placeAt(2, 2));
    EXPECT_EQ(corner->accessibleNeighbours[3], nullptr);  // an obstacle
    EXPECT_EQ(corner->accessibleNeighbours[2], simulation->placeAt(2, 1));
}

TEST_F(WorldDistance, TablesBeyondTheBudgetAreDroppedAndComputedAgain) {
    buildWorld({"..........", "....#.....", "....#.....", "....#.....", ".........."});
    const std::size_t table = 50;  // entries of one table of this nest
    simulation->distanceBudget = 3 * table;
    expectReferenceDistances();
    expectReferenceDistances();  // every table was dropped since: all are computed again
    EXPECT_LE(simulation->distanceBytes(), 3 * table * sizeof(uint16_t));
    EXPECT_GE(simulation->distanceSearches, 100);
}

TEST_F(WorldDistance, NoTablesBeforeTheNeighbourhoodsAreBuilt) {
    buildWorld({"...", "..."}, false);
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(3, 2), 0);
    EXPECT_EQ(simulation->distanceBytes(), 0U);
    simulation->buildNeighbourhoods();
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(3, 2), 2);
}

}  // namespace
