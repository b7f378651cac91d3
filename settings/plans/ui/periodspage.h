// The meal-periods page (Tfcdsz, "餐段设置") and the two shift pages of the
// guest rooms (Tfbckf) and of recreation (Tfbcxy, with the staff rotation),
// with their dialogs (Tfzjcd, Tfzjbckf, Tfzjbcxy).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "hotel/catalogue/periods.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    PeriodDialog(SettingsSession& session, hotel::catalogue::PeriodTable table, bool adding, QWidget* parent = nullptr);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& code);
protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
private:
    SettingsSession& m_session;
    hotel::catalogue::PeriodTable m_table;
    bool m_adding;
public:
    QLineEdit* codeEdit = nullptr;     // ebh
    QLineEdit* nameEdit = nullptr;     // emc
    QTimeEdit* beginEdit = nullptr;    // etime
    QTimeEdit* endEdit = nullptr;      // etime1 (recreation)
    QCheckBox* rotateBox = nullptr;    // check_lb (recreation)
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class PeriodsPage : public QWidget {
    Q_OBJECT
public:
    PeriodsPage(SettingsSession& session, hotel::catalogue::PeriodTable table, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    RowsModel* model() const { return m_model; }
    void reload(const QString& codeToSelect = {});
public Q_SLOTS:
    void add();
    void edit();
    void remove();
    void saveRotation();
protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
private:
    SettingsSession& m_session;
    hotel::catalogue::PeriodTable m_table;
    RowsModel* m_model = nullptr;
public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QCheckBox* rotationBox = nullptr;   // CheckBox1 (recreation)
    QLineEdit* daysEdit = nullptr;      // ets (recreation)
};

} // namespace lume::settings
