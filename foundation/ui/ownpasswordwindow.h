// The logged-in operator changes his own password: the window of the menu
// item "修改密码" and F8, twin of PasswordWindow.
#pragma once

#include "foundation/ui/passwordwindow.h"

namespace lume {

// Password window of the menu and F8 (Tfghmm): fills `codeEdit` with the operator's code itself.
class OwnPasswordWindow : public OperatorPasswordWindow {
    Q_OBJECT
public:
    OwnPasswordWindow(QSqlDatabase db, OperatorAccount& account, QWidget* parent = nullptr);
    static PasswordWindowStyle style();
};

} // namespace lume
