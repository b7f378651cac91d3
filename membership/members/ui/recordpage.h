// One list page of the member window: a search box, an optional day range,
// a grid over a list query and its spreadsheet export; the member window
// says which query a search runs.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"

class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QTableView;

namespace lume::membership {

struct MemberSession;

// Asks where a spreadsheet goes: the offered name in, the chosen path out
// (empty when cancelled).
using ExportChooser = std::function<QString(const QString& offered)>;

// Exports what `grid` shows to a chosen file; the file written, empty when none.
QString exportGrid(QWidget* parent, const QTableView* grid, RowsModel& model, const QString& offered,
                   const ExportChooser& chooser);

class RecordPage : public QWidget {
    Q_OBJECT
public:
    // `dateNames`: the object names of the two day pickers, none when empty.
    RecordPage(const MemberSession& session, QList<ColumnSpec> columns, const QString& exportName,
               const QStringList& dateNames, QWidget* parent = nullptr);

    void setQuery(std::function<ListQuery()> query) { m_query = std::move(query); }
    void setExportChooser(ExportChooser chooser) { m_chooser = std::move(chooser); }
    void search();
    // Runs the query searched last again, keeping the current row, silently
    // (the window coming to the front, F5); nothing before a first search.
    void searchAgain();
    QString exportRows();

    QLineEdit* searchBox() const { return m_search; }
    QDate from() const;
    QDate to() const;
    RowsModel& rows() { return m_rows; }
    QTableView* grid() const { return m_grid; }
    // Where a page puts its own controls, before the search button.
    QHBoxLayout* controls() const { return m_controls; }

private:
    const MemberSession& m_session;
    RowsModel m_rows;
    QString m_exportName;
    std::function<ListQuery()> m_query;
    ExportChooser m_chooser;
    QLineEdit* m_search;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTableView* m_grid;
    QHBoxLayout* m_controls;
    bool m_searched = false;
};

} // namespace lume::membership
