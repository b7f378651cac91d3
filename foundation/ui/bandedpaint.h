// Painting tall widgets in short bands. Qt's raster engine hands every fill
// of more than about 96 spans (a gradient or a clipped fill taller than
// that) to its thread pool in pieces, and waking the pool costs more than
// the fill itself; clipped to bands of a few dozen scan lines, the same
// drawing stays on the painting thread and sets the same pixels.
#pragma once

#include <QScrollBar>
#include <QTabWidget>

#include <functional>

class QPainter;

namespace lume {

// Calls `paint` once per band of `area`, `painter` clipped to the band
// within the clip it had.
void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint);

// A scroll bar painted band by band through a small image (its style sets
// clips of its own, so a clip of the painter would not hold it to a band),
// while the mouse leaves it alone; under the mouse or pressed it paints as
// the stock one, which alone knows the part pressed or hovered.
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

// A tab widget whose pane frame (a fill clipped around the page's
// controls) is painted in bands, under the Fusion style; as the stock one
// under any other.
class BandedTabWidget : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace lume
