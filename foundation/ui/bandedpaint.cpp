// Painting in bands.
#include "foundation/ui/bandedpaint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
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

void BandedScrollBar::paintEvent(QPaintEvent* e)
{
    // the image's bounds clip each band; under the engine's threshold with one span a line
    constexpr int kImageLines = 90;
    if (underMouse() || isSliderDown()) {
        QScrollBar::paintEvent(e);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const QRect all = e->rect();
    const qreal ratio = devicePixelRatioF();
    QImage band(QSize(all.width(), qMin(kImageLines, all.height())) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter p(this);
    for (int top = all.top(); top <= all.bottom(); top += kImageLines) {
        band.fill(Qt::transparent);
        {
            QPainter b(&band);
            b.translate(-all.left(), -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &b, this);
        }
        p.drawImage(QPoint(all.left(), top), band, QRect(QPoint(0, 0), QSize(all.width(), qMin(kImageLines, all.bottom() - top + 1)) * ratio));
    }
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
