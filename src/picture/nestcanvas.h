#pragma once
// The bitmap of the nest picture: a QImage that the core draws on through the TCanvas interface. The
// simulation window shows it; headless pictures and movies draw the nest on one of their own.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <functional>
#include <string>
#include <vector>

#include "display/canvas.h"

// Every drawing raises the change notification, as a canvas whose owner repaints when it changes; the
// simulation window swaps the notification for one that does nothing while drawings are to pile up unseen.
class TNestCanvas : public TCanvas {
public:
    TNestCanvas(int width, int height);

    QImage image;                    // RGB32, white at creation
    std::function<void()> onChange;  // the change notification; may be empty

    void fillRect(const TRect& rect, TColour colour) override;
    void drawBitmap(const TBitmap& bitmap, int x, int y, TColour transparent) override;
    // Writes a text with its top-left corner at (x, y); an empty text draws nothing but still raises the
    // change notification.
    void textOut(int x, int y, const std::string& text);

    // The part of the picture drawn since the last call, so that a repaint covers only what changed.
    QRegion takeChanges();

private:
    void changed();
    void touch(const QRect& rect);
    static constexpr std::size_t maxChanges = 512;  // beyond it the whole picture counts as changed
    std::vector<QRect> changes;
    bool allChanged = true;
};
