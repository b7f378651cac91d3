// The password window of the menu item and F8.
#include "foundation/ui/ownpasswordwindow.h"

namespace lume {

OwnPasswordWindow::OwnPasswordWindow(QSqlDatabase db, OperatorAccount& account, QWidget* parent)
    : OperatorPasswordWindow(db, account, style(), parent)
{
}

PasswordWindowStyle OwnPasswordWindow::style()
{
    PasswordWindowStyle s;
    s.className = QStringLiteral("Tfghmm");
    s.codeLabel = QStringLiteral("登录编号");
    s.cancelText = QStringLiteral("取消 [Esc]");
    s.fillsCodeItself = true;
    s.minimiseButton = true;
    s.sql = password::ownWindowStatements();
    return s;
}

} // namespace lume
