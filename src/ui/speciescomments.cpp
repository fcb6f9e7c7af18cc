#include "ui/speciescomments.h"

#include <algorithm>

#include "text/strutils.h"

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool isComment(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '/';
}

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Names the records that comments can stand before, the items of a class by their class: the same
// record gets the same name in the file read and in the file written, whatever order the writer uses.
class TAnchors {
public:
    std::string of(const std::string& line) {
        const std::string keyword = keywordOf(line);
        if (keyword == "class") owner = recordName(line);
        if (keyword == "species" || keyword == "graphics" || keyword == "class") return keyword + " " + recordName(line);
        if (keyword == "var" || keyword == "stim" || keyword == "task") return owner + "." + keyword + " " + recordName(line);
        if (keyword == "endclass") return "endclass " + owner;
        return {};
    }

private:
    std::string owner;
};

}  // namespace

TSpeciesComments TSpeciesComments::of(const std::string& fileText) {
    TSpeciesComments comments;
    TAnchors anchors;
    std::vector<std::string> pending;  // a block whose record is not read yet, from its first comment
    for (const std::string& line : splitLines(fileText)) {
        if (isComment(line) || (!pending.empty() && isBlank(line))) {
            pending.push_back(line);
            continue;
        }
        if (isBlank(line)) continue;
        const std::string anchor = anchors.of(line);
        if (pending.empty() || anchor.empty()) continue;
        comments.blocks.push_back({anchor, std::move(pending)});
        pending.clear();
    }
    while (!pending.empty() && isBlank(pending.back())) pending.pop_back();
    if (!pending.empty()) comments.blocks.push_back({std::string(), std::move(pending)});
    return comments;
}

std::string TSpeciesComments::restoreInto(const std::string& writtenText) const {
    std::vector<bool> placed(blocks.size(), false);
    std::vector<std::string> out;
    TAnchors anchors;
    for (const std::string& line : splitLines(writtenText)) {
        const std::string anchor = anchors.of(line);
        if (!anchor.empty()) {
            // Before a class's heading line ("--- Definition of ... class ---") rather than between the two.
            std::size_t at = out.size();
            if (keywordOf(line) == "class" && at > 0 && out[at - 1].rfind("---", 0) == 0) --at;
            // A file's header stays its first lines, before the blank line the writer starts with.
            if (keywordOf(line) == "species" && std::all_of(out.begin(), out.end(), isBlank)) at = 0;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                if (placed[b] || blocks[b].anchor != anchor) continue;
                placed[b] = true;
                out.insert(out.begin() + static_cast<long>(at), blocks[b].lines.begin(), blocks[b].lines.end());
                at += blocks[b].lines.size();
            }
        }
        out.push_back(line);
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (!placed[b]) out.insert(out.end(), blocks[b].lines.begin(), blocks[b].lines.end());
    }
    std::string text;
    for (const std::string& line : out) text += line + "\r\n";
    return text;
}
