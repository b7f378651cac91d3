// Opening the report and ticket-style designers.
#include "desk/printing/ui/templatedesign.h"

#include "desk/domain/session.h"
#include "desk/printing/reportfields.h"
#include "desk/printing/ui/ticketlayoutdesigner.h"
#include "foundation/report/ui/reportdesigner.h"

namespace lume::desk::printing {

// The file path and the built-in XML come from the same functions the printing uses, so designer
// and printing work on one template.
report::ReportDesigner* newReportTemplateDesigner(ReportTemplate which, QWidget* parent)
{
    // One flag picks both the field list and the sample job, which keeps the fields offered in
    // step with the preview's data.
    const bool bill = which == ReportTemplate::Bill;
    QList<report::DesignerField> fields;
    for (const ReportField& f : bill ? billReportFields() : checkInReportFields()) fields.append({f.name, f.caption});
    return new report::ReportDesigner(reportTemplatePath(which), defaultTemplateXml(which), fields,
                                      reportDataOf(bill ? sampleBillJob() : sampleCheckInJob()), parent);
}

void openReportTemplateDesigner(QWidget* parent, ReportTemplate which)
{
    auto* designer = newReportTemplateDesigner(which, parent);
    // The designer frees itself on closing, so the pointer must not be used after exec() returns.
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->exec();
}

void openTicketLayoutDesigner(QWidget* parent, const Session& session)
{
    auto* designer = new TicketLayoutDesigner(session.db, session.account.code, session.siteCode(), parent);
    // As above, nothing may touch the designer once exec() is back.
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->exec();
}

} // namespace lume::desk::printing
