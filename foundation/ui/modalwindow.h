// Showing a window modally on behalf of the desk: through the main window's
// opener when there is one (tests drive the windows through it), else by
// the window's own exec(). The window is deleted once closed.
#pragma once

#include <QDialog>
#include <functional>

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

} // namespace lume
