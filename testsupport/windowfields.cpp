// The boxes of a window and its save button.
#include "testsupport/windowfields.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QSet>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

#include "testsupport/windowwalk.h"

namespace lume::test {

namespace {

// A tab page: the page of a QStackedWidget that a QTabWidget shows.
QTabWidget* tabOf(const QWidget* page)
{
    const QWidget* stack = page->parentWidget();
    if (!qobject_cast<const QStackedWidget*>(stack)) return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

QString normalCaption(QString t)
{
    static const QRegularExpression strip(QStringLiteral("[\\s\\x{3000}:：*＊]"));
    t.remove(strip);
    return t;
}

// Where `box` stands in `layout` (searched through its nested layouts), and the
// layout holding it.
bool findInLayout(QLayout* layout, QWidget* box, QLayout** holder, int* index)
{
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == box) {
            *holder = layout;
            *index = i;
            return true;
        }
        if (item->layout() && findInLayout(item->layout(), box, holder, index)) return true;
    }
    return false;
}

QString labelText(QWidget* w)
{
    auto* l = qobject_cast<QLabel*>(w);
    return l ? normalCaption(l->text()) : QString();
}

QString captionFromLayout(QLineEdit* box)
{
    QWidget* parent = box->parentWidget();
    if (!parent) return {};
    QLayout* holder = nullptr;
    int index = -1;
    if (!findInLayout(parent->layout(), box, &holder, &index)) return {};
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        if (QWidget* label = form->labelForField(box)) return labelText(label);
        return {};
    }
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            if (!item || !item->widget()) continue;
            if (const QString t = labelText(item->widget()); !t.isEmpty()) return t;
            break;
        }
        return {};
    }
    for (int i = index - 1; i >= 0; --i) {
        QLayoutItem* item = holder->itemAt(i);
        if (!item->widget()) continue;
        if (const QString t = labelText(item->widget()); !t.isEmpty()) return t;
        break;
    }
    return {};
}

QString captionFromPlace(QLineEdit* box)
{
    QWidget* window = box->window();
    const QRect boxRect(box->mapTo(window, QPoint(0, 0)), box->size());
    QString best;
    int bestGap = 1 << 30;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!shownThroughTabs(l, window) || normalCaption(l->text()).isEmpty()) continue;
        const QRect r(l->mapTo(window, QPoint(0, 0)), l->size());
        const int middle = r.center().y();
        if (middle < boxRect.top() || middle > boxRect.bottom() || r.left() >= boxRect.left()) continue;
        const int gap = boxRect.left() - r.right();
        if (gap < bestGap) {
            bestGap = gap;
            best = normalCaption(l->text());
        }
    }
    return best;
}

} // namespace

bool shownThroughTabs(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w; p && p != root; p = p->parentWidget())
        if (p->isHidden() && !tabOf(p)) return false;
    return true;
}

QAbstractButton* saveButtonOf(QWidget* window)
{
    static const QRegularExpression saving(QStringLiteral("^(确定|保存|确认|存盘|提交)"));
    for (QObject* c : WindowWalker::controlsOf(window)) {
        auto* b = qobject_cast<QAbstractButton*>(c);
        if (b && WindowWalker::isEnabled(b) && WindowWalker::reachable(b, window)
            && saving.match(plainButtonText(b)).hasMatch())
            return b;
    }
    return nullptr;
}

QList<QLineEdit*> typingBoxes(QWidget* root)
{
    QList<QLineEdit*> out;
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        QWidget* parent = e->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) continue;
        if (e->isReadOnly() || !e->isEnabledTo(root) || !shownThroughTabs(e, root)) continue;
        out << e;
    }
    return out;
}

bool searchesOnly(QLineEdit* box)
{
    static const QRegularExpression searching(QStringLiteral("查询|查找|搜索|检索|过滤|筛选|定位"));
    if (searching.match(box->placeholderText()).hasMatch() || searching.match(boxCaption(box)).hasMatch()) return true;
    // Or typing into it changes what a list of its window shows: a filter
    // ("编码、名称、条码" over a list of items). Once seen, it is known.
    static QSet<QString> filters;
    QWidget* window = box->window();
    const QString key = QString::fromLatin1(window->metaObject()->className()) + window->objectName() + u'/'
                        + stableName(box, window);
    if (filters.contains(key)) return true;
    const auto shown = [window] {
        QList<int> rows;
        for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
            if (v->isVisible() && v->model()) rows << v->model()->rowCount(v->rootIndex());
        return rows;
    };
    const QList<int> before = shown();
    if (std::all_of(before.begin(), before.end(), [](int n) { return n == 0; })) return false;
    const QString was = box->text();
    box->setText(was + QStringLiteral("ZQ甲乙丙"));
    const bool filtering = shown() != before;
    box->setText(was);
    if (filtering) filters.insert(key);
    return filtering;
}

QList<QLineEdit*> fieldBoxes(QWidget* root)
{
    QList<QLineEdit*> out = typingBoxes(root);
    out.removeIf([](QLineEdit* b) { return searchesOnly(b); });
    return out;
}

QString boxCaption(QLineEdit* box)
{
    // a box in a sentence ("点单后 [ ] 分钟内按") carries its own caption
    if (!box->accessibleName().isEmpty()) return normalCaption(box->accessibleName());
    for (QLabel* l : box->window()->findChildren<QLabel*>())
        if (l->buddy() == box) return normalCaption(l->text());
    if (const QString t = captionFromLayout(box); !t.isEmpty()) return t;
    return captionFromPlace(box);
}

QString stableName(const QWidget* w, const QWidget* root)
{
    if (!w->objectName().isEmpty()) return w->objectName();
    const QWidget* parent = w->parentWidget();
    int place = 0;
    if (parent)
        for (QObject* sibling : parent->children()) {
            if (sibling == w) break;
            if (sibling->metaObject() == w->metaObject()) ++place;
        }
    const QString own = QStringLiteral("%1#%2").arg(QString::fromLatin1(w->metaObject()->className())).arg(place);
    return parent && parent != root ? stableName(parent, root) + u'/' + own : own;
}

QString plainButtonText(const QAbstractButton* b)
{
    static const QRegularExpression hotKey(QStringLiteral("[\\[【(（].*$"));
    QString t = b->text();
    t.remove(u'&');
    t = normalCaption(t);
    t.remove(hotKey);
    return t;
}

} // namespace lume::test
