// Walks the windows of a program as a user could reach them: opens each window
// from what the caller hands it (a command, a page link), visits it, clicks its
// buttons and menu items one after the other and walks every window they open
// in turn, closing each when done. Modal dialogs are caught as they come up,
// inside their own event loop, so a visitor can still act in them before the
// walker closes them; windows merely shown are found among the new top-level
// windows. The visitor decides what to look at; the walker only moves.
//
// How the programs' own lists of windows feed it lives beside it:
// windowwalk_desk.h (the command registry), windowwalk_settings.h (the page
// bar), windowwalk_programs.h (Calllume, Cardlume and Movelume).
//
// What it does when walking a window:
//  - the visitor sees the window (WalkStop::Window or Dialog), then each tab
//    page as it is brought to the front (WalkStop::Page), and each pop-up
//    menu a click brings up (WalkStop::Popup);
//  - the first row of every grid is made current, so buttons that work on a
//    chosen row (修改, 删除) open their windows;
//  - every control a user can reach (controlsOf) is clicked in turn, unless
//    `skip` says otherwise; a window one opens is walked one level deeper, up
//    to `maxDepth`; a pop-up menu a click brings up is closed, and the items
//    of one the window does not own are then triggered one by one;
//  - when a click closed the window (a 确定 that saved, a 退出), the window
//    is opened again the way it was opened and the walk goes on with the
//    controls not clicked yet;
//  - Qt's own dialogs (file, print, message boxes) are visited and closed,
//    never walked into.
// Questions the programs ask go through the message service: install the test
// fake before walking (it answers Yes unless told otherwise).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;

namespace lume::test {

struct WalkStop {
    enum Kind {
        Window,   // a window shown (not modal), or a program's main window
        Dialog,   // a modal window, visited inside its own event loop
        Page,     // a page shown inside a window: a tab page, a settings page
        Popup,    // a pop-up menu, visited while it is up
    };
    Kind kind = Window;
    QWidget* widget = nullptr;   // the window, page or menu
    QString path;                // how it was reached: "desk/mRzdj > BtnAdd > ..."
    int depth = 0;               // 0 for what the caller opened, +1 per click
};

class WindowWalker {
public:
    using Visitor = std::function<void(const WalkStop&)>;
    explicit WindowWalker(Visitor visitor = {});

    // How many clicks deep windows are walked (0: only what the caller opens).
    int maxDepth = 2;
    // Off: windows are visited and closed, none of their controls clicked.
    bool clickControls = true;
    // The first row of each grid made current before the controls are clicked.
    bool selectFirstRows = true;
    // On: the visitor sees a window each time it is opened again (after a
    // click or the visitor itself closed it), not only the first time, so a
    // visitor can go on with what it left undone there.
    bool visitEveryOpening = false;
    // True for a control the walker must not click (one that ends the program,
    // locks the screen or reaches outside the test). `path` is the window's.
    std::function<bool(QObject* control, const QString& path)> skip;

    // Runs `open` (a command, a click) and walks every window it brings up.
    void walkOpening(const QString& path, const std::function<void()>& open, int depth = 0);
    // Shows a page inside a window already open (`show` answers it, null when
    // there is none) and walks it as a page; shown again when a click closed it.
    void walkPage(const QString& path, const std::function<QWidget*()>& show, int depth = 0);
    // Walks a window already open, which the walker leaves open: a program's
    // main window, say.
    void walkWindow(QWidget* window, const QString& path, int depth = 0);
    // Visits a window already open without clicking anything in it: a main
    // window whose commands the caller runs itself.
    void visitWindow(QWidget* window, const QString& path, int depth = 0);
    // Visits a window already open, then walks what its controls open, only
    // those whose place among controlsOf(window) (0, 1, …) `only` takes, so
    // several tests can share a window's controls out.
    void walkControlsOf(QWidget* window, const QString& path, const std::function<bool(int place)>& only);

    // The path of every stop, in order.
    const QStringList& visited() const { return m_visited; }
    // What the walker could not do (a window that would not close).
    const QStringList& problems() const { return m_problems; }

    // The buttons and menu items of `window` a user can reach, in the order
    // they were made: push and tool buttons, the suite's own picture buttons
    // and link labels, and the actions of its widgets and menus; not check
    // boxes, radio buttons or the parts of Qt's composite widgets.
    static QList<QObject*> controlsOf(QWidget* window);
    // Whether `control` can be seen once its tab page is brought to the front
    // (nothing between it and `window` hidden on purpose).
    static bool reachable(QObject* control, QWidget* window);
    // Whether pressing `control` does anything: a receiver on one of its
    // click signals (clicked, pressed, released, toggled; triggered for an
    // action), a menu it pops up, or its button group's own signals.
    static bool hasEffect(QObject* control);
    static bool isEnabled(QObject* control);
    // Presses a control as a user would: clicks a button, triggers an action.
    static void press(QObject* control);
    // Brings the tab pages that hold `control` to the front, up to `window`.
    static void bringForward(QObject* control, QWidget* window);
    // Makes the first row of each grid of `window` current (where none is).
    static void selectFirstRowsOfWindow(QWidget* window);
    // Its object name, else its text, with its class.
    static QString describe(QObject* control);
    // True for the suite's own windows (Qt's standard dialogs are not walked).
    static bool isOwnWindow(const QWidget* w);

private:
    struct Outcome {
        bool caught = false;    // a window came up
        bool reopen = false;    // it closed before its controls were all clicked
    };
    Outcome openAndWalk(const QString& path, const std::function<void()>& open, int depth, QSet<QString>& done,
                        bool first);
    // Clicks the controls of `window` not in `done`; false when the window
    // went away meanwhile.
    bool walkControls(QWidget* window, const QString& path, int depth, QSet<QString>& done);
    void visit(WalkStop::Kind kind, QWidget* w, const QString& path, int depth);
    void selectFirstRowsOf(QWidget* window);
    void close(QWidget* w, const QString& path);

    Visitor m_visitor;
    QStringList m_visited;
    QStringList m_problems;
};

} // namespace lume::test
