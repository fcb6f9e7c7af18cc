#pragma once
// The nest picture as the Graphics page of the simulation window shows it: the nest that the core draws, each
// of its pixels scaled to a square of a whole zoom factor, and over every place where two or more agents stand
// a small count. The window, the headless pictures of orlix-plot and the movies all paint it through these
// functions, so that one state of a colony gives the same pixels everywhere.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;

// Where the places lie on the unscaled picture, and how many agents stand on each.
struct TPlaceLayout {
    QPoint origin;                                       // the top-left pixel of place (1, 1)
    int side = 0;                                        // the side of a place in pixels; 0 draws no counts
    std::function<int(int32_t x, int32_t y)> stackedAt;  // agents standing on place (x, y); empty draws no counts
};

// The layout of the current world: the display manager's geometry, and the active agents of each place of
// the simulation.
TPlaceLayout worldLayout();

// The current world's nest drawn whole on a new white canvas of the display manager's size, as the window
// draws it after a full refresh; the display manager's canvas and switch are as they were afterwards.
QImage drawWorldNest();

// Paints the part `exposed` (in zoomed pixels) of `base` scaled by `zoom`, each pixel a sharp square.
void paintNestPixels(QPainter& painter, const QImage& base, int zoom, const QRect& exposed);
// Paints the counts of the places under `exposed` (in zoomed pixels).
void paintPlaceCounts(QPainter& painter, int zoom, const TPlaceLayout& layout, const QRect& exposed);
// Both: the pixels, then the counts over them.
void paintNest(QPainter& painter, const QImage& base, int zoom, const TPlaceLayout& layout, const QRect& exposed);

// What one picture shows: the nest at a whole zoom or, when `size` is valid, fitted into that size (the
// largest whole zoom at which it fits, at least 1, centred on white; a nest too large even at zoom 1 is
// scaled down smoothly to fit).
struct TNestFrame {
    QImage base;
    TPlaceLayout layout;
    int zoom = 1;
    QSize size;
};

// The size of the frame's picture in pixels.
QSize frameSize(const TNestFrame& frame);
// Paints the frame from the painter's origin.
void paintFrame(QPainter& painter, const TNestFrame& frame);
// The frame as an RGB32 image.
QImage frameImage(const TNestFrame& frame);
// Writes the frame to `path`: SVG by the extension .svg (the nest's pixels as an embedded image, the counts
// as text), otherwise a picture file of the format its extension names (PNG, BMP, JPEG). Never writes
// through a link at `path`. An EInOutError names a path that cannot be written.
void writeFrame(const TNestFrame& frame, const std::string& path);
