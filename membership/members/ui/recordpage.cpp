// A list page of the member window.
#include "membership/members/ui/recordpage.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/report/gridexport.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"

namespace lume::membership {

// Searches, shows and exports one list of records. A search calls the query builder set from
// outside, runs the result on the session's database and puts the rows into the model behind the
// grid. A repeated search does the same but keeps the user's place and stays silent on failure,
// and it is active only after one search has succeeded. Export is a free function, usable with
// another grid and model, and asks for a path through a replaceable chooser before it loads the
// remaining rows.
QString exportGrid(QWidget* parent, const QTableView* grid, RowsModel& model, const QString& offered,
                   const ExportChooser& chooser)
{
    const QString path = chooser ? chooser(offered)
                                 : QFileDialog::getSaveFileName(parent, QString(), offered, QStringLiteral("*.xlsx"));
    if (path.isEmpty()) return {};
    model.fetchAll();   // the file holds every row, not only those scrolled to
    const report::SpreadsheetResult r = report::exportTableView(path, *grid, model.numberColumns());
    if (!r.ok) {
        showInfo(QStringLiteral("导出失败！"), memberMsg::Caption);
        return {};
    }
    // The path comes from the exporter's result and not from the chooser, so the caller learns the
    // file that was written.
    return r.path;
}

RecordPage::RecordPage(const MemberSession& session, QList<ColumnSpec> columns, const QString& exportName,
                       const QStringList& dateNames, QWidget* parent)
    : QWidget(parent), m_session(session), m_rows(std::move(columns)), m_exportName(exportName)
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ebh"));
    m_search->setPlaceholderText(QStringLiteral("请输入会员编号、姓名、简拼 [F3]"));
    m_controls = new QHBoxLayout;
    m_controls->addWidget(m_search);
    // Any other number of names leaves both pickers null, and from() and to() then return invalid
    // dates.
    if (dateNames.size() == 2) {
        // Both defaults come from one clock reading, so they cannot fall on different sides of
        // midnight. On 15 June the range runs from 16 May to 16 June.
        const QDateTime now = Clock::now();
        m_from = new QDateEdit(now.addDays(-30).date(), this);
        m_to = new QDateEdit(now.addDays(1).date(), this);
        m_from->setObjectName(dateNames.at(0));
        m_to->setObjectName(dateNames.at(1));
        for (QDateEdit* d : {m_from, m_to}) {
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
        }
        m_controls->addWidget(m_from);
        m_controls->addWidget(new QLabel(QStringLiteral("至"), this));
        m_controls->addWidget(m_to);
    }
    auto* find = namedButton("butss", QStringLiteral("查询"), this);
    auto* exportButton = namedButton("butexport", QStringLiteral("导出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addLayout(m_controls);
    buttons->addWidget(find);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(&m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid);
    connect(find, &QPushButton::clicked, this, &RecordPage::search);
    connect(m_search, &QLineEdit::returnPressed, this, &RecordPage::search);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportRows(); });
}

QDate RecordPage::from() const { return m_from ? m_from->date() : QDate(); }
QDate RecordPage::to() const { return m_to ? m_to->date() : QDate(); }

void RecordPage::search()
{
    // Without a query builder the page has nothing to run, and calling an empty std::function
    // would throw.
    if (!m_query) return;
    try {
        m_rows.setRows(m_query().run(m_session.db));
        // Set only after the query has run, so a failed first search does not arm searchAgain.
        m_searched = true;
        if (m_rows.rowCount() > 0) m_grid->selectRow(0);
    } catch (const std::exception& e) {
        // Old rows are removed on failure, so they cannot be taken for the result of this search.
        m_rows.clear();
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void RecordPage::searchAgain()
{
    if (!m_query || !m_searched) return;
    // Row and scroll position are read before setRows replaces the contents they refer to.
    const int row = m_grid->currentIndex().row();
    const int scrolled = m_grid->verticalScrollBar()->value();
    try {
        // The builder is called afresh, so the query follows whatever it reads at this moment. If
        // the run throws, setRows is not reached and the old rows stay visible.
        m_rows.setRows(m_query().run(m_session.db));
    } catch (const std::exception&) {
        return;   // a message box closing would bring the window to the front and ask again
    }
    // The row is clamped to the new list: row 5 of a list shrunk to three rows becomes row 2, and
    // -1 for no current row becomes 0.
    if (m_rows.rowCount() > 0) m_grid->selectRow(qBound(0, row, m_rows.rowCount() - 1));
    // Set last, because selecting a row can itself scroll the grid.
    m_grid->verticalScrollBar()->setValue(scrolled);
}

QString RecordPage::exportRows() { return exportGrid(this, m_grid, m_rows, m_exportName, m_chooser); }

} // namespace lume::membership
