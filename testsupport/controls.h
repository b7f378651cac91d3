// Finding a window's controls by their object names in tests, and clicking
// its buttons as a user would.
#pragma once

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace lume::test {

// The child of `window` named `name`; the test stops when there is none.
template <typename T>
T* control(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

inline void clickButton(const QWidget& window, const char* name)
{
    QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
}

// The column of a grid captioned `caption`; the test stops when none is.
inline int columnOf(const QAbstractItemView& view, const QString& caption)
{
    const QAbstractItemModel* m = view.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption) return c;
    qFatal("no column %s", qPrintable(caption));
    return -1;
}

// The text a grid shows in `row` under the column captioned `caption`.
inline QString cellText(const QAbstractItemView& view, int row, const QString& caption)
{
    return view.model()->index(row, columnOf(view, caption)).data().toString();
}

// The text a grid shows in `row`, `column`.
inline QString cellText(const QAbstractItemView& view, int row, int column)
{
    return view.model()->index(row, column).data().toString();
}

inline int rowCount(const QAbstractItemView& view) { return view.model()->rowCount(); }

} // namespace lume::test
