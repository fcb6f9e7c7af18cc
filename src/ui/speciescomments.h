#pragma once
// The comment lines of a species file (lines that begin with "/"), which the species reader skips and
// its writer cannot give back: the browser keeps them from the file it opened and puts them back into
// the file it saves, each block before the record it stood before (the species, its picture record, a
// class, or a variable, stimulus or task of a class), or at the end when that record is gone.

#include <string>
#include <vector>

class TSpeciesComments {
public:
    // The comment blocks of a species file's text, with the blank lines inside them and between a block
    // and its record.
    static TSpeciesComments of(const std::string& fileText);
    // The text of a species file written by the species writer, with the blocks put back; lines end with
    // CR LF as the writer's do.
    std::string restoreInto(const std::string& writtenText) const;
    bool empty() const { return blocks.empty(); }

private:
    struct TBlock {
        std::string anchor;  // the record the block stood before; empty: the end of the file
        std::vector<std::string> lines;
    };
    std::vector<TBlock> blocks;
};
