#pragma once
// The species' image table: named sets of square pictures cut from a picture file in IMAGES/,
// as the "graphics" section of a species file describes them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/canvas.h"
#include "text/dictionary.h"
#include "text/strutils.h"

class TTextWriter;

using TPictureList = std::vector<TBitmap>;

class TImagesDescriptor {
public:
    TImagesDescriptor() = default;
    TImagesDescriptor(const TImagesDescriptor&) = delete;
    TImagesDescriptor& operator=(const TImagesDescriptor&) = delete;

    // Set name -> its pictures (owned by `ownedLists`); a picture whose square lies wholly outside the
    // picture file is blank and held as an empty bitmap.
    TDictionary<TPictureList> imageLists;
    TStringList imageCounts;               // "name=count" lines, in insertion order
    int32_t imageSize = 20;                // side of every picture, in pixels
    std::string imageFile;                 // the picture file's name inside IMAGES/

    // The body of the "graphics" record: the second token is the image size, which also becomes
    // the display manager's cell size.
    void readGraphicsRecord(const TStringList& tokens);
    // Name/count pairs; the count of a name already listed is replaced.
    void readImageCounts(const TStringList& tokens);
    // Cuts the pictures of every listed name that has no set yet from IMAGES/ + imageFile, one row
    // per new name.
    void loadImages();
    // A copy of picture `number` (from 1) of the set `name`; a blank (white) picture when there is none.
    TBitmap pictureOf(const std::string& name, int32_t number) const;
    // The picture's width and height less its blank columns (left half) and rows (top half).
    static std::pair<int32_t, int32_t> visibleSize(const TBitmap& bitmap);
    // Draws picture `number` of the set `name` (or, when there is no such set, of the set named by the
    // part of `name` before its first "+") at pixel (px, py), white transparent. A name of neither set
    // (a class made without pictures) draws its stand-in, of a size that stays inside the cell wherever
    // the agent's draw offset puts it; a number beyond its set draws nothing.
    void drawPicture(TCanvas& canvas, const std::string& name, int32_t number, int32_t px, int32_t py) const;
    // The picture that shows a set name in a list: picture `number` of its set (or of the set of its part
    // before "+"), or its stand-in of the image size when it has no set.
    TBitmap shownPicture(const std::string& name, int32_t number) const;
    // The graphics section; only the count lines of the species' own types (`ownTypes`, compared
    // without regard to case with the name or its part before "+") are written.
    void fileOutGraphics(TTextWriter& file, const TStringList& ownTypes) const;

private:
    const TPictureList* setFor(const std::string& name) const;
    std::vector<std::unique_ptr<TPictureList>> ownedLists;
    mutable std::unordered_map<std::string, TBitmap> drawnStandIns;  // by name, as drawPicture draws them
};

// The stand-in picture of a name that has no pictures: on white, a disc of a colour chosen by the name
// with the first letter or digit of the name (upper case) in white, `side` pixels square.
TBitmap standInPicture(const std::string& name, int32_t side);
