// The text of a PDF as poppler's pdftotext reads it, for tests of printed reports.
#pragma once

#include <QString>
#include <QStringList>

namespace lume::report {
class ReportTemplate;
class ReportData;
}

namespace lume::test {

// The text of every page, in layout order (texts on one line stay on one line).
// An empty list when the file cannot be read.
QStringList pdfPages(const QString& pdfPath);
// All pages joined by form feeds, as pdftotext writes them.
QString pdfText(const QString& pdfPath);

// Renders the report to a temporary PDF and returns its pages' text.
QStringList renderedReportPages(const report::ReportTemplate& tpl, const report::ReportData& data);

} // namespace lume::test
