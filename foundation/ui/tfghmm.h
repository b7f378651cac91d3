// The logged-in operator changes his own password: the window of the menu
// item "修改密码" and F8, twin of TFupdpass.
#pragma once

#include "ui/tfupdpass.h"

namespace lume {

// Fills `ebh` with the operator's code itself.
class Tfghmm : public OperatorPasswordWindow {
    Q_OBJECT
public:
    explicit Tfghmm(QSqlDatabase db, QWidget* parent = nullptr);
    static PasswordWindowStyle style();
};

} // namespace lume
