// Painting in bands.
#include "foundation/ui/bandedpaint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

namespace lume {

namespace {
// Under the engine's threshold even where a clip splits each line in two.
constexpr int kBandLines = 40;
} // namespace

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint)
{
    for (int top = area.top(); top <= area.bottom(); top += kBandLines) {
        painter.setClipRect(QRect(area.left(), top, area.width(), qMin(kBandLines, area.bottom() - top + 1)));
        paint();
    }
    painter.setClipping(false);
}

void BandedTabWidget::paintEvent(QPaintEvent* e)
{
    // only a style known to keep the painter's clip while it draws the frame
    // (one that set a clip of its own would draw the frame again per band)
    if (documentMode() || style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QTabWidget::paintEvent(e);
        return;
    }
    QStyleOptionTabWidgetFrame frame;
    initStyleOption(&frame);
    frame.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &frame, this);
    QPainter p(this);
    paintInBands(p, e->rect(), [&] { style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this); });
}

} // namespace lume
