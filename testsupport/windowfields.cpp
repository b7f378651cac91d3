// The boxes of a window and its save button.
#include "testsupport/windowfields.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QSet>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "testsupport/windowwalk.h"

namespace lume::test {

namespace {

// A tab page: the page of a QStackedWidget that a QTabWidget shows.
QTabWidget* tabOf(const QWidget* page)
{
    // A QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page of a free-standing stack fails the second cast and gives null, and so
    // does a widget without a parent.
    const QWidget* stack = page->parentWidget();
    if (!qobject_cast<const QStackedWidget*>(stack)) return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

// Blanks inside the caption go too, not just those at its ends: "单 价：*" becomes "单价". The wide
// blank U+3000 is spelled out because \s does not match it without Unicode properties switched on.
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
    // A parent without a layout ends here as "not found".
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == box) {
            *holder = layout;
            *index = i;
            return true;
        }
        // The index counts within the innermost layout, so it must be used with `holder` and not
        // with the layout the search began in.
        if (item->layout() && findInLayout(item->layout(), box, holder, index)) return true;
    }
    return false;
}

// A widget that is not a label gives the same empty text as a blank label, so callers need one
// test for both.
QString labelText(QWidget* w)
{
    auto* l = qobject_cast<QLabel*>(w);
    return l ? normalCaption(l->text()) : QString();
}

QString captionFromLayout(QWidget* box)
{
    QWidget* parent = box->parentWidget();
    if (!parent) return {};
    QLayout* holder = nullptr;
    int index = -1;
    if (!findInLayout(parent->layout(), box, &holder, &index)) return {};
    // A form layout pairs labels with fields itself, so its own answer is taken and no neighbours
    // are searched.
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        if (QWidget* label = form->labelForField(box)) return labelText(label);
        return {};
    }
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // The index from the search is an order of insertion, not a cell, so it is turned into a
        // row and column first.
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            // Empty cells and cells holding a nested layout are passed over; the first real widget
            // to the left decides.
            if (!item || !item->widget()) continue;
            if (const QString t = labelText(item->widget()); !t.isEmpty()) return t;
            // With a label in column 0, box A in column 1 and box B in column 2, the search for B
            // meets A and stops: the label belongs to A.
            break;
        }
        return {};
    }
    // In the other layouts the item order stands in for the row: spacers and nested layouts are
    // skipped, and the nearest earlier widget decides as in the grid.
    for (int i = index - 1; i >= 0; --i) {
        QLayoutItem* item = holder->itemAt(i);
        if (!item->widget()) continue;
        if (const QString t = labelText(item->widget()); !t.isEmpty()) return t;
        break;
    }
    return {};
}

// Works from geometry alone, so labels in other containers count too. Both rectangles are mapped
// to the window first, since positions relative to different parents cannot be compared.
QString captionFromPlace(QWidget* box)
{
    QWidget* window = box->window();
    const QRect boxRect(box->mapTo(window, QPoint(0, 0)), box->size());
    QString best;
    int bestGap = 1 << 30;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!shownThroughTabs(l, window) || normalCaption(l->text()).isEmpty()) continue;
        const QRect r(l->mapTo(window, QPoint(0, 0)), l->size());
        const int middle = r.center().y();
        // The label's middle must lie within the box's height and its left edge before the box's.
        // For a box with top 100 and height 24 the range is 100 to 123: a middle of 111 passes,
        // 130 does not.
        if (middle < boxRect.top() || middle > boxRect.bottom() || r.left() >= boxRect.left()) continue;
        // The gap turns negative when the label reaches over the box's left edge, and then beats a
        // label further off. On a tie the label found first stays.
        const int gap = boxRect.left() - r.right();
        if (gap < bestGap) {
            bestGap = gap;
            best = normalCaption(l->text());
        }
    }
    return best;
}

} // namespace

// Asks isHidden and not isVisible, since everything on a back tab is invisible. A page its tab
// widget has put away is excused through tabOf; `root` itself is not tested.
bool shownThroughTabs(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w; p && p != root; p = p->parentWidget())
        if (p->isHidden() && !tabOf(p)) return false;
    return true;
}

QAbstractButton* saveButtonOf(QWidget* window)
{
    static const QRegularExpression saving(QStringLiteral("^(确定|保存|确认|存盘|提交)"));
    // The order of controlsOf decides when several captions match. Actions are in that list too
    // and drop out at the cast.
    for (QObject* c : WindowWalker::controlsOf(window)) {
        auto* b = qobject_cast<QAbstractButton*>(c);
        if (b && WindowWalker::isEnabled(b) && WindowWalker::reachable(b, window)
            && saving.match(plainButtonText(b)).hasMatch())
            return b;
    }
    return nullptr;
}

FieldKind fieldKind(const QWidget* field)
{
    if (qobject_cast<const QComboBox*>(field)) return FieldKind::Choice;
    if (qobject_cast<const QTextEdit*>(field) || qobject_cast<const QPlainTextEdit*>(field)) return FieldKind::Lines;
    // Must stand before the spin box test: QDateTimeEdit is itself a QAbstractSpinBox and would
    // come out as a number.
    if (qobject_cast<const QDateTimeEdit*>(field)) return FieldKind::Date;
    if (qobject_cast<const QAbstractSpinBox*>(field)) return FieldKind::Number;
    return FieldKind::Line;
}

QLineEdit* lineOf(QWidget* field)
{
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e;
    if (auto* c = qobject_cast<QComboBox*>(field)) return c->lineEdit();
    // QAbstractSpinBox keeps its lineEdit() protected, so the inner box is looked up as a direct
    // child. Date boxes take this way too.
    if (qobject_cast<QAbstractSpinBox*>(field)) return field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

namespace {

// A typing field, or not one: a spin box of another kind, a time box.
bool isTypingField(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QWidget* parent = e->parentWidget();
        // The line edit inside a spin box or drop-down is left out because the outer widget is the
        // field; otherwise one field would be listed twice.
        return !qobject_cast<QAbstractSpinBox*>(parent) && !qobject_cast<QComboBox*>(parent) && !e->isReadOnly();
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() && c->lineEdit() && !c->lineEdit()->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return !t->isReadOnly();
    // A box showing only hours and minutes has no date section in its display format and so is no
    // typing field.
    if (auto* d = qobject_cast<QDateTimeEdit*>(w)) return !d->isReadOnly() && (d->displayedSections() & QDateTimeEdit::DateSections_Mask);
    if (auto* n = qobject_cast<QAbstractSpinBox*>(w))
        return !n->isReadOnly() && (qobject_cast<QSpinBox*>(w) || qobject_cast<QDoubleSpinBox*>(w));
    return false;
}

} // namespace

// setFieldText and typeInto parse with this same format, so the three must change together.
QString dateFieldText(const QDateTime& d) { return d.toString(Qt::ISODateWithMs); }

QString fieldText(const QWidget* field)
{
    if (auto* e = qobject_cast<const QLineEdit*>(field)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(field)) return c->currentText();
    if (auto* t = qobject_cast<const QTextEdit*>(field)) return t->toPlainText();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(field)) return t->toPlainText();
    if (auto* d = qobject_cast<const QDateTimeEdit*>(field)) return dateFieldText(d->dateTime());
    if (auto* n = qobject_cast<const QSpinBox*>(field)) return QString::number(n->value());
    // Written with the box's own number of places: 0.5 in a box of three places reads "0.500".
    // That is why typeInto compares numbers and not texts here.
    if (auto* n = qobject_cast<const QDoubleSpinBox*>(field)) return QString::number(n->value(), 'f', n->decimals());
    return {};
}

void setFieldText(QWidget* field, const QString& text)
{
    // The text must be in fieldText's form for the kind of box. "12.5" given to a QSpinBox fails
    // toInt and sets 0, and a value outside a spin box's range is pulled to its nearest end.
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(field)) c->setEditText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(field)) t->setPlainText(text);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(field)) t->setPlainText(text);
    else if (auto* d = qobject_cast<QDateTimeEdit*>(field)) d->setDateTime(QDateTime::fromString(text, Qt::ISODateWithMs));
    else if (auto* n = qobject_cast<QSpinBox*>(field)) n->setValue(text.toInt());
    else if (auto* n = qobject_cast<QDoubleSpinBox*>(field)) n->setValue(text.toDouble());
}

bool typeInto(QWidget* field, const QString& text)
{
    if (auto* d = qobject_cast<QDateTimeEdit*>(field)) {
        // the date as the box shows it, typed over what it shows (as a paste)
        const QDateTime wanted = QDateTime::fromString(text, Qt::ISODateWithMs);
        QLineEdit* line = lineOf(field);
        // Text that is no date is refused before the box is touched.
        if (!line || !wanted.isValid()) return false;
        line->setText(wanted.toString(d->displayFormat()));
        d->interpretText();
        // Compared in the display format, because parts the box does not show cannot be typed: in
        // a yyyy-MM-dd box 2026-12-17 08:30 counts as entered once the box shows 2026-12-17.
        return d->dateTime().toString(d->displayFormat()) == wanted.toString(d->displayFormat());
    }
    if (auto* n = qobject_cast<QAbstractSpinBox*>(field)) {
        // key by key, as a user types: the box lets in what its range and places allow
        n->selectAll();
        for (const QChar c : text) {
            // For ASCII letters and digits Qt's key codes equal the upper-case character, so 'a'
            // is sent as code 0x41 while the event's text stays "a".
            const int key = c.unicode() < 128 && c.isPrint() ? c.toUpper().unicode() : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(n, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(n, &release);
        }
        // leaving the box
        n->interpretText();
        bool ok = false;
        const double typed = text.toDouble(&ok);
        // Typing "0.777" into a box of two places leaves 0.77, which is 0.007 off, so the result
        // is false. Empty text is no number and fails as well.
        return ok && std::abs(fieldText(field).toDouble() - typed) < 1e-9;
    }
    if (QLineEdit* line = lineOf(field)) line->setText(text);
    else setFieldText(field, text);
    // Reading back shows what the box changed: with a maximum length of 4, "abcde" is held as
    // "abcd" and gives false.
    return fieldText(field) == text;
}

QList<QWidget*> typingBoxes(QWidget* root)
{
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Enabled is judged up to `root`, so a disabled parent above `root` does not empty the
        // list.
        if (!isTypingField(w) || !w->isEnabledTo(root) || !shownThroughTabs(w, root)) continue;
        out << w;
    }
    return out;
}

bool searchesOnly(QWidget* box)
{
    static const QRegularExpression searching(QStringLiteral("查询|查找|搜索|检索|过滤|筛选|定位"));
    const FieldKind kind = fieldKind(box);
    QString placeholder;
    if (QLineEdit* line = lineOf(box)) placeholder = line->placeholderText();
    else if (auto* t = qobject_cast<QTextEdit*>(box)) placeholder = t->placeholderText();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(box)) placeholder = t->placeholderText();
    // The words are tested before the kind, so a number box captioned "查询天数" still counts as a
    // search.
    if (searching.match(placeholder).hasMatch() || searching.match(boxCaption(box)).hasMatch()) return true;
    // A number or a date is a value of its own, whatever a list shows with it.
    if (kind == FieldKind::Number || kind == FieldKind::Date) return false;
    // Or typing into it changes what a list of its window shows: a filter
    // ("编码、名称、条码" over a list of items). Once seen, it is known.
    static QSet<QString> filters;
    QWidget* window = box->window();
    // Built from names and not pointers, so a window built again finds the entry its earlier copy
    // left.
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
    // With no list, or with empty ones, typing could not change a count, so nothing is tried or
    // remembered and a later call may ask again.
    if (std::all_of(before.begin(), before.end(), [](int n) { return n == 0; })) return false;
    const QString was = fieldText(box);
    setFieldText(box, was + QStringLiteral("ZQ甲乙丙"));
    // The added text is meant to match no row: a list going from 40 rows to 0 marks the box as a
    // filter. The old text is put back before returning.
    const bool filtering = shown() != before;
    setFieldText(box, was);
    if (filtering) filters.insert(key);
    return filtering;
}

QList<QWidget*> fieldBoxes(QWidget* root)
{
    QList<QWidget*> out = typingBoxes(root);
    // This may type into boxes and restore them, so the window's text-changed handlers can run
    // during the call.
    out.removeIf([](QWidget* b) { return searchesOnly(b); });
    return out;
}

QString boxCaption(QWidget* box)
{
    // a box in a sentence ("点单后 [ ] 分钟内按") carries its own caption
    if (!box->accessibleName().isEmpty()) return normalCaption(box->accessibleName());
    // A buddy label settles the caption even when its text comes out empty; the layout and the
    // position are then not asked.
    for (QLabel* l : box->window()->findChildren<QLabel*>())
        if (l->buddy() == box) return normalCaption(l->text());
    if (const QString t = captionFromLayout(box); !t.isEmpty()) return t;
    return captionFromPlace(box);
}

QString stableName(const QWidget* w, const QWidget* root)
{
    if (!w->objectName().isEmpty()) return w->objectName();
    const QWidget* parent = w->parentWidget();
    // Counts the earlier siblings of exactly the same class, so the third QLineEdit of a frame is
    // "QLineEdit#2". The name holds as long as the window creates them in the same order.
    int place = 0;
    if (parent)
        for (QObject* sibling : parent->children()) {
            if (sibling == w) break;
            if (sibling->metaObject() == w->metaObject()) ++place;
        }
    const QString own = QStringLiteral("%1#%2").arg(QString::fromLatin1(w->metaObject()->className())).arg(place);
    // Parents are put in front until `root` or one with an objectName is met, as in
    // "QFrame#0/QLineEdit#1".
    return parent && parent != root ? stableName(parent, root) + u'/' + own : own;
}

QString plainButtonText(const QAbstractButton* b)
{
    static const QRegularExpression hotKey(QStringLiteral("[\\[【(（].*$"));
    QString t = b->text();
    // The bracket is cut last: "保 存(&S)" becomes "保 存(S)", then "保存(S)", then "保存".
    t.remove(u'&');
    t = normalCaption(t);
    t.remove(hotKey);
    return t;
}

} // namespace lume::test
