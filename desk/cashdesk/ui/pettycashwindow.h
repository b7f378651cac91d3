// The petty-cash window: cash issued to the operator on duty, confirmed with
// his password.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

class Session;
struct DeskServices;

namespace cashdesk {

// Petty cash window (Tfxfbyj).
class PettyCashWindow : public QDialog {
    Q_OBJECT
public:
    PettyCashWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // confirmButton: records the petty cash and closes.
    void issue();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Session& m_session;

public:
    QLabel* operatorLabel = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* amountEdit = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

} // namespace cashdesk
} // namespace lume::desk
