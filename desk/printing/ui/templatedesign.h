// The designers the settings window opens: the bill and check-in report
// templates in the program folder, and the kitchen and dish-check ticket
// styles.
#pragma once

#include "desk/printing/ui/reportoutput.h"

class QWidget;

namespace lume::report {
class ReportDesigner;
}

namespace lume::desk {

class Session;

namespace printing {

// The designer on the template's file (created from the built-in template
// when missing), offering the fields its printing fills and previewing a
// sample; the caller shows it.
report::ReportDesigner* newReportTemplateDesigner(ReportTemplate which, QWidget* parent);
// Shows that designer modally and frees it once closed.
void openReportTemplateDesigner(QWidget* parent, ReportTemplate which);

// Shows the ticket-style designer modally and frees it once closed.
void openTicketLayoutDesigner(QWidget* parent, const Session& session);

} // namespace printing
} // namespace lume::desk
