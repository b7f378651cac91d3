// The password window of the menu item and F8.
#include "foundation/ui/ownpasswordwindow.h"

namespace lume {

OwnPasswordWindow::OwnPasswordWindow(QSqlDatabase db, QWidget* parent) : OperatorPasswordWindow(db, style(), parent) {}

PasswordWindowStyle OwnPasswordWindow::style()
{
    PasswordWindowStyle s;
    s.className = QStringLiteral("Tfghmm");
    s.codeLabel = QStringLiteral("登录编号");
    s.cancelText = QStringLiteral("取消 [Esc]");
    s.fillsCodeItself = true;
    s.minimiseButton = true;
    s.sql.empty = QStringLiteral("update Czy set Czy_mm=' ' where upper(Czy_bh)=upper(:a2)");
    s.sql.digest = QStringLiteral("update Czy set Czy_mm=:a1 where upper(Czy_bh)=upper(:a2)");
    return s;
}

} // namespace lume
