// Drivers of the order window's tests: the modal window by its name, a
// control by its name, and running test code once the order window shows.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace windowdriver {

inline QWidget* modal(const char* name)
{
    QWidget* w = QApplication::activeModalWidget();
    return w && w->objectName() == QLatin1String(name) ? w : nullptr;
}

template <class T>
T* child(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Runs `drive` on the order window once it shows; whatever `drive` finds, the
// window is closed afterwards so the test never hangs on it.
inline void whenOrderWindowShows(const std::function<void(QWidget*)>& drive)
{
    QTimer::singleShot(0, [drive] {
        QWidget* w = modal("TFbkdd");
        if (w) {
            QApplication::setActiveWindow(w);
            if (!QTest::qWaitForWindowActive(w)) qWarning("the order window did not become active");
        }
        drive(w);
        if (w && w->isVisible()) static_cast<QDialog*>(w)->reject();
    });
}

} // namespace windowdriver
