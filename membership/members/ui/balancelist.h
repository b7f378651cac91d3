// Stored-value balance list (Tfyecx, "储值余额一览表"): the members with their
// card balances by level and balance range, on the member window's own list.
#pragma once

#include <QWidget>
#include <functional>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"
#include "membership/members/ui/memberlistview.h"
#include "membership/members/ui/recordpage.h"

class QCheckBox;
class QLineEdit;
class QTableView;
class QTreeWidget;

namespace lume::membership {

struct MemberSession;

class BalanceList : public QWidget {
    Q_OBJECT
public:
    BalanceList(const MemberSession& session, RowsModel& members, QWidget* parent = nullptr);
    // The search button: the text and the balance range.
    void search();
    // A node of the level tree: its level (all for the root) and the range.
    void showLevel(const QString& level);
    BalanceRange range() const;
    QLineEdit* searchBox() const { return m_search; }
    QTableView* grid() const { return m_grid; }
    QTreeWidget* levelTree() const { return m_tree; }
    // What 高级查询 opens (the member window's advanced query).
    void setAdvancedQuery(std::function<void()> open) { m_advancedQuery = std::move(open); }
    void setExportChooser(ExportChooser chooser) { m_exportChooser = std::move(chooser); }
    void setReportShower(ReportShower shower) { m_reportShower = std::move(shower); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool boundsAreWhole();
    void runQuery(const ListQuery& q);

    const MemberSession& m_session;
    RowsModel& m_members;
    std::function<void()> m_advancedQuery;
    ExportChooser m_exportChooser;
    ReportShower m_reportShower;
    QTreeWidget* m_tree;
    QLineEdit* m_search;
    QCheckBox* m_useRange;
    QLineEdit *m_low, *m_high;
    QTableView* m_grid;
};

} // namespace lume::membership
