// Drives a modal dialog from inside its exec(): the steps run once it is the
// active modal window, and a dialog the steps left open is closed after them.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace dialogdriver {

// exec()'s result; `wasModal` tells whether the steps met the dialog as the
// active modal window.
inline int drive(QDialog& dialog, const std::function<void(QDialog&)>& steps, bool* wasModal = nullptr)
{
    QTimer::singleShot(0, &dialog, [&] {
        dialog.activateWindow();
        // The window's keys reach it once it is active.
        const bool active = QTest::qWaitForWindowActive(&dialog);
        if (wasModal) *wasModal = active && QApplication::activeModalWidget() == &dialog;
        steps(dialog);
        if (dialog.isVisible()) dialog.reject();
    });
    return dialog.exec();
}

// A double click on a cell of a list or tree: a click, then the double click
// as the window system delivers it (QTest's own double click leaves the view
// in its drag state and is ignored).
inline void doubleClick(QAbstractItemView* view, const QRect& cell)
{
    const QPoint at = cell.center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

// Types `text` key by key into `w` (QTest's own typing drops what is not Latin-1).
inline void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template <typename T>
T* child(QWidget& w, const QString& name)
{
    return w.findChild<T*>(name);
}

// Sets a control by its object name as a user would: a list by the item's
// text, a box ticked by "Y", an edit by its text.
inline bool set(QWidget& w, const QString& name, const QString& value)
{
    if (auto* c = w.findChild<QComboBox*>(name)) {
        const int i = c->findText(value);
        if (i < 0) return false;
        c->setCurrentIndex(i);
        return true;
    }
    if (auto* b = w.findChild<QCheckBox*>(name)) {
        b->setChecked(value == QLatin1String("Y"));
        return true;
    }
    if (auto* e = w.findChild<QLineEdit*>(name)) {
        e->setText(value);
        return true;
    }
    return false;
}

} // namespace dialogdriver
