// Small widget pieces every program's windows share: named buttons, read-only
// grids, an amount box, keys bound to buttons and Enter moving the focus on.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

namespace lume {

// Whether `e` is a press of Enter or Return.
bool isEnterPress(const QEvent* e);

// A button that Enter in another control does not press.
QPushButton* namedButton(const char* objectName, const QString& text, QWidget* parent);
// A label a window fills in, found by its name.
QLabel* namedLabel(const char* objectName, QWidget* parent);
// A button the keys reach through the window, never through the focus.
QPushButton* keyOnlyButton(const char* objectName, const QString& text, QWidget* parent);

// A read-only grid selecting whole rows, with `headers` as its columns.
QTableWidget* readOnlyGrid(const QStringList& headers, QWidget* parent);

// Keeps every column of `view` as wide as its caption and its widest text
// (of the rows shown), whenever the rows or the grid's width change: a bill
// or ID number is never cut off. With `fillWidth` the columns share out the
// width left over; when the texts need more than the width, the grid scrolls
// sideways instead of cutting them. The columns can still be dragged wider.
void keepColumnTextsWhole(QTableView* view, bool fillWidth);
// The height of `grid` showing its captions and `rows` rows.
int gridHeightForRows(const QTableView* grid, int rows);

// An amount box: digits and one point, at most two decimals.
QLineEdit* amountBox(const char* objectName, QWidget* parent);

// A window's key and the button it presses.
struct KeyButton {
    int key;
    QAbstractButton* button;
};
// Presses the button bound to the key of `e`, from any control of a window:
// a check box toggles, another button clicks while it is enabled. True when
// the key is bound (the window then keeps it from its controls).
bool pressForKey(const QKeyEvent* e, std::initializer_list<KeyButton> bindings);

// Enter in a widget of a chain moves the focus to the next enabled one of
// that chain; Enter on a button at a chain's end clicks it.
class EnterMovesOn : public QObject {
public:
    explicit EnterMovesOn(QObject* parent) : QObject(parent) {}
    void chain(const QList<QWidget*>& widgets);
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    void watch(QWidget* w);
    QHash<QWidget*, QWidget*> m_next;
    QSet<QWidget*> m_watched;
};

} // namespace lume
