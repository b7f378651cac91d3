// Painting in bands.
#include "foundation/ui/bandedpaint.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionTabWidgetFrame>

namespace lume {

namespace {
// Under the engine's threshold even where a clip splits each line in two.
constexpr int kBandLines = 40;
// An image's bounds clip its band to one span a line.
constexpr int kImageLines = 90;
} // namespace

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint)
{
    for (int top = area.top(); top <= area.bottom(); top += kBandLines) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), qMin(kBandLines, area.bottom() - top + 1)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

void BandedScrollBar::paintEvent(QPaintEvent* e)
{
    if (m_pressed || underMouse() || isSliderDown()) {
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
        p.drawImage(QPoint(all.left(), top), band,
                    QRect(QPoint(0, 0), QSize(all.width(), qMin(kImageLines, all.bottom() - top + 1)) * ratio));
    }
}

void BandedScrollBar::mousePressEvent(QMouseEvent* e)
{
    m_pressed = true;
    QScrollBar::mousePressEvent(e);
}

void BandedScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    QScrollBar::mouseReleaseEvent(e);
    m_pressed = e->buttons() != Qt::NoButton;
}

void BandedTabWidget::paintEvent(QPaintEvent* e)
{
    // only a style known to keep the painter's clip while it draws the frame
    // (one that set a clip of its own would draw the frame again per band)
    if (documentMode() || style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QTabWidget::paintEvent(e);
        return;
    }
    // as the stock frame: the pane's rectangle as the layout placed it
    QStyleOptionTabWidgetFrame frame;
    initStyleOption(&frame);
    frame.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &frame, this);
    QPainter p(this);
    paintInBands(p, e->rect(), [&] { style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this); });
}

} // namespace lume
