// The front desk's settings window (TFqtsz): six pages, each with its own
// save; F9 saves the receipt options whatever page shows.
#pragma once

#include <QDialog>
#include <QStringList>

class QTabWidget;

namespace lume::desk {
class Session;
struct DeskServices;
}

namespace lume::desk::settings {

class ReceiptPage;
class TicketPage;
class ExternalDevicesPage;
class OtherDevicesPage;
class RulesPage;

// The printers of this machine, as the spooler lists them.
QStringList installedPrinters();

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr,
                   const QStringList& printers = installedPrinters());

    QTabWidget* pages = nullptr;
    ReceiptPage* receipt = nullptr;
    TicketPage* kitchen = nullptr;
    TicketPage* dishCheck = nullptr;
    ExternalDevicesPage* externalDevices = nullptr;
    RulesPage* rules = nullptr;
    OtherDevicesPage* otherDevices = nullptr;

    // The largest the window opens at: a 1366×768 screen less its panel and
    // the window's frame. Taller pages scroll inside it.
    static constexpr int kMaxWidth = 1366;
    static constexpr int kMaxHeight = 680;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_sized = false;
};

} // namespace lume::desk::settings
