// The meal-periods page (Tfcdsz, "餐段设置") and the two shift pages of the
// guest rooms (Tfbckf) and of recreation (Tfbcxy, with the staff rotation),
// with their dialogs (Tfzjcd, Tfzjbckf, Tfzjbcxy).
#pragma once

#include "hotel/catalogue/periods.h"
#include "settings/listpages/ui/recordpage.h"

class QCheckBox;
class QLineEdit;
class QTimeEdit;

namespace lume::settings {

struct SettingsSession;

class PeriodDialog : public RecordDialog {
    Q_OBJECT
public:
    PeriodDialog(SettingsSession& session, hotel::catalogue::PeriodTable table, bool adding, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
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
};

class PeriodsPage : public RecordPage {
    Q_OBJECT
public:
    PeriodsPage(SettingsSession& session, hotel::catalogue::PeriodTable table, QWidget* parent = nullptr);
public Q_SLOTS:
    void saveRotation();
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
private:
    hotel::catalogue::PeriodTable m_table;
public:
    QCheckBox* rotationBox = nullptr;   // CheckBox1 (recreation)
    QLineEdit* daysEdit = nullptr;      // ets (recreation)
};

} // namespace lume::settings
