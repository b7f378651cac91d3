// The shell's commands and the places of those still to come.
#include "desk/shell/shellcommands.h"

#include <QLineEdit>
#include <QPushButton>

#include "desk/domain/commandregistry.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/programlaunches.h"
#include "desk/shell/screenlock.h"
#include "foundation/platform/launcher.h"
#include "foundation/ui/notepadwindow.h"
#include "foundation/ui/ownpasswordwindow.h"
#include "foundation/ui/passwordwindow.h"

namespace lume::desk {

namespace {

using A = GuardedAction;

// Fills the registry with tool buttons, menu items and hot keys. Small builders set a command's
// key, caption, right and place, and `with` or hotKey adds what it runs. registerShellCommands
// ties its commands to the main window through a captured pointer, so the window must be alive
// whenever one runs; session and operator are looked up at that moment, not at registration.
// registerPendingCommands adds places without an action.
Command command(const char* key, const char* caption, std::optional<GuardedAction> right, bool hidden = false)
{
    Command c;
    c.key = QLatin1String(key);
    c.caption = QString::fromUtf8(caption);
    c.right = right;
    c.hidden = hidden;
    return c;
}

Command toolButton(const char* key, const char* caption, std::optional<GuardedAction> right, int slot,
                   bool hidden = false)
{
    Command c = command(key, caption, right, hidden);
    // Both register functions draw on one numbering: 0, 1, 6 and 8 are used by the shell's
    // commands, 2 to 5, 7 and 9 by the pending ones.
    c.toolBarSlot = slot;
    return c;
}

Command menuItem(DeskMenu menu, int slot, const char* key, const char* caption, std::optional<GuardedAction> right,
                 bool hidden = false)
{
    Command c = command(key, caption, right, hidden);
    c.menu = menu;
    // Slots count within one menu, and the two register functions interleave: in Tools the pending
    // commands hold 1 and 3, the shell's 2 and 4.
    c.menuSlot = slot;
    return c;
}

Command hotKey(const char* key, const char* caption, int qtKey, std::function<void()> run)
{
    // Has no right and no place in the tool bar or a menu, so the key is its only entry set here.
    Command c = command(key, caption, std::nullopt);
    c.hotKeys = {{qtKey, false}};
    c.run = std::move(run);
    return c;
}

Command with(Command c, std::function<void()> run)
{
    c.run = std::move(run);
    return c;
}

} // namespace

void registerShellCommands(CommandRegistry& r, MainWindow& main)
{
    // The lambdas outlive this call, so they copy this pointer instead of referring to a local.
    MainWindow* m = &main;
    // Still a callable, so `run` is set, unlike in the pending commands, where it stays empty.
    const auto nothing = [] {};

    r.add(with(toolButton("butfjyd", "房间预订", A::Reservations, 0), [m] { startReservations(m->session(), m->launchedPrograms()); }));
    r.add(with(toolButton("buthy", "会员管理", A::Membership, 1), [m] { startMembership(m->session(), m->launchedPrograms()); }));
    // Closing the window, rather than quitting the application, lets its closeEvent run first.
    r.add(with(toolButton("buttcxt", "退出系统", std::nullopt, 6), [m] { m->close(); }));
    r.add(with(toolButton("butpos", "超市POS", A::PointOfSale, 8, true), [m] { startPointOfSale(m->session()); }));

    // hidden, without an action of its own
    r.add(with(menuItem(DeskMenu::Basic, 6, "mSdxt", "锁定系统", std::nullopt, true), nothing));
    // a shown item that did nothing was a trap: it closes as the tool bar's does
    r.add(with(menuItem(DeskMenu::Basic, 7, "mTcxt", "退出系统", std::nullopt), [m] { m->close(); }));
    r.add(with(menuItem(DeskMenu::Tools, 2, "mBqjl", "便签记录", A::Notepad),
               [m] { m->openWindow(new NotepadWindow(m->notes(), m)); }));
    r.add(with(menuItem(DeskMenu::Tools, 4, "mJsq", "计 算 器", std::nullopt), [] { startCalculator(); }));
    Command password = with(menuItem(DeskMenu::Maintenance, 1, "mXgmm", "修改密码", std::nullopt),
                            [m] { m->openWindow(new OwnPasswordWindow(m->db(), m->session().account, m)); });
    // F8 and the menu item are one command, so they share its action; the key has to be set before
    // add() receives the command.
    password.hotKeys = {{Qt::Key_F8, false}};
    r.add(password);
    // when allowed, nothing happens
    r.add(with(menuItem(DeskMenu::Maintenance, 3, "mCzrz", "操作日志", A::OperationLog, true), nothing));
    r.add(with(menuItem(DeskMenu::Maintenance, 5, "mGy", "关于本软件", std::nullopt, true), nothing));

    // Shares its caption with F8 but opens a different window, PasswordWindow instead of
    // OwnPasswordWindow.
    r.add(hotKey("F2", "修改密码", Qt::Key_F2, [m] {
        auto* w = new PasswordWindow(m->db(), m->session().account, m);
        // Filled in before openWindow, which shows the window modally and frees it on closing, so
        // `w` must not be used afterwards.
        w->codeEdit->setText(m->session().account.code);
        m->openWindow(w);
    }));
    r.add(hotKey("F3", "查找房间[F3]：", Qt::Key_F3, [m] {
        if (!m->findRoomField) return;
        m->findRoomField->setFocus();
        // Selecting the old text lets the next typed room replace it.
        m->findRoomField->selectAll();
    }));
    // Clicks the button instead of calling refreshBoard, so key and mouse take one path and a
    // disabled button ignores the key too.
    r.add(hotKey("F5", "刷新【F5】", Qt::Key_F5, [m] { m->refreshButton->click(); }));
    r.add(hotKey("F7", "锁定屏幕", Qt::Key_F7, [m] {
        // The check keeps a repeated F7 from stacking locks. Using openWindow instead of
        // lockScreen lets modalShower take the window when it is set.
        if (!ScreenLock::openOver(m)) m->openWindow(new ScreenLock(m->session().account, m));
    }));
}

void registerPendingCommands(CommandRegistry& r)
{
    r.add(toolButton("butxydw", "协议单位", A::AgreementUnits, 2));
    r.add(toolButton("butcx", "营业查询", A::Queries, 3));
    r.add(toolButton("butxtsz", "系统设置", A::Settings, 4));
    Command handover = toolButton("butjbgl", "交班管理", A::ShiftHandover, 5);
    // F6 belongs to this button alone; the menu's mJbgl is a separate command with the same right
    // and no key.
    handover.hotKeys = {{Qt::Key_F6, false}};
    r.add(handover);
    r.add(toolButton("butfwzx", "房务中心", A::HousekeepingCentre, 7, true));
    r.add(toolButton("butwpjc", "物品寄存", A::Storage, 9, true));

    r.add(menuItem(DeskMenu::Basic, 4, "mZzfk", "制作房卡", std::nullopt));
    r.add(menuItem(DeskMenu::Basic, 5, "mZdzqt", "钟点转全天", A::HourlyToWholeDay));
    r.add(menuItem(DeskMenu::Accounts, 1, "mSjyyk", "上交营业款", A::HandInTakings));
    r.add(menuItem(DeskMenu::Accounts, 2, "mXfbyj", "下放备用金", A::IssuePettyCash));
    Command audit = menuItem(DeskMenu::Accounts, 4, "mSdys", "手动夜审", A::NightAudit);
    audit.separatorBefore = true;
    r.add(audit);
    r.add(menuItem(DeskMenu::Accounts, 5, "mYsbg", "夜审报告", A::NightAuditReport));
    r.add(menuItem(DeskMenu::Accounts, 6, "mJbgl", "交班管理", A::ShiftHandover));
    r.add(menuItem(DeskMenu::Accounts, 7, "mZdgl", "账单管理", A::Bills));
    r.add(menuItem(DeskMenu::Accounts, 8, "mGzdgl", "挂账单管理", A::DebtBills));
    r.add(menuItem(DeskMenu::Accounts, 9, "mTwjgl", "退未结管理", A::UnsettledRefunds, true));
    r.add(menuItem(DeskMenu::Tools, 1, "mTxgl", "提醒管理", A::Reminders));
    r.add(menuItem(DeskMenu::Tools, 3, "mTxl", "通 讯 录", A::AddressBook));
    r.add(menuItem(DeskMenu::Maintenance, 2, "mSjcsh", "数据初始化", A::DataInitialisation));
    // Separate from the tool button butxtsz, so a change of right or caption has to be made in
    // both.
    r.add(menuItem(DeskMenu::Maintenance, 4, "mXtsz", "系统设置", A::Settings));
}

} // namespace lume::desk
