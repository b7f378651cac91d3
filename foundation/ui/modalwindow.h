// Showing a window modally on behalf of the desk: through the main window's
// opener when there is one (tests drive the windows through it), else by
// the window's own exec(). The window is deleted once closed.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace lume {

inline void showModal(QDialog* window, const std::function<void(QWidget*)>& opener)
{
    if (opener) {
        opener(window);
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

// Shows an add dialog modally and answers the key its saved(key) signal
// gave, empty when nothing was saved, so the list that offered the dialog
// can select the row just made.
template <class Dialog>
QString showAdding(Dialog* window, const std::function<void(QWidget*)>& opener)
{
    auto made = std::make_shared<QString>();
    QObject::connect(window, &Dialog::saved, window, [made](const QString& key) { *made = key; });
    showModal(window, opener);
    return *made;
}

} // namespace lume
