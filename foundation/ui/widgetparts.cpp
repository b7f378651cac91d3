// Small widget pieces every program's windows share.
#include "foundation/ui/widgetparts.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "foundation/ui/amountfield.h"

namespace lume {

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
        if (b.button->isCheckable())
            b.button->toggle();
        else if (b.button->isEnabled())
            b.button->click();
        return true;
    }
    return false;
}

void EnterMovesOn::chain(const QList<QWidget*>& widgets)
{
    for (int i = 0; i < widgets.size(); ++i) {
        watch(widgets.at(i));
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
    QWidget* next = m_next.value(w);
    while (next && !next->isEnabled()) next = m_next.value(next);
    if (next) {
        next->setFocus();
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
        return true;
    }
    return false;
}

} // namespace lume
