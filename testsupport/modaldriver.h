// Runs a handler on every modal window that comes up while a program's start
// runs in the test's process (login, connection settings), so a test drives
// them as a user would.
#pragma once

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace lume::test {

class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget*)> handler) : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w != m_last) {
                m_last = w;
                seen << w->objectName();
                m_handler(w);
            }
        });
        m_timer.start(30);
    }
    // The objectName of each modal window met, in order.
    QStringList seen;

private:
    std::function<void(QWidget*)> m_handler;
    QTimer m_timer;
    QWidget* m_last = nullptr;
};

} // namespace lume::test
