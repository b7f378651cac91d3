// The report designer's page: the template's bands drawn to scale, one under
// the other, with their objects, which the mouse and the arrow keys select,
// move and resize.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "foundation/report/reporttemplate.h"

namespace lume::report {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPixelsPerMm = 4.0;
    static constexpr double kSnapMm = 0.5;   // a dragged object lands on this grid
    static constexpr int kPageOffset = 16;   // the paper's corner, in pixels
    static constexpr int kBandCaption = 16;  // the strip above each band naming it

    explicit DesignCanvas(QWidget* parent = nullptr);

    // The template drawn and edited (not owned); call again after replacing it.
    void setReport(ReportTemplate* report);

    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }   // -1: the band itself, or nothing
    void select(int band, int item);

    // Where a band's area and an object are drawn, in the canvas's pixels.
    QRect bandRect(int band) const;
    QRect itemRect(int band, int item) const;

    QSize sizeHint() const override;

signals:
    void selectionChanged();
    // Before and after the canvas changes the template itself, so the
    // designer can keep an undo step and refresh its panel.
    void aboutToChange();
    void changed();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize };

    double bandTop(int band) const;   // pixels
    QRectF itemRectMm(const ReportItem& item) const;
    QRect handleRect(int band, int item) const;
    void hitTest(const QPoint& pos, int* band, int* item) const;
    // Moves or resizes the selected object by a distance in millimetres.
    void shiftSelected(const QPointF& deltaMm, bool resize);

    ReportTemplate* m_report = nullptr;
    int m_band = -1;
    int m_item = -1;
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    ReportItem m_original;   // the dragged object as it was at the press
    bool m_dragChanged = false;
};

} // namespace lume::report
