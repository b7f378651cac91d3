// Chain settings page (TFLsSet, "连锁设置"): switches a business line's chain
// link on, names the head office's server and this branch's identifier.
#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::settings {

struct SettingsSession;

class ChainSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `programCode`: the LsSet row the page edits ("kf" the guest rooms').
    ChainSettingsPage(const SettingsSession& session, const QString& programCode, QWidget* parent = nullptr);

    // FormShow: the row of the program code into the controls (none: they keep theirs).
    void load();
    // BtnSave: checks, tests the head office, saves; true when saved.
    bool save();

    QLabel* programLabel;   // LblSoft, not shown
    QCheckBox* onBox;
    QLineEdit *serverEdit, *passwordEdit, *branchEdit;
    QPushButton* saveButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const SettingsSession& m_session;
};

} // namespace lume::settings
