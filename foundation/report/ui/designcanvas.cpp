// Drawing the designer's page and editing its objects with mouse and keys.
#include "foundation/report/ui/designcanvas.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace lume::report {

namespace {

constexpr double kMinSizeMm = 1.0;
// There are 72 points to an inch of 25.4 mm, so one point is about 0.353 mm.
constexpr double kPointInMm = 25.4 / 72.0;
// Side of the square resize handle in pixels; being odd, it has a middle pixel that can sit
// exactly on the corner.
constexpr int kHandle = 7;
constexpr double kTextPaddingMm = 0.5;

double snap(double mm) { return std::round(mm / DesignCanvas::kSnapMm) * DesignCanvas::kSnapMm; }

// The captions are UTF-8 bytes and have to be decoded with QString::fromUtf8 before drawing. The
// switch has no default, so a compiler can warn when a new band type has no caption here.
const char* bandCaption(BandType type)
{
    switch (type) {
    case BandType::Title: return "报表标题";
    case BandType::PageHeader: return "页眉";
    case BandType::ColumnHeader: return "列标题";
    case BandType::Data: return "数据";
    case BandType::Summary: return "报表合计";
    case BandType::PageFooter: return "页脚";
    }
    return "";
}

} // namespace

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageCanvas"));
    // A plain widget takes no keyboard focus; without this policy the arrow and Delete keys would
    // not arrive in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    setPalette(p);
}

// Keeps the selection as far as its indices fit the new report. With item 3 selected and just two
// items in that band, the band stays selected and the item is dropped. A running drag is ended
// because its saved starting state belongs to the previous content. The widget is resized as well,
// since its size follows the paper and the bands.
void DesignCanvas::setReport(ReportTemplate* report)
{
    m_report = report;
    if (!m_report || m_band >= m_report->bands.size()) {
        m_band = m_item = -1;
    } else if (m_band >= 0 && m_item >= m_report->bands.at(m_band).items.size()) {
        m_item = -1;
    }
    m_drag = Drag::None;
    updateGeometry();
    resize(sizeHint());
    update();
}

// An item of -1 selects the band itself, and -1 for both selects nothing. Selecting the same thing
// again returns early, so listeners are not told about a change that did not happen.
void DesignCanvas::select(int band, int item)
{
    if (band == m_band && item == m_item) return;
    m_band = band;
    m_item = item;
    update();
    emit selectionChanged();
}

// Top of the band's content in pixels, just below its caption. For band 1 after a 14 mm band this
// is the page offset, the top margin, two captions and 14 mm. The number of bands itself is a
// valid argument, which sizeHint uses to find the end of the stack. A report must be set.
double DesignCanvas::bandTop(int band) const
{
    double y = kPageOffset + m_report->margins.top() * kPixelsPerMm;
    for (int b = 0; b < band; ++b) y += kBandCaption + m_report->bands.at(b).height * kPixelsPerMm;
    return y + kBandCaption;
}

QRect DesignCanvas::bandRect(int band) const
{
    if (!m_report || band < 0 || band >= m_report->bands.size()) return {};
    const double left = kPageOffset + m_report->margins.left() * kPixelsPerMm;
    return QRectF(left, bandTop(band), m_report->contentSize().width() * kPixelsPerMm,
                  m_report->bands.at(band).height * kPixelsPerMm)
        .toRect();
}

// A line may run to the left or upwards, which would give a negative width or height; normalizing
// turns it into a proper rectangle. Positions are in millimetres from the band's top left corner.
QRectF DesignCanvas::itemRectMm(const ReportItem& item) const
{
    if (item.kind == ReportItem::Kind::Line) return QRectF(item.from, item.to).normalized();
    return item.rect;
}

QRect DesignCanvas::itemRect(int band, int item) const
{
    if (!m_report || band < 0 || band >= m_report->bands.size()) return {};
    const ReportBand& b = m_report->bands.at(band);
    if (item < 0 || item >= b.items.size()) return {};
    const QRect area = bandRect(band);
    const QRectF mm = itemRectMm(b.items.at(item));
    QRect r = QRectF(area.left() + mm.x() * kPixelsPerMm, area.top() + mm.y() * kPixelsPerMm,
                     mm.width() * kPixelsPerMm, mm.height() * kPixelsPerMm)
                  .toRect();
    // A straight line is thin: give it some room to be grabbed.
    if (b.items.at(item).kind == ReportItem::Kind::Line) r.adjust(-3, -3, 3, 3);
    return r;
}

// For a line the handle sits on its "to" end, the end that resizing moves. It is computed from the
// point itself, because itemRect is normalized and widened and no longer tells which end is which.
// Both indices must be valid.
QRect DesignCanvas::handleRect(int band, int item) const
{
    const ReportItem& it = m_report->bands.at(band).items.at(item);
    QPoint corner;
    if (it.kind == ReportItem::Kind::Line) {
        const QRect area = bandRect(band);
        corner = QPointF(area.left() + it.to.x() * kPixelsPerMm, area.top() + it.to.y() * kPixelsPerMm).toPoint();
    } else {
        corner = itemRect(band, item).bottomRight();
    }
    return QRect(corner - QPoint(kHandle / 2, kHandle / 2), QSize(kHandle, kHandle));
}

QSize DesignCanvas::sizeHint() const
{
    if (!m_report) return {400, 300};
    const QSizeF paper = m_report->pageLayout().fullRect(QPageLayout::Millimeter).size();
    // bandTop adds the caption of a band that does not exist here, so it is taken off again. The
    // captions need room the paper does not have, so the drawn page may grow taller than the paper
    // instead of cutting off the last bands.
    double height = bandTop(int(m_report->bands.size())) - kBandCaption + m_report->margins.bottom() * kPixelsPerMm;
    height = qMax(height, paper.height() * kPixelsPerMm);
    return QSize(int(paper.width() * kPixelsPerMm) + 2 * kPageOffset, int(height) + 2 * kPageOffset);
}

// Objects are drawn in list order, so later ones cover earlier ones; hitTest searches in reverse
// to match. The selection comes last and cannot be hidden by a neighbouring object.
void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_report) return;
    const QSize hint = sizeHint();
    p.fillRect(QRect(kPageOffset, kPageOffset, hint.width() - 2 * kPageOffset, hint.height() - 2 * kPageOffset),
               Qt::white);
    for (int b = 0; b < m_report->bands.size(); ++b) {
        const ReportBand& band = m_report->bands.at(b);
        const QRect area = bandRect(b);
        const QRect caption(area.left(), area.top() - kBandCaption, area.width(), kBandCaption);
        p.fillRect(caption, b == m_band && m_item < 0 ? QColor(0xa8, 0xd0, 0xf0) : QColor(0xee, 0xee, 0xee));
        p.setPen(Qt::darkGray);
        // Text objects of the band before leave their font on the painter, so the caption has to
        // reset it.
        p.setFont(QFont());
        p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(bandCaption(band.type)));
        p.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // A one pixel pen draws one pixel beyond the given width and height; the adjustment keeps
        // the outline inside the area.
        p.drawRect(area.adjusted(0, 0, -1, -1));

        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem& item = band.items.at(i);
            const QRect r = itemRect(b, i);
            switch (item.kind) {
            case ReportItem::Kind::Text: {
                const FontSpec& spec = item.fontSet ? item.font : m_report->defaultFont;
                QFont font;
                font.setFamilies(spec.families());
                // The size goes from points through millimetres to pixels, so text keeps its
                // proportion to the page whatever the screen's resolution. Qt needs a pixel size
                // above zero, hence the lower limit of 1.
                font.setPixelSize(qMax(1, int(std::lround(spec.pointSize * kPointInMm * kPixelsPerMm))));
                font.setBold(spec.bold);
                font.setItalic(spec.italic);
                p.setFont(font);
                p.setPen(Qt::black);
                // The same room inside the box as the printed text has.
                const int pad = int(std::lround(kTextPaddingMm * kPixelsPerMm));
                // save and restore limit the clipping to this text; without them the border and
                // the objects after it would be clipped too.
                p.save();
                p.setClipRect(r);
                p.drawText(r.adjusted(pad, 0, -pad, 0), int(item.align) | (item.wrap ? Qt::TextWordWrap : 0), item.text);
                p.restore();
                // A box without a border still gets a dotted grey outline, so that it can be seen
                // and grabbed on the canvas.
                p.setPen(item.lineWidth > 0 ? QPen(Qt::black, qMax(1.0, item.lineWidth * kPixelsPerMm))
                                            : QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                break;
            }
            case ReportItem::Kind::Line: {
                p.setPen(QPen(Qt::black, qMax(1.0, item.lineWidth * kPixelsPerMm)));
                // Drawn from the end points and not from r, which has lost the direction of a
                // diagonal line.
                p.drawLine(QPointF(area.left() + item.from.x() * kPixelsPerMm, area.top() + item.from.y() * kPixelsPerMm),
                           QPointF(area.left() + item.to.x() * kPixelsPerMm, area.top() + item.to.y() * kPixelsPerMm));
                break;
            }
            case ReportItem::Kind::Frame:
                p.setPen(QPen(Qt::black, qMax(1.0, item.lineWidth * kPixelsPerMm)));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                break;
            case ReportItem::Kind::Picture: {
                const QImage image = QImage::fromData(item.imageData);
                // Empty or unreadable image data gives a null image; a crossed box then marks the
                // place. A readable one is stretched to fill its rectangle.
                if (image.isNull()) {
                    p.setPen(Qt::gray);
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                    p.drawLine(r.topLeft(), r.bottomRight());
                    p.drawLine(r.topRight(), r.bottomLeft());
                } else {
                    p.drawImage(r, image);
                }
                break;
            }
            }
        }
    }
    if (m_band >= 0 && m_item >= 0) {
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(itemRect(m_band, m_item).adjusted(-1, -1, 0, 0));
        p.fillRect(handleRect(m_band, m_item), QColor(0x20, 0x60, 0xd0));
    }
}

// Gives band and item for an object, the band alone for its caption or empty area, and -1 for both
// elsewhere. Objects are tested before the band's area, so one that reaches past its band can
// still be hit there.
void DesignCanvas::hitTest(const QPoint& pos, int* band, int* item) const
{
    *band = *item = -1;
    for (int b = 0; b < m_report->bands.size(); ++b) {
        const QRect area = bandRect(b);
        const QRect withCaption = area.adjusted(0, -kBandCaption, 0, 0);
        // The top-most object first: the last one drawn.
        for (int i = int(m_report->bands.at(b).items.size()) - 1; i >= 0; --i) {
            if (itemRect(b, i).adjusted(-1, -1, 1, 1).contains(pos)) {
                *band = b;
                *item = i;
                return;
            }
        }
        if (withCaption.contains(pos)) {
            *band = b;
            return;
        }
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_report || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    m_drag = Drag::None;
    m_dragChanged = false;
    // The handle is tested before anything else because part of it lies outside its object, where
    // hitTest could pick a neighbour or nothing. The extra 2 pixels on each side make the 7 pixel
    // square easier to catch.
    if (m_band >= 0 && m_item >= 0 && handleRect(m_band, m_item).adjusted(-2, -2, 2, 2).contains(pos)) {
        m_drag = Drag::Resize;
    } else {
        int band = -1, item = -1;
        hitTest(pos, &band, &item);
        select(band, item);
        if (item >= 0) m_drag = Drag::Move;
    }
    if (m_drag != Drag::None) {
        m_pressAt = pos;
        // The state at the press is kept, since mouseMoveEvent works out each position from it and
        // not from the previous one.
        m_original = m_report->bands.at(m_band).items.at(m_item);
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None || !m_report) return;
    const QPointF delta = QPointF(event->position().toPoint() - m_pressAt) / kPixelsPerMm;
    // The distance from the press point is snapped, not the position, so an object that started
    // between two steps keeps its offset. Starting from the original each time also keeps rounding
    // errors from adding up.
    const QPointF snapped(snap(delta.x()), snap(delta.y()));
    ReportItem moved = m_original;
    if (m_drag == Drag::Move) {
        if (moved.kind == ReportItem::Kind::Line) {
            // Kept inside its band's left and top edges.
            const QPointF shift(qMax(snapped.x(), -qMin(moved.from.x(), moved.to.x())),
                                qMax(snapped.y(), -qMin(moved.from.y(), moved.to.y())));
            moved.from += shift;
            moved.to += shift;
        } else {
            moved.rect.moveTopLeft(QPointF(qMax(0.0, moved.rect.x() + snapped.x()), qMax(0.0, moved.rect.y() + snapped.y())));
        }
    } else if (moved.kind == ReportItem::Kind::Line) {
        moved.to = QPointF(qMax(0.0, moved.to.x() + snapped.x()), qMax(0.0, moved.to.y() + snapped.y()));
    } else {
        moved.rect.setWidth(qMax(kMinSizeMm, moved.rect.width() + snapped.x()));
        moved.rect.setHeight(qMax(kMinSizeMm, moved.rect.height() + snapped.y()));
    }
    ReportItem& current = m_report->bands[m_band].items[m_item];
    // Movement too small to reach the next step changes nothing, so a plain click does not
    // announce a change.
    if (moved.rect == current.rect && moved.from == current.from && moved.to == current.to) return;
    // Sent once per drag and before the first write, while the report still holds its old content
    // for a listener to keep.
    if (!m_dragChanged) {
        emit aboutToChange();
        m_dragChanged = true;
    }
    // The item is looked up again instead of written through "current". A listener may have copied
    // the template just now, and Qt's lists share their data until a non-const access separates
    // them; the old reference could alter that copy.
    m_report->bands[m_band].items[m_item] = moved;
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    // The drag state is read first and cleared before the signal goes out, so a listener finds the
    // canvas idle. A whole drag ends in a single changed signal.
    const bool changedByDrag = m_drag != Drag::None && m_dragChanged;
    m_drag = Drag::None;
    m_dragChanged = false;
    if (changedByDrag) emit changed();
}

// The keyboard's counterpart to dragging, with the same limits: no position below 0, no side under
// 1 mm. A width of 1.5 reduced by 1 stops at 1.0. The distance is not snapped, and each call is a
// complete change with its own pair of signals. An object must be selected.
void DesignCanvas::shiftSelected(const QPointF& deltaMm, bool resize)
{
    ReportItem item = m_report->bands.at(m_band).items.at(m_item);
    if (resize) {
        if (item.kind == ReportItem::Kind::Line) {
            item.to = QPointF(qMax(0.0, item.to.x() + deltaMm.x()), qMax(0.0, item.to.y() + deltaMm.y()));
        } else {
            item.rect.setWidth(qMax(kMinSizeMm, item.rect.width() + deltaMm.x()));
            item.rect.setHeight(qMax(kMinSizeMm, item.rect.height() + deltaMm.y()));
        }
    } else if (item.kind == ReportItem::Kind::Line) {
        const QPointF shift(qMax(deltaMm.x(), -qMin(item.from.x(), item.to.x())),
                            qMax(deltaMm.y(), -qMin(item.from.y(), item.to.y())));
        item.from += shift;
        item.to += shift;
    } else {
        item.rect.moveTopLeft(QPointF(qMax(0.0, item.rect.x() + deltaMm.x()), qMax(0.0, item.rect.y() + deltaMm.y())));
    }
    emit aboutToChange();
    m_report->bands[m_band].items[m_item] = item;
    update();
    emit changed();
}

void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!m_report || m_band < 0 || m_item < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrows move by a millimetre, a tenth with Ctrl; with Shift they resize.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : 1.0;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: shiftSelected({-step, 0}, resize); break;
    case Qt::Key_Right: shiftSelected({step, 0}, resize); break;
    case Qt::Key_Up: shiftSelected({0, -step}, resize); break;
    case Qt::Key_Down: shiftSelected({0, step}, resize); break;
    // The canvas does not remove the object itself; it leaves that to whoever receives the signal.
    case Qt::Key_Delete: emit deleteRequested(); break;
    // Returns before accept, so that keys not used here keep the base class's handling and can
    // travel on to the parent widget.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace lume::report
