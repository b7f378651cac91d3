// The fields of a window a user types into, as the window walker
// (windowwalk.h) reaches them: each found on every tab, named the same way
// each time the window is built, with the caption it is shown under, typed
// into as a user types; and the window's save button.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QDateTime;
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

// What a field takes as a user types into it.
enum class FieldKind {
    Line,     // a one-line box (QLineEdit)
    Choice,   // the box of a drop-down a user may type into (an editable QComboBox)
    Lines,    // a multi-line box (QTextEdit, QPlainTextEdit): tabs and line breaks are its own
    Number,   // a spin box (QSpinBox, QDoubleSpinBox): its range and places are its own
    Date,     // a date box (QDateEdit, QDateTimeEdit showing a date)
};
FieldKind fieldKind(const QWidget* field);
// The one-line box typed into: the box itself, or the one inside a
// drop-down, spin box or date box; null for a multi-line box.
QLineEdit* lineOf(QWidget* field);
// What a field holds: its text; a spin box's value as a number ("0.777"), a
// date box's date and time as ISO text ("2026-12-17T00:00:00.000").
QString fieldText(const QWidget* field);
// A date and time in fieldText's form.
QString dateFieldText(const QDateTime& d);
// Sets what a field holds, as the program would (fieldText's form).
void setFieldText(QWidget* field, const QString& text);
// Types `text` (fieldText's form) as a user does: into a one-line box or a
// drop-down's box its text, into a multi-line box its text pasted, into a
// spin box its keys one by one, into a date box the date in the box's own
// format; then leaves the box, so the spin or date box takes its value.
// True when the field then holds what was typed (its own checks let it in).
bool typeInto(QWidget* field, const QString& text);

// The fields of `root` a user types into, on every tab: enabled, writable,
// shown through tabs; one-line boxes (not the box inside a spin box, a date
// box or a drop-down), editable drop-downs, multi-line boxes, spin boxes and
// date boxes.
QList<QWidget*> typingBoxes(QWidget* root);

// The fields of `root` that hold what an editor saves: its typing boxes but
// those that search or filter what it shows (a placeholder or caption
// saying so, "请输入项目编码查询").
QList<QWidget*> fieldBoxes(QWidget* root);
bool searchesOnly(QWidget* box);

// The caption a field is known by: its accessible name where it carries one
// (a box inside a sentence), else its buddy label, else the label before it
// in its layout's row, else the nearest label left of it on its line;
// colons, stars and blanks taken off. Empty when there is none.
QString boxCaption(QWidget* box);

// A name for `w` that stays the same each time its window is built: its
// objectName, else its class and place among its siblings of that class,
// after its parent's name.
QString stableName(const QWidget* w, const QWidget* root);

// A button's text without blanks, "&" and hot-key suffixes ("确定 [F9]" is "确定").
QString plainButtonText(const QAbstractButton* b);

} // namespace lume::test
