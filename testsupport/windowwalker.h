// Walks a program's windows as a user reaches them, so a test runs over every
// window, button and field there is rather than over a list of them: the
// modal windows a click opens, every tab of a window, the buttons a user can
// press and the boxes he can type into, with the caption each box is shown
// under.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace lume::test {

// Runs `action` (a click, a command); the first modal window it opens comes
// to `handler` while it is open, inside its own event loop, and is closed
// (rejected) after the handler returns if still open. Any further modal
// window the action opens after that one is rejected at once, and so is a
// drop-down menu (a popup). Answers the
// objectName (else the class) of the window handed over, or a null text when
// none came up.
// Standard dialogs (file, print, colour, font) are rejected unhandled.
QString catchModal(const std::function<void()>& action, const std::function<void(QWidget*)>& handler);

// Calls `visit` with `root` shown as it is and again with each other tab of
// each tab widget under it made current, so whatever a tab holds is shown
// once. A tab widget inside another tab is walked while its tab is current.
void forEachTab(QWidget* root, const std::function<void()>& visit);

// Whether `w` would show when every tab above it up to `root` were current:
// nothing between is hidden for another reason.
bool shownThroughTabs(const QWidget* w, const QWidget* root);
// Makes the tabs above `w` current up to `root`.
void bringForward(QWidget* w, const QWidget* root);

// The buttons of `root` a user can press now: shown in the current tabs,
// enabled, not check boxes or radio buttons, in the order of the window
// (top to bottom, left to right).
QList<QAbstractButton*> pressableButtons(QWidget* root);
// The buttons of `root` on every tab (see forEachTab), each once.
QList<QAbstractButton*> everyButton(QWidget* root);

// The one-line boxes of `root` a user types into, on every tab: enabled,
// writable, shown through tabs; not the box inside a spin box, a date box or
// a combo box (those take their own values).
QList<QLineEdit*> typingBoxes(QWidget* root);

// The caption a box is known by: its accessible name where it carries one
// (a box inside a sentence), else its buddy label, else the label before it
// in its layout's row, else the nearest label left of it on its line;
// colons, stars and blanks taken off. Empty when there is none.
QString boxCaption(QLineEdit* box);

// A name for `w` that stays the same each time its window is built: its
// objectName, else its class and place among its siblings of that class,
// after its parent's name.
QString stableName(const QWidget* w, const QWidget* root);

// A button's text without blanks, "&" and hot-key suffixes ("确定 [F9]" is "确定").
QString plainButtonText(const QAbstractButton* b);

} // namespace lume::test
