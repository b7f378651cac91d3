// Painting tall parts in bands.
#include "foundation/ui/bandedpaint.h"

#include <QPaintEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace lume {

namespace {

// Fewer lines than the engine shares out (it splits from about 96 on).
constexpr int kBand = 64;

} // namespace

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& draw)
{
    for (int y = area.top(); y <= area.bottom(); y += kBand) {
        painter.save();
        painter.setClipRect(QRect(area.left(), y, area.width(), qMin(kBand, area.bottom() + 1 - y)), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

void BandedTabWidget::paintEvent(QPaintEvent* e)
{
    if (documentMode()) {
        QTabWidget::paintEvent(e);
        return;
    }
    // as the stock frame: the pane's rectangle as the layout placed it
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    QStylePainter painter(this);
    paintInBands(painter, e->rect(), [&] { painter.drawPrimitive(QStyle::PE_FrameTabWidget, option); });
}

} // namespace lume
