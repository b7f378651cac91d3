// The front desk's settings window.
#include "desk/settings/ui/settingswindow.h"

#include <QKeyEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/printing/ui/templatedesign.h"
#include "desk/settings/ui/devicepages.h"
#include "desk/settings/ui/receiptpage.h"
#include "desk/settings/ui/ticketpage.h"

namespace lume::desk::settings {

// Builds the settings dialog as a tab widget of six pages inside a scroll area and supplies the
// printer names it can offer. The constructor creates the pages, wires their callbacks and loads
// their stored options. Showing the window then sizes it once, fills the ticket pages' categories
// and runs the receipt layout choice. Function keys are handled for the whole window, and F9 and
// F5 go to the receipt page whichever tab is in front.
QStringList installedPrinters() { return QPrinterInfo::availablePrinterNames(); }

SettingsWindow::SettingsWindow(Session& session, const DeskServices& services, QWidget* parent,
                               const QStringList& printers)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFqtsz"));
    setWindowTitle(QStringLiteral("系统设置"));
    auto* v = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // the pages scroll where the screen is smaller than the tallest of them
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PagesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the tab widget grow with the dialog; scroll bars appear once the viewport is smaller
    // than the pages' minimum size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(pages);
    v->addWidget(scroll);

    // The page callbacks run long after this constructor returns, so they capture a copy of the
    // services. The session is captured by reference and must outlive the window.
    const DeskServices follow = services;
    receipt = new ReceiptPage(session.db, session.account.code, printers, pages);
    kitchen = new TicketPage(TicketKind::Kitchen, session.db, printers, pages);
    dishCheck = new TicketPage(TicketKind::DishCheck, session.db, printers, pages);
    for (TicketPage* p : {kitchen, dishCheck}) {
        p->setSaved([follow] { follow.ticketSettingsSaved(); });
        p->setStyleDesigner([this, &session] { printing::openTicketLayoutDesigner(this, session); });
    }
    connect(receipt->designBillButton, &QPushButton::clicked, this,
            [this] { printing::openReportTemplateDesigner(this, printing::ReportTemplate::Bill); });
    connect(receipt->designCheckInButton, &QPushButton::clicked, this,
            [this] { printing::openReportTemplateDesigner(this, printing::ReportTemplate::CheckIn); });
    externalDevices = new ExternalDevicesPage(session, nullptr, pages);
    rules = new RulesPage(session, [follow] { follow.followOptions(); }, pages);
    otherDevices = new OtherDevicesPage([&session] { loadDevices(session); }, pages);
    pages->addTab(receipt, QStringLiteral("账单打印设置"));
    pages->addTab(kitchen, QStringLiteral("后厨单打印设置"));
    pages->addTab(dishCheck, QStringLiteral("划菜单打印设置"));
    pages->addTab(externalDevices, QStringLiteral("其它外接设备设置"));
    pages->addTab(rules, QStringLiteral("其它设置"));
    pages->addTab(otherDevices, QStringLiteral("其它设备"));

    receipt->load();
    kitchen->load();
    dishCheck->load();
    externalDevices->load();
    otherDevices->load();
    rules->load();
}

void SettingsWindow::showEvent(QShowEvent* e)
{
    // Sizing happens on the first show only, so a size the user has set since is kept when the
    // window is shown again.
    if (!m_sized) {
        // as large as the pages want, within the screen and a 1366×768 one
        m_sized = true;
        // The smaller value wins in each dimension: with 1280×720 available and the 1366×768
        // limit, the bound is 1280×680, as 40 pixels of height are held back.
        QSize most(kMaxWidth, kMaxHeight);
        if (const QScreen* s = screen()) most = most.boundedTo(s->availableGeometry().size() - QSize(0, 40));
        const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
        // The extra scroll bar width keeps a vertical bar from covering page width and so forcing
        // a horizontal one.
        const QSize wanted = pages->sizeHint() + QSize(margins + style()->pixelMetric(QStyle::PM_ScrollBarExtent), margins);
        resize(wanted.boundedTo(most));
    }
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Going on would reload the categories and throw the user back to the first tab.
    if (e->spontaneous()) return;
    kitchen->loadCategories();
    dishCheck->loadCategories();
    pages->setCurrentIndex(0);
    receipt->chooseReceiptLayout();
    // Set again so that the first tab is in front whatever the layout choice did.
    pages->setCurrentIndex(0);
}

void SettingsWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F9: receipt->save(); return;
    case Qt::Key_F4:
    case Qt::Key_Escape: close(); return;
    case Qt::Key_F5:
        if (receipt->previewShown()) receipt->refreshPreview();
        return;
    // Swallowed here because QDialog would otherwise press its default button on Enter.
    case Qt::Key_Return:
    case Qt::Key_Enter: return;
    default: QDialog::keyPressEvent(e);
    }
}

} // namespace lume::desk::settings
