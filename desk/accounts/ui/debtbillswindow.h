// The debt-bill list: the completed on-account bills of a time range with
// what has been repaid on each, the settled lines of the bill clicked, and
// the way into the repayment of the ticked bills.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

#include "desk/accounts/debtlist.h"
#include "desk/accounts/ui/repaymentwindow.h"
#include "desk/accounts/ui/settledlinesview.h"
#include "foundation/report/reportdata.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QToolButton;

namespace lume::desk {

class MemberPickPanel;
class Session;
struct DeskServices;

// Debt-bill management window (TFqkdjgl).
class DebtBillsWindow : public QDialog {
    Q_OBJECT
public:
    DebtBillsWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // What 回款查询 opens; the button is disabled until it is set.
    void setRepaymentQuery(std::function<void()> open);

    // BtnFind: lists the bills of the range and search; clears every tick.
    void search();
    // The date presets of the search button's menu; each searches.
    void applyPreset(accounts::DatePreset preset);
    const QList<accounts::DebtBillRow>& rows() const { return m_rows; }
    // The ticked bills, in the list's order.
    QStringList tickedBills() const;
    // BtnJz: the repayment of the ticked bills.
    void repayTicked();
    // What 打印 prints: the list with its range and the operator.
    report::ReportData printData() const;
    // Where 导出 asks for the file (the offered name in, the chosen path out,
    // empty when cancelled); a save dialog unless replaced (tests do).
    void setExportFileChooser(std::function<QString(const QString& offered)> chooser)
    {
        m_chooseExportFile = std::move(chooser);
    }
    // 导出: the list's columns and rows into a spreadsheet; the file written,
    // empty when nothing was.
    QString exportList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showRows();
    void showLines(int row);
    void toggleTick(int row);
    accounts::DebtSearchMode mode() const;

    Session& m_session;
    const DeskServices& m_services;
    std::function<QString(const QString&)> m_chooseExportFile;
    std::function<void()> m_openRepaymentQuery;
    QList<accounts::DebtBillRow> m_rows;
    QList<bool> m_ticks;

    QPushButton* settleButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* repaymentQueryButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
    QDateEdit* fromDate = nullptr;
    QTimeEdit* fromTime = nullptr;
    QDateEdit* toDate = nullptr;
    QTimeEdit* toTime = nullptr;
    QComboBox* searchModeBox = nullptr;
    QLineEdit* findEdit = nullptr;
    QToolButton* findButton = nullptr;
    QPushButton* memberListButton = nullptr;
    QMenu* presetMenu = nullptr;
    MemberPickPanel* memberPanel = nullptr;
    QTableWidget* bills = nullptr;     // cxGridDBTableView4
    QLabel* billFooter = nullptr;
    SettledLinesView lines;
};

} // namespace lume::desk
