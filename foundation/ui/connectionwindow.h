// Connection settings window: server, sa password and work station, written
// to query.ini and tried at once.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lume {

class ConnectionWindow : public QDialog {
    Q_OBJECT
public:
    // Works on the program's connection (the data module's).
    explicit ConnectionWindow(QWidget* parent = nullptr);
    ~ConnectionWindow() override;

    // The business-point loader, called with the new SiteCode after a
    // successful connection (the front desk installs its main window's).
    using SiteLoader = std::function<void(const QString& siteCode)>;
    static void setSiteLoader(SiteLoader loader);

    // Shows the window modally and frees it when it closes.
    static void showModal(QWidget* parent = nullptr);

    // Fills the lists and edits from the connection and the run's values;
    // runs when the window is shown.
    void FormShow();

public Q_SLOTS:
    void BtnOKClick();
    void BtnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* esit = nullptr;
    QComboBox* ebill = nullptr;
    QLineEdit* elink = nullptr;
    QLineEdit* epass = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    bool m_filled = false;
};

} // namespace lume
