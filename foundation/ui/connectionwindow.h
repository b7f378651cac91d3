// Connection settings window: server, sa password and work station, written
// to query.ini and tried at once.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "foundation/db/datamodule.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lume {

// Connection settings window (Tfdlsz).
class ConnectionWindow : public QDialog {
    Q_OBJECT
public:
    // Works on the program's connection `db` and the values it connects with
    // (not owned; they must outlive the window), which a saved setting changes.
    ConnectionWindow(QSqlDatabase db, ConnectionValues& values, QWidget* parent = nullptr);
    ~ConnectionWindow() override;

    // The business-point loader, called with the new site code after a
    // successful connection (the front desk loads its site's particulars).
    using SiteLoader = std::function<void(const QString& siteCode)>;
    SiteLoader siteLoader;

    // When set, query.ini is written only once the new values connected; a
    // failed test leaves the file and the values as they were.
    bool writeOnlyAfterTest = false;

    // Fills the lists and edits from the connection and its values; runs
    // when the window is shown.
    void fill();

public Q_SLOTS:
    // BtnOK: writes query.ini and connects with the new values.
    void saveAndConnect();
    // BtnCancel
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSqlDatabase m_db;
    ConnectionValues& m_values;
    QGroupBox* m_group = nullptr;        // GroupBox1
    QComboBox* m_site = nullptr;         // esit
    QComboBox* m_catalogue = nullptr;    // ebill
    QLineEdit* m_server = nullptr;       // elink
    QLineEdit* m_password = nullptr;     // epass
    QPushButton* m_okButton = nullptr;   // BtnOK
    QPushButton* m_cancelButton = nullptr; // BtnCancel
    bool m_filled = false;
};

} // namespace lume
