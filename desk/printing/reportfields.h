// What the designed bill and check-in reports can print: the names their
// printing fills, with a caption for the designer's list, and a sample of
// each for the designer's preview.
#pragma once

#include <QList>
#include <QString>

#include "desk/printing/billreport.h"

namespace lume::desk::printing {

// The bill's item lines are named apart from its variables, which share some
// names with them (Xfje, the bill's total; xfje, a line's amount).
inline const QString kReportLinePrefix = QStringLiteral("line.");

struct ReportField {
    QString name;      // as a template writes it between brackets
    QString caption;
};

// The bill's variables, then its lines' columns (with kReportLinePrefix).
QList<ReportField> billReportFields();
QList<ReportField> checkInReportFields();

// A bill and a check-in with made-up values in every field, for previews.
ReportJob sampleBillJob();
ReportJob sampleCheckInJob();

} // namespace lume::desk::printing
