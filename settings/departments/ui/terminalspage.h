// The handheld terminals of one department (TFcyDcbSet) and the dialog that
// adds or changes one (TFzjdcbxx). One page serves the three departments.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "settings/departments/terminals.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

class TerminalDialog : public QDialog {
    Q_OBJECT
public:
    // `adding` false: the terminal `entry` is changed and its number stays.
    TerminalDialog(SettingsSession& session, Department department, bool adding, const TerminalEntry& entry,
                   QWidget* parent = nullptr);

    QStringList OutletCodes;   // the outlets' codes, in the list's order

public Q_SLOTS:
    void confirm();

Q_SIGNALS:
    void saved(const QString& number);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    SettingsSession& m_session;
    Department m_department;
    bool m_adding;

public:
    QLineEdit* numberEdit = nullptr;    // Etbh
    QLineEdit* productEdit = nullptr;   // EtCpbh
    QComboBox* outletBox = nullptr;     // CBgzzd
    QPushButton* okButton = nullptr;    // BtnOK "确定[F9]"
    QPushButton* cancelButton = nullptr;   // BtnCancle "取消[Esc]"
};

class TerminalsPage : public QWidget {
    Q_OBJECT
public:
    TerminalsPage(SettingsSession& session, Department department, QWidget* parent = nullptr);

    std::function<void(QWidget*)> opener;                      // shows a dialog modally
    std::function<QString(const QString&)> chooseExportFile;   // asks where to export
    RowsModel* model() const { return m_model; }

public Q_SLOTS:
    // The row of `select` current, else the row that was, else the first.
    void reload(const QString& select = {});
    void add();
    void edit();
    void remove();
    QString exportList();

private:
    SettingsSession& m_session;
    Department m_department;
    RowsModel* m_model = nullptr;

public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;      // Button2 "添加"
    QPushButton* editButton = nullptr;     // Button3 "修改"
    QPushButton* deleteButton = nullptr;   // Button4 "删除"
    QPushButton* exportButton = nullptr;   // Button1 "导出"
};

} // namespace lume::settings
