// The name dialog of a new receipt layout (TFxpyc): a name not blank and not
// yet used, handed back to the settings window.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

namespace lume::desk::settings {

class LayoutNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit LayoutNameDialog(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The accepted name as typed; empty until accepted.
    const QString& acceptedName() const { return m_name; }
    // butbcClick (also F9).
    void confirm();

    QLineEdit* nameEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QSqlDatabase m_db;
    QString m_name;
};

} // namespace lume::desk::settings
