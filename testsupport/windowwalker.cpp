// Walking windows as a user reaches them.
#include "testsupport/windowwalker.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace lume::test {

namespace {

// A dialog goes through reject(), so one running exec() leaves its event loop with the Rejected
// result. Any other widget gets close(), which its closeEvent can refuse.
void closeWindow(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

// Windows of the toolkit itself: a test never types into them.
bool standardDialog(const QWidget* w)
{
    // Class names are compared through inherits(), so subclasses of these count too, and the print
    // classes need no include here.
    static const char* const kinds[] = {"QFileDialog", "QColorDialog", "QFontDialog", "QPrintDialog",
                                        "QPageSetupDialog", "QPrintPreviewDialog", "QProgressDialog"};
    return std::any_of(std::begin(kinds), std::end(kinds), [w](const char* k) { return w->inherits(k); });
}

// A tab page: the page of a QStackedWidget that a QTabWidget shows.
QTabWidget* tabOf(const QWidget* page)
{
    // QTabWidget keeps its pages in a QStackedWidget of its own, so the tab widget is two parents
    // up. A page of a plain stack gives null.
    const QWidget* stack = page->parentWidget();
    if (!qobject_cast<const QStackedWidget*>(stack)) return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

QString normalCaption(QString t)
{
    // Taken out everywhere, not only at the ends: "姓 名：" becomes "姓名".
    static const QRegularExpression strip(QStringLiteral("[\\s\\x{3000}:：*＊]"));
    t.remove(strip);
    return t;
}

// Where `box` stands in `layout` (searched through its nested layouts), and the
// layout holding it.
bool findInLayout(QLayout* layout, QWidget* box, QLayout** holder, int* index)
{
    // Searches depth first, so the holder is the innermost layout and the index counts only within
    // it. Both outputs stay untouched when the box is not found.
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

// An empty answer means the layout names no caption, and boxCaption then goes by position on
// screen.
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
        // Empty cells and cells holding a layout are passed over, but the first widget met settles
        // it. With the box in column 3, column 2 empty and a label in column 1, that label is the
        // caption; another box in column 2 would end the search with nothing.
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

// Works in window coordinates, so label and box may have different parents. Of the labels starting
// left of the box, with their middle within its height, the nearest wins: for a box at x 80, a
// label ending at 69 (gap 11) beats one ending at 39 (gap 41).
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

void sortByPlace(QList<QAbstractButton*>& buttons, QWidget* root)
{
    // Reading order, top to bottom and then left to right. Heights are compared exactly, so a
    // button one pixel higher comes first even when it stands further right.
    std::stable_sort(buttons.begin(), buttons.end(), [root](QAbstractButton* a, QAbstractButton* b) {
        const QPoint pa = a->mapTo(root, QPoint(0, 0)), pb = b->mapTo(root, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
}

bool pressable(QAbstractButton* b)
{
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) return false;
    // the toolkit's own buttons (a tab bar's arrows, a spin box's)
    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QTabBar*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return false;
    // A button with neither caption nor object name could not be told apart by a caller, so it is
    // left out.
    return !plainButtonText(b).isEmpty() || !b->objectName().isEmpty();
}

} // namespace

// The action usually blocks in a dialog's exec(). The timer keeps ticking inside that loop, which
// is how the handler gets to run while the dialog is still up. Returns the name of the window
// handled, or a null string when there was none.
QString catchModal(const std::function<void()>& action, const std::function<void(QWidget*)>& handler)
{
    // A modal window already up does not belong to the action and is left alone.
    QWidget* const before = QApplication::activeModalWidget();
    QPointer<QWidget> caught;
    QString name;
    bool busy = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (busy) return;
        // a drop-down menu the action opened is closed: its entries are
        // reached as commands of their own
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == before || w == caught) return;
        // Only the first window is handed over. Once the name is set, later ones are just closed
        // so that the action can return; a toolkit dialog is closed without setting it.
        if (!name.isNull() || standardDialog(w)) {
            closeWindow(w);
            return;
        }
        caught = w;
        name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        busy = true;
        handler(w);
        busy = false;
        // The handler may have closed or even deleted the window; the QPointer is null in the
        // second case.
        if (caught && caught->isVisible()) closeWindow(caught);
    });
    timer.start();
    action();
    timer.stop();
    return name;
}

// The first call takes the window as it stands, so the loop skips the page already in front. One
// tab widget with three pages, the middle one showing, gives three calls: as is, page 0, page 2.
void forEachTab(QWidget* root, const std::function<void()>& visit)
{
    visit();
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!shownThroughTabs(tabs, root)) continue;
        bringForward(tabs, root);
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            visit();
        }
        tabs->setCurrentIndex(shown);
    }
}

bool shownThroughTabs(const QWidget* w, const QWidget* root)
{
    // A page behind another tab is hidden by its stack, not on purpose, so it is excused. The root
    // itself is not checked.
    for (const QWidget* p = w; p && p != root; p = p->parentWidget())
        if (p->isHidden() && !tabOf(p)) return false;
    return true;
}

void bringForward(QWidget* w, const QWidget* root)
{
    for (QWidget* p = w; p && p != root; p = p->parentWidget())
        if (QTabWidget* tabs = tabOf(p)) tabs->setCurrentWidget(p);
}

// Buttons on tab pages not in front are left out, since isVisibleTo sees their page hidden;
// everyButton reaches them by turning the tabs.
QList<QAbstractButton*> pressableButtons(QWidget* root)
{
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(root) && b->isEnabledTo(root) && pressable(b)) out << b;
    sortByPlace(out, root);
    return out;
}

QList<QAbstractButton*> everyButton(QWidget* root)
{
    QList<QAbstractButton*> out;
    forEachTab(root, [&] {
        // Buttons outside the tabs turn up on each visit, hence the check for duplicates.
        for (QAbstractButton* b : pressableButtons(root))
            if (!out.contains(b)) out << b;
    });
    return out;
}

// Boxes on back tab pages are included, so bringForward is needed before typing into one as a user
// would.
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

QString boxCaption(QLineEdit* box)
{
    // a box in a sentence ("点单后 [ ] 分钟内按") carries its own caption
    if (!box->accessibleName().isEmpty()) return normalCaption(box->accessibleName());
    // A buddy is an explicit link, so it goes before the guesses from layout and position.
    for (QLabel* l : box->window()->findChildren<QLabel*>())
        if (l->buddy() == box) return normalCaption(l->text());
    if (const QString t = captionFromLayout(box); !t.isEmpty()) return t;
    return captionFromPlace(box);
}

// The number counts earlier siblings of exactly the same class, and the climb stops at the first
// named ancestor: the second unnamed QLineEdit in "grpPay" is "grpPay/QLineEdit#1". Adding a
// sibling of that class before it changes the name.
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
    // Cuts from the first opening bracket to the end: "保存(&S)" has become "保存(S)" by now and ends
    // as "保存". A caption wholly in brackets ends empty.
    t.remove(hotKey);
    return t;
}

} // namespace lume::test
