// Finding a window's controls by their object names in tests, and clicking
// its buttons as a user would.
#pragma once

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

} // namespace lume::test
