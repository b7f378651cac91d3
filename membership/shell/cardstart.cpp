// Cardlume's start and main window.
#include "membership/shell/cardstart.h"

#include <QApplication>

#include "foundation/base/messageservice.h"
#include "foundation/base/oemtitle.h"
#include "foundation/ui/dialogmessages.h"
#include "membership/domain/membersession.h"
#include "membership/members/ui/memberwindow.h"

namespace lume::membership {

// Starts the program and frames its one window: startMembership() fills the session and gives a
// verdict, and runCardlume() either returns an exit code or shows CardMainWindow and stays in the
// event loop.
CardMainWindow::CardMainWindow(const MemberSession& session, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tfmainvip"));
    setWindowTitle(ReadOEMTitle() + QStringLiteral("会员管理"));
    m_members = new MemberWindow(session, this);
    setCentralWidget(m_members);
}

int runCardlume(const QStringList& arguments)
{
    QApplication::setApplicationDisplayName(QStringLiteral("会员管理"));
    installDialogMessages();
    MemberSession session;
    const StartResult start = startMembership(arguments, QString::fromLatin1(kCardConnection), session);
    if (start.verdict == StartVerdict::EndSilently) return 0;
    // A message alone does not end the program: with any verdict but the two ending ones it is
    // shown and the window opens afterwards.
    if (!start.message.isEmpty()) showInfo(start.message, QStringLiteral("提示信息"));
    if (start.verdict == StartVerdict::EndWithMessage) return 1;
    // Declared after the session it is built on, so it is destroyed first.
    CardMainWindow window(session);
    window.showMaximized();
    return QApplication::exec();
}

} // namespace lume::membership
