// Small widget pieces every program's windows share.
#include "foundation/ui/widgetparts.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "foundation/ui/amountfield.h"

namespace lume {

// Builds widgets with the settings the windows share, turns keys into button presses, and attaches
// two event filters: one moves the focus on Enter, the other fits grid columns to their texts. A
// window fills its Enter order through chain(), and the filter later looks up the successor when a
// key press arrives. The column fitter measures once when attached, then again on viewport resizes
// and, through a queued call, on model changes. The factories pass the parent on to Qt, which then
// owns the new widget.
bool isEnterPress(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QPushButton* namedButton(const char* objectName, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    // Inside a QDialog a push button is auto-default on its own, so Enter pressed in a line edit
    // could click it.
    b->setAutoDefault(false);
    return b;
}

QLabel* namedLabel(const char* objectName, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(objectName));
    return l;
}

QPushButton* keyOnlyButton(const char* objectName, const QString& text, QWidget* parent)
{
    QPushButton* b = namedButton(objectName, text, parent);
    // Without a focus policy neither Tab nor a mouse click moves the focus here, so the control in
    // use keeps it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QTableWidget* readOnlyGrid(const QStringList& headers, QWidget* parent)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

QLineEdit* amountBox(const char* objectName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    limitToAmount(e);
    return e;
}

bool pressForKey(const QKeyEvent* e, std::initializer_list<KeyButton> bindings)
{
    for (const KeyButton& b : bindings) {
        if (e->key() != b.key) continue;
        // toggle() emits toggled() but not clicked(), so a handler for a checkable button bound
        // here must be connected to toggled().
        if (b.button->isCheckable())
            b.button->toggle();
        else if (b.button->isEnabled())
            b.button->click();
        // The key counts as handled even when its button was disabled and nothing was clicked.
        return true;
    }
    return false;
}

void EnterMovesOn::chain(const QList<QWidget*>& widgets)
{
    for (int i = 0; i < widgets.size(); ++i) {
        watch(widgets.at(i));
        // For {a, b, c} this stores a to b and b to c; c gets no successor. A widget has one
        // successor, so a later chain holding it replaces the earlier link.
        if (i + 1 < widgets.size()) m_next.insert(widgets.at(i), widgets.at(i + 1));
    }
}

void EnterMovesOn::watch(QWidget* w)
{
    if (m_watched.contains(w)) return;
    m_watched.insert(w);
    w->installEventFilter(this);
}

bool EnterMovesOn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* w = static_cast<QWidget*>(watched);
    // Follows the links past disabled widgets: with a, b, c chained and b disabled, Enter in a
    // focuses c.
    QWidget* next = m_next.value(w);
    while (next && !next->isEnabled()) next = m_next.value(next);
    if (next) {
        next->setFocus();
        return true;
    }
    // Reached at the end of a chain and also when no later widget is enabled. A widget that is no
    // button lets the key pass on.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
        return true;
    }
    return false;
}

namespace {

// Sizes the columns of one grid; lives as the grid's child.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* view, bool fillWidth) : QObject(view), m_view(view), m_fill(fillWidth)
    {
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view->horizontalHeader()->setStretchLastSection(false);
        // The viewport is watched, not the view, because a scroll bar appearing narrows the
        // viewport while the view keeps its size.
        view->viewport()->installEventFilter(this);
        // The signals are taken from the model set at this moment, so the view needs its model
        // before the fitter is made.
        if (QAbstractItemModel* m = view->model()) {
            // Only ever later: a grid's own model, deleted with the grid,
            // still signals while the grid is half gone.
            connect(m, &QAbstractItemModel::modelReset, this, &ColumnFitter::later);
            connect(m, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::later);
            connect(m, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::later);
            connect(m, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::later);
            connect(m, &QAbstractItemModel::dataChanged, this, &ColumnFitter::later);
            connect(m, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::later);
        }
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_view->viewport()) fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // Cells set one by one are sized once, after the last.
    void later()
    {
        if (m_queued) return;
        m_queued = true;
        // The zero timer fires once control is back in the event loop. With `this` as its context
        // it is dropped if the fitter is deleted first.
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            fit();
        });
    }

    void fit()
    {
        // Resizing sections can show or hide a scroll bar, which resizes the viewport and calls
        // back in here; the flag stops that recursion.
        if (m_fitting || !m_view || !m_view->model()) return;
        m_fitting = true;
        QHeaderView* header = m_view->horizontalHeader();
        const QAbstractItemView* cells = m_view;   // the size hints are public there
        const int count = header->count();
        QList<int> wanted(count, 0);
        int total = 0;
        for (int c = 0; c < count; ++c) {
            if (header->isSectionHidden(c)) continue;
            wanted[c] = qMax(header->sectionSizeHint(c), cells->sizeHintForColumn(c));
            total += wanted[c];
        }
        const int room = m_view->viewport()->width();
        int extra = m_fill && total > 0 && total < room ? room - total : 0;
        int lastShown = -1;
        for (int c = 0; c < count; ++c)
            if (!header->isSectionHidden(c)) lastShown = c;
        int given = 0;
        for (int c = 0; c < count; ++c) {
            if (header->isSectionHidden(c)) continue;
            // Spare width is shared in proportion to the wanted widths, and the last shown column
            // takes what rounding left. Wanted 60, 100 and 40 in a room of 301 leave 101: the
            // first two get 30 and 50, the last 21, giving 90, 150 and 61. The product is taken in
            // 64 bits so that it cannot overflow.
            int width = wanted[c] + (c == lastShown ? extra - given : int(qint64(extra) * wanted[c] / total));
            if (c != lastShown) given += width - wanted[c];
            header->resizeSection(c, width);
        }
        m_fitting = false;
    }

    QPointer<QTableView> m_view;
    bool m_fill = false;
    bool m_fitting = false;
    bool m_queued = false;
};

} // namespace

void keepColumnTextsWhole(QTableView* view, bool fillWidth) { new ColumnFitter(view, fillWidth); }

// Counts each row at the default section height, so rows resized by hand and a horizontal scroll
// bar are not included.
int gridHeightForRows(const QTableView* grid, int rows)
{
    return grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize()
           + 2 * grid->frameWidth();
}

} // namespace lume
