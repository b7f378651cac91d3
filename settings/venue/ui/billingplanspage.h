// The room billing plans page (Tfjffs) with the hourly plan dialog (Tfzdjf)
// and the whole-day plan dialog (Tfqtjf).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/billingplans.h"
#include "settings/venue/ui/venuewidgets.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace lume::settings {

struct SettingsSession;

class HourlyPlanDialog : public EditorDialog {
    Q_OBJECT
public:
    HourlyPlanDialog(const SettingsSession& session, EditMode mode, const HourlyPlan& plan, QWidget* parent = nullptr);
    HourlyPlan plan() const;
public Q_SLOTS:
    void save() override;
private:
    HourlyPlan m_plan;
public:
    QLineEdit* nameEdit = nullptr;           // emc
    QLineEdit* capEdit = nullptr;            // efd
    QLineEdit* firstMinutesEdit = nullptr;   // efz1
    QLineEdit* firstAmountEdit = nullptr;    // eje1
    QLineEdit* secondMinutesEdit = nullptr;  // efz2
    QLineEdit* secondAmountEdit = nullptr;   // eje2
    QLineEdit* unitMinutesEdit = nullptr;    // edw
    QLineEdit* unitAmountEdit = nullptr;     // ejg
    QLineEdit* basicUnitEdit = nullptr;      // ejbdw
    QRadioButton* shortAsHour = nullptr;     // "不足60分钟的按60分钟计算"
    QRadioButton* shortByUnit = nullptr;     // "不足60分钟的按基本计费单位计费"
    QCheckBox* cyclicBox = nullptr;          // check_xhjf
    QLineEdit* cycleMinutesEdit = nullptr;   // exhfz
    QLineEdit* cycleCapEdit = nullptr;       // efdje
    QCheckBox* toWholeDayBox = nullptr;      // check_zdzqt
    QLineEdit* toWholeDayMinutesEdit = nullptr;   // ezdfz
    QLineEdit* toWholeDayTimeEdit = nullptr;      // ezdsj
};

class WholeDayPlanDialog : public EditorDialog {
    Q_OBJECT
public:
    WholeDayPlanDialog(const SettingsSession& session, EditMode mode, const WholeDayPlan& plan, QWidget* parent = nullptr);
    WholeDayPlan plan() const;
public Q_SLOTS:
    void save() override;
private:
    WholeDayPlan m_plan;   // keeps the values the dialog does not show
public:
    QLineEdit* nameEdit = nullptr;         // emc
    QLineEdit* newDayEdit = nullptr;       // esj1
    QLineEdit* halfDayEdit = nullptr;      // esj2
    QLineEdit* fullDayEdit = nullptr;      // esj4
    QLineEdit* graceEdit = nullptr;        // efz5
    QCheckBox* partDayBox = nullptr;       // check_day
};

class BillingPlansPage : public QWidget {
    Q_OBJECT
public:
    explicit BillingPlansPage(SettingsSession& session, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;

    void reloadHourly(const QString& select = {});
    void reloadWholeDay(const QString& select = {});
    RowsModel* hourlyModel() const { return m_hourly; }
    RowsModel* wholeDayModel() const { return m_wholeDay; }

public Q_SLOTS:
    void addPlan();      // F5: the hourly tab's or the whole-day plans'
    void editPlan();
    void deletePlan();
    void saveMidnight();

private:
    bool hourlyTab() const;
    QString current(QTableView* grid, RowsModel* model, const QString& field) const;

    SettingsSession& m_session;
    RowsModel* m_hourly = nullptr;
    RowsModel* m_wholeDay = nullptr;

public:
    QTabWidget* tabs = nullptr;
    QTableView* hourlyGrid = nullptr;
    QTableView* wholeDayGrid = nullptr;
    QLabel* hourlyCount = nullptr;
    QLabel* wholeDayCount = nullptr;
    QPushButton* addButton = nullptr;      // "添加 [F5]"
    QPushButton* editButton = nullptr;     // "修改 [F4]"
    QPushButton* deleteButton = nullptr;   // "删除 [Del]"
    QLineEdit* midnightFrom = nullptr;     // esd1
    QLineEdit* midnightTo = nullptr;       // esd2
    QPushButton* midnightSave = nullptr;   // "保存"
};

} // namespace lume::settings
