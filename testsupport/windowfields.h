// The boxes of a window a user types into, as the window walker
// (windowwalk.h) reaches them: each found on every tab, named the same way
// each time the window is built, with the caption it is shown under; and the
// window's save button.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace lume::test {

// Whether `w` would show when every tab above it up to `root` were current:
// nothing between is hidden for another reason.
bool shownThroughTabs(const QWidget* w, const QWidget* root);

// The button that saves an editor: the first reachable, enabled push button
// whose caption starts "确定", "保存", "确认", "存盘" or "提交"; null when
// there is none.
QAbstractButton* saveButtonOf(QWidget* window);

// The one-line boxes of `root` a user types into, on every tab: enabled,
// writable, shown through tabs; not the box inside a spin box, a date box or
// a combo box (those take their own values).
QList<QLineEdit*> typingBoxes(QWidget* root);

// The boxes of `root` that hold what an editor saves: its typing boxes but
// those that search or filter what it shows (a placeholder or caption
// saying so, "请输入项目编码查询").
QList<QLineEdit*> fieldBoxes(QWidget* root);
bool searchesOnly(QLineEdit* box);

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
