// Painting tall parts in bands. Qt's raster engine hands every blended fill
// taller than about a hundred scan lines to its thread pool in pieces, and
// waking the pool costs more than the fill: a tab widget's frame drawn in
// bands of fewer lines is drawn on the painting thread alone, each pixel as
// before.
#pragma once

#include <QScrollBar>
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

// A scroll bar drawn a band at a time through a small image while no
// pointer is over it or pressing it (the stock painting shows those states).
// The style replaces the painter's clip inside a scroll bar, so the bands
// are images rather than clips; the style covers every pixel of it, so the
// image is copied as drawn.
class BandedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
private:
    bool m_pressed = false;
};

} // namespace lume
