#pragma once
// The species' image table: named sets of square pictures cut from a picture file in IMAGES/,
// as the "graphics" section of a species file describes them.

#include <cstdint>
#include <memory>
#include <string>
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
    // part of `name` before its first "+") at pixel (px, py), white transparent. Draws nothing when
    // there is no such picture.
    void drawPicture(TCanvas& canvas, const std::string& name, int32_t number, int32_t px, int32_t py) const;
    // The graphics section; only the count lines of the species' own types (`ownTypes`, compared
    // without regard to case with the name or its part before "+") are written.
    void fileOutGraphics(TTextWriter& file, const TStringList& ownTypes) const;

private:
    const TPictureList* setFor(const std::string& name) const;
    std::vector<std::unique_ptr<TPictureList>> ownedLists;
};
