// The frame both shift windows share: the operator and his period at the
// top, the colleague who takes over with his password, the slip box and the
// confirm and cancel buttons on F9, F5 and Esc.
#pragma once

#include <QDialog>

#include "desk/cashdesk/shiftmoney.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lume::desk {

class Session;
struct DeskServices;

namespace cashdesk {

class ShiftWindow : public QDialog {
    Q_OBJECT
public:
    QLabel* operatorLabel = nullptr;
    QLabel* dateLabel = nullptr;
    QComboBox* nextOperatorCombo = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* printSlipCheck = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    // Builds the head row (`operatorCaption`, operatorLabel, 当班时间, dateLabel) into
    // root(); the rest is placed by the window.
    ShiftWindow(Session& session, const DeskServices& services, const QString& formName, const QString& caption,
                const QString& operatorCaption, QWidget* parent);

    QVBoxLayout* root() const { return m_root; }
    // The colleague's caption, nextOperatorCombo (the other operators by code and name, none chosen), 登录密码 and passwordEdit, into `row`.
    void addColleague(QHBoxLayout* row, const QString& caption);
    // printSlipCheck and the buttons confirmButton (confirm) and cancelButton (cancel); they are placed by the window.
    void makeButtons(const QString& slipCaption, const QString& confirmCaption);
    // The chosen colleague's code; empty before one is chosen.
    QString chosenColleague() const;
    // Whether a colleague is chosen; else tells `message` and sends the focus to the box.
    bool colleagueChosen(const QString& message) const;
    // Reads the operator's period and shows it with his code; a refused read is shown.
    bool readPeriod();

    void keyPressEvent(QKeyEvent* event) override;

    Session& m_session;
    const DeskServices& m_services;
    DutyPeriod m_period;

private:
    QVBoxLayout* m_root = nullptr;
};

} // namespace cashdesk
} // namespace lume::desk
