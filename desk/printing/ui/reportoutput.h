// The designed reports of bills and check-ins: their template files beside
// the program (a built-in default when the file is missing), shown in the
// print preview, printed, or written to a PDF.
#pragma once

#include <QString>

#include "desk/printing/billreport.h"
#include "foundation/report/reportdata.h"

namespace lume::desk::printing {

enum class ReportTemplate {
    Bill,      // ReportFile/kfSyzd.rmf
    CheckIn,   // ReportFile/Kfzd.rmf
};

// The template file's path in the program folder.
QString reportTemplatePath(ReportTemplate which);

// A template names the variables as they are and the lines' columns behind
// "line." ([line.xfxx_xmmc], [line.xfje]).

// The template the suite ships for the file, used while the file is missing.
QString defaultTemplateXml(ReportTemplate which);
// What the report prints of the job.
report::ReportData reportDataOf(const ReportJob& job);

// The preview when job.preview, else the default printer.
void outputReport(ReportTemplate which, const ReportJob& job);

// Writes the report to a PDF file; false when it could not be rendered.
bool reportToPdf(ReportTemplate which, const ReportJob& job, const QString& pdfPath);

} // namespace lume::desk::printing
