// The window walker: opening, visiting, clicking through and closing windows.
#include "testsupport/windowwalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace lume::test {

namespace {

// QObject::isSignalConnected is protected; a pointer to it formed through a
// derived class is not.
struct SignalPeek : QObject {
    static bool connected(const QObject* o, const QMetaMethod& m)
    {
        return (o->*(&SignalPeek::isSignalConnected))(m);
    }
};

// Names are compared without parameters, so a connection to whichever overload of a signal counts.
// The method table includes inherited signals.
bool anySignalConnected(const QObject* o, const QStringList& names)
{
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && names.contains(QString::fromLatin1(m.name()))
            && SignalPeek::connected(o, m))
            return true;
    }
    return false;
}

// Tells whether the class declares or inherits such a signal, not whether something listens to it;
// anySignalConnected answers that.
bool hasSignal(const QObject* o, const char* name)
{
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name() == name) return true;
    }
    return false;
}

// Parts of Qt's composite widgets (a spin box's arrows, a line edit's clear
// button, a tab bar's scroll buttons) are not the window's controls.
bool insideComposite(const QObject* o, const QWidget* top)
{
    // Starts at the parent, so a spin box is not inside itself, and stops below `top`, so a window
    // that is itself of such a class keeps its children.
    for (const QObject* p = o->parent(); p && p != top; p = p->parent())
        if (p->inherits("QAbstractSpinBox") || p->inherits("QComboBox") || p->inherits("QCalendarWidget")
            || p->inherits("QTabBar") || p->inherits("QLineEdit") || p->inherits("QScrollBar"))
            return true;
    return false;
}

// A subclass without its own Q_OBJECT reports the name of its base here and so does not count as
// the suite's own.
bool isOwnClass(const QObject* o) { return qstrncmp(o->metaObject()->className(), "lume::", 6) == 0; }

// A widget a user clicks: a push or tool button (Qt's own or the suite's
// subclass), or one of the suite's clickable labels and picture buttons.
bool isClickable(const QWidget* w)
{
    // A list's own click chooses a row: it is no command of its own.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) || w->inherits("QGroupBox")
        || w->inherits("QAbstractItemView"))
        return false;
    const char* cls = w->metaObject()->className();
    // The names are compared exactly, so a Qt button subclass with a class name of its own does
    // not pass here.
    if (qstrcmp(cls, "QPushButton") == 0 || qstrcmp(cls, "QToolButton") == 0) return true;
    if (!isOwnClass(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || hasSignal(w, "clicked") || hasSignal(w, "OnClick");
}

// Pressing a holder would just open its menu, whose items controlsOf lists on their own. A tool
// button counts in InstantPopup mode alone, since in the other modes a click still does something
// itself.
bool isMenuHolder(const QObject* c)
{
    if (auto* a = qobject_cast<const QAction*>(c)) return a->menu() != nullptr;
    if (auto* b = qobject_cast<const QPushButton*>(c)) return b->menu() != nullptr;
    if (auto* b = qobject_cast<const QToolButton*>(c))
        return b->menu() != nullptr && b->popupMode() == QToolButton::InstantPopup;
    return false;
}

// The window a widget belongs to, a pop-up menu counting as its owner's.
bool belongsTo(const QWidget* w, const QWidget* top)
{
    // A dialog parented to `top` is among its children but is its own window, so it is kept out.
    // Callers pass widgets found below `top`, which is why a menu is accepted without checking its
    // owner.
    const QWidget* win = w->window();
    if (win == top->window()) return true;
    return qobject_cast<const QMenu*>(win) != nullptr;
}

bool shownOnPurpose(const QWidget* w)
{
    // Hidden by the code, not merely not yet shown with its parent.
    return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden));
}

} // namespace

void WindowWalker::bringForward(QObject* control, QWidget* window)
{
    // Goes from the control outwards, so with tabs inside tabs each level is turned to the right
    // page. An action is no widget and changes nothing.
    if (auto* w = qobject_cast<QWidget*>(control))
        for (QWidget* p = w; p && p != window; p = p->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(p);
}

// When the click opens a modal dialog with exec(), this call does not return until that dialog has
// closed. openAndWalk therefore starts its timer before pressing.
void WindowWalker::press(QObject* c)
{
    if (auto* a = qobject_cast<QAction*>(c)) {
        a->trigger();
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        b->click();
    } else if (auto* w = qobject_cast<QWidget*>(c)) {
        // Clickable labels have no click() to call, so they get a real press and release at their
        // centre, delivered at once and not queued.
        const QPointF at = QRectF(w->rect()).center();
        const QPointF global = w->mapToGlobal(at);
        QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &down);
        QPointer<QWidget> guard(w);
        if (!guard) return;
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &up);
    }
}

namespace {

// A top-level window a user works in (not a tool tip or a pop-up).
bool isWorkWindow(const QWidget* w)
{
    // The type is compared whole, so tool tips, pop-ups and splash screens fall out even while
    // visible.
    const Qt::WindowType t = w->windowType();
    return w->isVisible() && (t == Qt::Window || t == Qt::Dialog || t == Qt::Sheet || t == Qt::Tool);
}

// Each control keyed by its description and how many before it share it, so
// a window opened again names the same control the same way.
QList<QPair<QString, QPointer<QObject>>> keyedControls(QWidget* window)
{
    QList<QPair<QString, QPointer<QObject>>> list;
    QHash<QString, int> seen;
    for (QObject* c : WindowWalker::controlsOf(window)) {
        const QString d = WindowWalker::describe(c);
        // Two unnamed delete buttons become "删除" QPushButton#0 and "删除" QPushButton#1. The pointer
        // is guarded because a click on one control may free another.
        list.append({d + u'#' + QString::number(seen[d]++), QPointer<QObject>(c)});
    }
    return list;
}

} // namespace

WindowWalker::WindowWalker(Visitor visitor) : m_visitor(std::move(visitor)) {}

bool WindowWalker::isOwnWindow(const QWidget* w)
{
    // walkControls clicks nothing in these standard dialogs or their subclasses; they are still
    // visited and closed.
    for (const char* standard : {"QFileDialog", "QPrintDialog", "QAbstractPrintDialog", "QPrintPreviewDialog",
                                 "QPageSetupDialog", "QMessageBox", "QInputDialog", "QColorDialog", "QFontDialog",
                                 "QProgressDialog", "QErrorMessage", "QWizard"})
        if (w->inherits(standard)) return false;
    return true;
}

// The order of this list matters beyond the walk: keyedControls numbers equal controls by it, and
// walkControlsOf hands its positions to the caller.
QList<QObject*> WindowWalker::controlsOf(QWidget* window)
{
    QList<QObject*> out;
    QSet<QObject*> seen;
    auto addAction = [&](QAction* a) {
        // An action can sit in a menu, on a tool bar and among the window's children at once;
        // `seen` lists it one time, where it is first met.
        if (!a || seen.contains(a) || a->isSeparator() || isMenuHolder(a)) return;
        if (a->parent() && insideComposite(a, window)) return;
        if (auto* pw = qobject_cast<QWidget*>(a->parent()); pw && !isOwnClass(pw) && pw->inherits("QLineEdit")) return;
        seen.insert(a);
        out << a;
    };
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!belongsTo(w, window) || insideComposite(w, window)) continue;
        if (isClickable(w) && !seen.contains(w)) {
            seen.insert(w);
            out << w;
        }
        // Actions attached to a line edit or spin box are the box's own helpers, not commands of
        // the window.
        if (!w->inherits("QLineEdit") && !w->inherits("QAbstractSpinBox"))
            for (QAction* a : w->actions()) addAction(a);
        // A tool button's menu made without a parent.
        if (auto* b = qobject_cast<QToolButton*>(w); b && b->menu())
            for (QAction* a : b->menu()->actions()) addAction(a);
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->menu())
            for (QAction* a : b->menu()->actions()) addAction(a);
    }
    for (QAction* a : window->actions()) addAction(a);
    // Catches actions parented to the window or below it but not added to a widget, such as those
    // reached by a shortcut.
    for (QAction* a : window->findChildren<QAction*>()) addAction(a);
    return out;
}

bool WindowWalker::isEnabled(QObject* control)
{
    if (auto* a = qobject_cast<QAction*>(control)) return a->isEnabled();
    // A widget below a disabled parent reports itself disabled too, so the parents need no check.
    if (auto* w = qobject_cast<QWidget*>(control)) return w->isEnabled();
    return false;
}

// Asks whether a user could get to the control, not whether it shows now: a control on a back tab
// is reachable, one the code has hidden is not.
bool WindowWalker::reachable(QObject* control, QWidget* window)
{
    if (auto* a = qobject_cast<QAction*>(control)) {
        if (!a->isVisible()) return false;
        const QObjectList owners = a->associatedObjects();
        if (owners.isEmpty()) return true;   // reached by its key
        // One reachable owner is enough. An owner that is a menu counts without being opened, and
        // an owner that is no widget cannot be checked and counts as well.
        for (QObject* o : owners) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w) return true;
            if (qobject_cast<QMenu*>(w) || reachable(w, window)) return true;
        }
        return false;
    }
    auto* w = qobject_cast<QWidget*>(control);
    if (!w) return false;
    for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
        // A top-level window met before `window` means the control sits in another window; a menu
        // is the one kind let through.
        if (p->isWindow()) return qobject_cast<QMenu*>(p) != nullptr;
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget())) {
            // a tab page is brought to the front by its tab; another stack's
            // page only by the code that shows it
            if (!qobject_cast<QTabWidget*>(stack->parentWidget()) && stack->currentWidget() != p) return false;
            // The stack hides its back pages itself, so the hidden test below would wrongly reject
            // them; the walk goes on with the stack.
            continue;
        }
        if (!shownOnPurpose(p)) return false;
    }
    return true;
}

// Judges by signal connections: a control counts as having an effect when it opens a menu or when
// something is connected to it or to its group. Work done in an overridden event handler does not
// show here.
bool WindowWalker::hasEffect(QObject* control)
{
    if (auto* a = qobject_cast<QAction*>(control)) {
        if (a->menu()) return true;
        if (anySignalConnected(a, {QStringLiteral("triggered"), QStringLiteral("toggled")})) return true;
        // an action group's own signal
        return a->actionGroup() && anySignalConnected(a->actionGroup(), {QStringLiteral("triggered")});
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        if (auto* t = qobject_cast<QToolButton*>(b)) {
            // A tool button showing a default action passes its click on to it, so the action's
            // own connections are asked.
            if (t->menu() || (t->defaultAction() && hasEffect(t->defaultAction()))) return true;
            // every tool button listens to its own pressed and released
            if (anySignalConnected(b, {QStringLiteral("clicked"), QStringLiteral("toggled")})) return true;
        } else {
            if (auto* p = qobject_cast<QPushButton*>(b); p && p->menu()) return true;
            if (anySignalConnected(b, {QStringLiteral("clicked"), QStringLiteral("toggled"), QStringLiteral("pressed"),
                                       QStringLiteral("released")}))
                return true;
        }
        // A button may have no connection of its own while its group handles the clicks for the
        // whole set.
        return b->group() && anySignalConnected(b->group(), {QStringLiteral("buttonClicked"), QStringLiteral("idClicked"),
                                                             QStringLiteral("buttonToggled"), QStringLiteral("idToggled"),
                                                             QStringLiteral("buttonPressed"), QStringLiteral("idPressed")});
    }
    // For clickable widgets that are no QAbstractButton, which announce clicks through signals of
    // these names.
    return anySignalConnected(control, {QStringLiteral("clicked"), QStringLiteral("OnClick"), QStringLiteral("OnMouseDown"),
                                        QStringLiteral("OnMouseUp")});
}

QString WindowWalker::describe(QObject* control)
{
    QString text;
    if (auto* a = qobject_cast<QAction*>(control))
        text = a->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        text = b->text();
    else if (control->metaObject()->indexOfProperty("text") >= 0)
        text = control->property("text").toString();
    // An unknown property gives an empty text, so widgets without a Caption pass through unharmed.
    if (text.isEmpty()) text = control->property("Caption").toString();
    text.remove(u'&');
    QString name = control->objectName();
    // A button btnSave with the text "保存(&S)" reads btnSave "保存(S)" QPushButton; without an
    // objectName the quoted text leads. keyedControls builds its keys from this, so the result
    // must be the same for each building of a window.
    if (name.isEmpty()) name = u'"' + text + u'"';
    else if (!text.isEmpty()) name += QStringLiteral(" \"") + text + u'"';
    return name + u' ' + QString::fromLatin1(control->metaObject()->className());
}

void WindowWalker::visit(WalkStop::Kind kind, QWidget* w, const QString& path, int depth)
{
    // The visitor may close or free the window, so it is not touched again until this pointer has
    // been checked.
    QPointer<QWidget> guard(w);
    // The path is recorded before the visitor runs and also when there is none.
    m_visited << path;
    if (m_visitor) m_visitor(WalkStop{kind, w, path, depth});
    if (!guard || kind == WalkStop::Popup) return;
    // Each tab page once at the front.
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        if (!guard) return;
        // `w` may be a page inside a window, so reachability is judged up to its top-level window.
        if (!belongsTo(tabs, w) || insideComposite(tabs, w) || !reachable(tabs, w->window())) continue;
        const int was = tabs->currentIndex();
        QPointer<QTabWidget> t(tabs);
        // The count is read again each time round, as a visitor or a tab change may add or remove
        // pages or free the tab widget.
        for (int i = 0; t && i < t->count(); ++i) {
            if (!t->isTabEnabled(i) || !t->isTabVisible(i)) continue;
            t->setCurrentIndex(i);
            // A page's path is its window's with the tab's text in brackets, as in "订单 [明细]".
            const QString pagePath = path + QStringLiteral(" [") + t->tabText(i).remove(u'&') + u']';
            m_visited << pagePath;
            if (m_visitor) m_visitor(WalkStop{WalkStop::Page, t->widget(i), pagePath, depth});
        }
        // Put back so that the controls are later walked with the tab the window opened with.
        if (t) t->setCurrentIndex(was);
    }
}

void WindowWalker::close(QWidget* w, const QString& path)
{
    QPointer<QWidget> p(w);
    if (auto* menu = qobject_cast<QMenu*>(w)) {
        menu->close();
        return;
    }
    // A dialog is first rejected, as by Escape. That may free it, hence the checks of `p` before
    // each further step.
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    if (p && p->isVisible()) p->close();
    if (p && p->isVisible()) {
        // A window that refuses both ways is noted as a problem and then hidden. Hiding also ends
        // the exec() of a modal dialog, so the walk can go on.
        m_problems << path + QStringLiteral(": ") + QString::fromLatin1(p->metaObject()->className())
                          + QStringLiteral(" would not close");
        p->hide();
    }
}

void WindowWalker::selectFirstRowsOf(QWidget* window) { selectFirstRowsOfWindow(window); }

void WindowWalker::selectFirstRowsOfWindow(QWidget* window)
{
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        // Leaves out the drop-down list of a combo box and lists standing in another window, a
        // menu included.
        if (!belongsTo(v, window) || v->window() != window->window() || insideComposite(v, window)) continue;
        QAbstractItemModel* m = v->model();
        // A row that is already current is kept, and an empty list has nothing to choose.
        if (!m || m->rowCount(v->rootIndex()) == 0 || v->currentIndex().isValid()) continue;
        v->setCurrentIndex(m->index(0, 0, v->rootIndex()));
    }
}

// Returns true when the window needs no further opening and false when it closed on the way. The
// caller then opens it again with the same `done`, so that the remaining controls get their turn.
bool WindowWalker::walkControls(QWidget* window, const QString& path, int depth, QSet<QString>& done)
{
    QPointer<QWidget> guard(window);
    // True although nothing was clicked: false would make the caller open the window again for
    // nothing.
    if (!clickControls || depth >= maxDepth || !isOwnWindow(window)) return true;
    if (selectFirstRows) selectFirstRowsOf(window);
    // The tabs whose change the window follows, with the one at the front.
    QList<QPair<QPointer<QTabWidget>, int>> followedTabs;
    // Noted before the first click, because clicks and bringForward move the tabs and the front
    // one must be known afterwards.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (belongsTo(tabs, window) && !insideComposite(tabs, window)
            && anySignalConnected(tabs, {QStringLiteral("currentChanged")}))
            followedTabs.append({tabs, tabs->currentIndex()});
    // Listed once before clicking. Controls a click adds are not in this list; they can turn up
    // when the window is opened again.
    const auto controls = keyedControls(window);
    for (const auto& [key, c] : controls) {
        if (!guard || !guard->isVisible()) return false;
        // Done once clicked; one not clickable now is tried again when the
        // window is opened again.
        if (done.contains(key) || !c) continue;
        if (isMenuHolder(c)) {
            done.insert(key);   // its items are controls of their own
            continue;
        }
        if (!isEnabled(c)) continue;
        // a tab page is brought to the front first
        bringForward(c, window);
        // Asked a second time because turning the tab runs the window's own code, which may
        // disable, hide or free the control.
        if (!c || !isEnabled(c) || !reachable(c, window)) continue;
        // Marked before the click, not after: a control that closes the window would otherwise be
        // clicked again at every opening.
        done.insert(key);
        if (skip && skip(c, path)) continue;
        QPointer<QObject> control = c;
        // walkOpening may run this click several times, to reopen what it opened, so the lambda
        // holds a guarded pointer and does nothing once the control is gone.
        walkOpening(path + QStringLiteral(" > ") + describe(c), [control] {
            if (control) press(control);
        }, depth + 1);
    }
    // A window whose tabs change what its buttons do (an 增加 adds what the
    // tab at the front lists): the buttons outside those tabs are pressed
    // again with each other tab at the front.
    for (const auto& [tabs, front] : followedTabs) {
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            // The tab that was at the front has been covered by the pass above.
            if (i == front || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
            const QString tab = u'[' + tabs->tabText(i).remove(u'&') + u']';
            // Listed anew for each tab, since the clicks made for the tab before may have changed
            // the window.
            for (const auto& [key, c] : keyedControls(window)) {
                if (!guard || !guard->isVisible() || !tabs) return false;
                // The tab's text is added to the key, so the same button is done once for each tab
                // and apart from its first click, as in "增加" QPushButton#0 [客户].
                const QString tabKey = key + u' ' + tab;
                if (!c || done.contains(tabKey) || isMenuHolder(c)) continue;
                // Actions are left out here together with the controls inside the tab widget.
                if (auto* w = qobject_cast<QWidget*>(c.data()); !w || tabs->isAncestorOf(w)) continue;
                // Set again for each control, as the click before may have left another tab at the
                // front.
                tabs->setCurrentIndex(i);
                if (!isEnabled(c) || !reachable(c, window)) continue;
                done.insert(tabKey);
                if (skip && skip(c, path)) continue;
                QPointer<QObject> control = c;
                QPointer<QTabWidget> held = tabs;
                walkOpening(path + u' ' + tab + QStringLiteral(" > ") + describe(c), [control, held, i] {
                    // Repeated inside the click, because a second opening may find the tabs turned
                    // elsewhere.
                    if (held) held->setCurrentIndex(i);
                    if (control) press(control);
                }, depth + 1);
            }
        }
        if (tabs) tabs->setCurrentIndex(front);
    }
    // The last click may have closed the window too. Then one more opening follows, which finds
    // nothing left to click and ends with true.
    return guard && guard->isVisible();
}

WindowWalker::Outcome WindowWalker::openAndWalk(const QString& path, const std::function<void()>& open, int depth,
                                                QSet<QString>& done, bool first)
{
    Outcome out;
    // What is visible before the click is not its doing; windows outside this set are taken as
    // opened by it.
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) before.insert(w);
    QWidget* const modalBefore = QApplication::activeModalWidget();
    // Windows already dealt with. Without it the timer would take up the same dialog again at its
    // next tick.
    QSet<QWidget*> met;
    QList<QPointer<QAction>> popupItems;

    // A timer of its own per opening: Qt does not fire a timer again while its
    // slot runs, and a dialog met here may open another one.
    QTimer watch;
    // open() blocks while a modal dialog or a menu runs its own event loop. That loop still fires
    // this timer, which is how the dialog gets walked and closed from inside.
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A pop-up goes first, and the tick ends after it; a modal dialog that is also open is
        // taken at a later tick.
        if (QWidget* p = QApplication::activePopupWidget(); p && !before.contains(p) && !met.contains(p)) {
            met.insert(p);
            out.caught = true;
            if (first) visit(WalkStop::Popup, p, path, depth);
            // a menu of the window's own is among its controls already
            if (!p->parentWidget())
                for (QAction* a : p->actions()) popupItems << a;
            close(p, path);
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == modalBefore || before.contains(m) || met.contains(m)) return;
        met.insert(m);
        out.caught = true;
        QPointer<QWidget> guard(m);
        if (first || visitEveryOpening) visit(WalkStop::Dialog, m, path, depth);
        // Clicks in the dialog go through walkOpening and so start an openAndWalk of their own,
        // with its own timer, one level deeper.
        if (guard && !walkControls(m, path, depth, done)) out.reopen = true;
        // Closing the dialog lets its exec() return, and with it open(). A dialog left open would
        // hold the walk here.
        if (guard) close(m, path);
    });
    watch.start();
    open();
    QCoreApplication::processEvents();   // what the click left for later
    watch.stop();

    // Windows shown, not modal.
    QList<QPointer<QWidget>> shown;
    // Held by guarded pointers, since walking one window may free others in the list.
    for (QWidget* w : QApplication::topLevelWidgets()) shown << w;
    for (const QPointer<QWidget>& held : shown) {
        // a window walked before may have freed this one
        QWidget* w = held.data();
        // Dialogs the timer has handled are in `met` and are not walked twice.
        if (!w || before.contains(w) || met.contains(w) || !isWorkWindow(w)) continue;
        met.insert(w);
        out.caught = true;
        QPointer<QWidget> guard(w);
        if (first || visitEveryOpening) visit(WalkStop::Window, w, path, depth);
        if (guard && !walkControls(w, path, depth, done)) out.reopen = true;
        if (guard) close(w, path);
    }

    // A pop-up menu's items, one after the other.
    if (depth < maxDepth)
        for (const QPointer<QAction>& a : popupItems) {
            if (!a || a->isSeparator() || isMenuHolder(a) || !a->isEnabled() || !a->isVisible()) continue;
            const QString key = QStringLiteral("popup ") + describe(a);
            // The "popup " in front keeps these items apart from a window's controls in the same
            // `done`, so a second round does not trigger them again.
            if (done.contains(key) || (skip && skip(a, path))) continue;
            done.insert(key);
            QPointer<QAction> item = a;
            walkOpening(path + QStringLiteral(" > ") + describe(a), [item] {
                if (item) item->trigger();
            }, depth + 1);
        }
    return out;
}

void WindowWalker::walkOpening(const QString& path, const std::function<void()>& open, int depth)
{
    // Shared by all rounds of this opening. Take a dialog with buttons A, Close and B: round one
    // clicks A and Close, which shuts it; round two skips both and clicks B; if the dialog is
    // still open then, the loop ends.
    QSet<QString> done;
    bool first = true;
    // Opened again while a click closed it before the last control; each
    // round clicks at least one control more, so this ends.
    for (int round = 0; round < 200; ++round) {
        const Outcome o = openAndWalk(path, open, depth, done, first);
        first = false;
        // Stops when the click opened nothing, or when what it opened was walked to its end. The
        // limit of 200 is a backstop.
        if (!o.caught || !o.reopen) break;
    }
    // processEvents does not carry out deleteLater, so it is done here. It waits for the outermost
    // level because objects further down the call chain may still be in use before that.
    if (depth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalker::walkPage(const QString& path, const std::function<QWidget*()>& show, int depth)
{
    QSet<QString> done;
    for (int round = 0; round < 200; ++round) {
        // `show` is called for each round and must bring the page up again after a click has
        // closed it; null ends the walk.
        QWidget* page = show();
        if (!page) return;
        QPointer<QWidget> guard(page);
        if (round == 0 || visitEveryOpening) visit(WalkStop::Page, page, path, depth);
        // True from walkControls means the page is finished; false means it closed with controls
        // left, so it is shown again.
        if (!guard || walkControls(page, path, depth, done)) break;
    }
    if (depth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalker::visitWindow(QWidget* window, const QString& path, int depth)
{
    // Visits the window and its tab pages but clicks nothing and leaves it open.
    visit(WalkStop::Window, window, path, depth);
}

void WindowWalker::walkControlsOf(QWidget* window, const QString& path, const std::function<bool(int place)>& only)
{
    visit(WalkStop::Window, window, path, 0);
    if (selectFirstRows) selectFirstRowsOf(window);
    // Taken once, so a place keeps naming the same control while the clicks change the window.
    QList<QPointer<QObject>> controls;
    for (QObject* c : controlsOf(window)) controls << c;
    for (int place = 0; place < controls.size(); ++place) {
        const QPointer<QObject> c = controls[place];
        // `place` counts the whole list, skipped controls included, so a caller can split one
        // window's controls among several runs. `skip` is asked last, about controls that would
        // otherwise be clicked.
        if (!c || !only(place) || isMenuHolder(c) || !isEnabled(c) || !reachable(c, window) || (skip && skip(c, path)))
            continue;
        walkOpening(path + QStringLiteral(" > ") + describe(c), [c, window] {
            if (!c) return;
            // Done within the click, so that a repeated opening also finds the right tab in front.
            bringForward(c, window);
            press(c);
        });
    }
}

void WindowWalker::walkWindow(QWidget* window, const QString& path, int depth)
{
    QPointer<QWidget> guard(window);
    visit(WalkStop::Window, window, path, depth);
    QSet<QString> done;
    // The result is not used: the window was handed in already open and there is no way here to
    // open it again. If a click closes it, the controls after that one are not clicked.
    if (guard) walkControls(window, path, depth, done);
    if (depth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace lume::test
