// Pieces the check-in's dialogs share.
#include "desk/checkin/ui/dialogparts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include "foundation/ui/selectedrowgrid.h"
#include "desk/domain/deskservices.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk::checkin {

// Turns results into what the user sees: an outcome becomes a message box and a focused field, a
// database error becomes an error box, and rows of text become a grid. A grid must come from
// makeListGrid before fillGrid may be used on it, because the fill casts its model to the type
// made there. After a fill, currentRow gives an index into the rows passed in, so a caller that
// keeps its records in the same order can look the chosen one up.
void tellOutcome(QWidget* window, const Outcome& o)
{
    if (o.ok) return;
    const QString caption = o.caption.isEmpty() ? QStringLiteral("提示") : o.caption;
    if (o.kind == u"err")
        showError(o.message, caption);
    else
        showInfo(o.message, caption);
    // A null window is allowed: the message still shows and just the focus step is skipped.
    if (!o.focus.isEmpty() && window)
        if (auto* w = window->findChild<QWidget*>(o.focus)) w->setFocus();
}

bool runGuarded(const std::function<void()>& action)
{
    try {
        action();
        // Reached only when nothing was thrown. Exceptions other than DbError pass on to the
        // caller.
        return true;
    } catch (const DbError& e) {
        showFailure(e, kChangeFailed);
        return false;
    }
}

QTableView* makeListGrid(QWidget* parent, const QString& name, const QStringList& headers, bool numbered)
{
    auto* model = new QStandardItemModel(0, int(headers.size()), parent);
    model->setHorizontalHeaderLabels(headers);
    QTableView* v = makeGrid(parent, name, model);
    v->verticalHeader()->setVisible(numbered);
    return v;
}

void fillGrid(QTableView* grid, const QList<QStringList>& rows)
{
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    // Removing rows keeps the header labels and the model itself, so connections to the grid's
    // selection model survive a refill; clear() would drop the labels.
    model->removeRows(0, model->rowCount());
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : r) {
            auto* it = new QStandardItem(text);
            it->setEditable(false);
            items << it;
        }
        model->appendRow(items);
    }
    // On a grid with a wired selection model, this cursor move also fires the row-changed signal,
    // so a caller's records must be in place before the fill.
    if (!rows.isEmpty()) grid->setCurrentIndex(model->index(0, 0));
}

int currentRow(const QTableView* grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString recordCount(int rows) { return QStringLiteral("共%1条记录").arg(rows); }

} // namespace lume::desk::checkin
