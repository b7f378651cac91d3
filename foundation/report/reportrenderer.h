// Renders a report template over its data: to a PDF file, a printer, or Qt's
// print preview. Layout is done first, so every page knows the page count.
#pragma once

#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"
#include "foundation/report/valueformat.h"

#include <QString>

class QPrinter;
class QWidget;
class QPagedPaintDevice;

namespace lume::report {

// One band placed on a page: which band, its top in mm from the top margin,
// and the data row it shows (-1 outside the data band).
struct PlacedBand {
    const ReportBand* band = nullptr;
    double top = 0;
    int row = -1;
};
using PageLayoutPlan = QList<QList<PlacedBand>>;   // pages, each its bands in order

// Where each band goes: title, page header and column header, rows while they
// fit above the page footer, then the summary; a new page repeats the page
// header (and the column header while rows remain). A band taller than a page
// is put on a page of its own rather than lost.
PageLayoutPlan layOutPages(const ReportTemplate& tpl, const ReportData& data);

// The text a text item prints for a row (-1 outside the data band) on a page.
QString resolveText(const ReportItem& item, const ReportData& data, int row, int page, int pageCount);

// Paints the laid-out pages on a device whose page layout is already set.
bool paintReport(const ReportTemplate& tpl, const ReportData& data, QPagedPaintDevice& device);

// Writes the report to a PDF file; false with `error` set when it cannot be written.
bool renderToPdf(const ReportTemplate& tpl, const ReportData& data, const QString& path,
                 QString* error = nullptr);
// Prints on the printer, with the template's paper and orientation.
bool printReport(const ReportTemplate& tpl, const ReportData& data, QPrinter& printer);
// Shows Qt's print preview (modal, objectName "ReportPreview"), from which the
// user may print.
void previewReport(const ReportTemplate& tpl, const ReportData& data, QWidget* parent);

} // namespace lume::report
