// Painting tall parts in bands.
#include "foundation/ui/bandedpaint.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyleOptionSlider>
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

void BandedScrollBar::paintEvent(QPaintEvent* e)
{
    if (m_pressed || underMouse() || height() <= kBand) {
        QScrollBar::paintEvent(e);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatio();
    QImage band(QSize(width(), kBand) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter painter(this);
    const QRect area = e->rect();
    for (int y = area.top() - area.top() % kBand; y <= area.bottom(); y += kBand) {
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.translate(0, -y);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
        bandPainter.end();
        painter.drawImage(QPoint(0, y), band);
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

} // namespace lume
