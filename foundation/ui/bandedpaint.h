// Painting tall parts in bands. Qt's raster engine hands every blended fill
// taller than about a hundred scan lines to its thread pool in pieces, and
// waking the pool costs more than the fill: a tab widget's frame drawn in
// bands of fewer lines is drawn on the painting thread alone, each pixel as
// before.
#pragma once

#include <QTabWidget>

#include <functional>

class QPainter;

namespace lume {

// Runs `draw` once per band of `area`, the painter clipped to the band.
void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& draw);

// A tab widget whose frame is drawn in bands.
class BandedTabWidget : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace lume
