// The membership program's start-up: command line, business line, connection.
#include "membership/domain/membersession.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "foundation/platform/launcher.h"
#include "hotel/chain/headofficewatch.h"
#include "hotel/numbering/operatorshift.h"

namespace lume::membership {

// Turns the front desk's command line into a filled MemberSession and answers later questions from
// it. startMembership parses the arguments, checks token and business line, opens the branch
// database and, in a chain, replaces the main connection with the head office's. The reachability,
// failure-text and upload helpers read that session, so they rely on a start that returned Run.
BusinessLine businessLineFor(const QString& code)
{
    auto line = [](const char* pay, const char* settled, const char* bill, const char* ini, const QString& key) {
        return BusinessLine{true,
                            QString::fromLatin1(pay),
                            QString::fromLatin1(settled),
                            QString::fromLatin1(bill),
                            QString::fromLatin1(ini),
                            key};
    };
    // Aliases share the row key too: "cl" reads the LsSet row "cy". The comparison is
    // case-sensitive, so "KF" falls through to the unknown line.
    if (code == u"cy" || code == u"cl" || code == u"kft")
        return line("zdfkmx", "xfxxed", "zdjl", "Qtdysz.ini", QStringLiteral("cy"));
    if (code == u"kf") return line("zdfkmxkf", "xfxxedkf", "zdjlkf", "kfQtdysz.ini", QStringLiteral("kf"));
    if (code == u"xy" || code == u"zy")
        return line("zdfkmxxy", "xfxxedxy", "zdjlxy", "xyQtdysz.ini", QStringLiteral("xy"));
    // Shares the payment, settled-line and bill tables with "cy" but has its own receipt file and
    // LsSet row.
    if (code == u"Qps") return line("zdfkmx", "xfxxed", "zdjl", "QpsQtdysz.ini", QStringLiteral("Qps"));
    // known stays false and the table names stay empty; startMembership refuses to go on with such
    // a line.
    BusinessLine unknown;
    unknown.chainKey = code;
    return unknown;
}

ChainSettings readChainSettings(const QSqlDatabase& db, const QString& key)
{
    return hotel::chain::readChainSettings(db, key);
}

hotel::chain::ChainQueue topUpQueue(const MemberSession& session)
{
    return {session.chain, hotel::chain::kMembershipQueue};
}

bool mainReachable(const MemberSession& session) { return mainReachable(session, hotel::chain::headOfficeDeadline()); }

bool mainReachable(const MemberSession& session, QDeadlineTimer deadline)
{
    // Outside a chain there is no head office to reconnect, so no connection is attempted.
    if (!session.chain.on()) return true;
    // In a chain session.db carries the head-office connection's name, so this works on the
    // station's existing connection instead of adding a second one.
    hotel::chain::HeadOffice office(session.chain, session.db.connectionName());
    return office.connect(deadline);
}

QString mainFailure(const MemberSession& session, const QString& error, const QString& message)
{
    // Both conditions must hold; any other error in a chain is worded by shownFailure.
    if (session.chain.on() && error == kServerUnreachable) return hotel::chain::chainMsg::Disconnected;
    return shownFailure(error, message);
}

hotel::chain::UploadContext topUpUpload(const MemberSession& session)
{
    hotel::chain::UploadContext c;
    // The branch connection, not session.db: the payment line and the upload row are stored there.
    c.local = session.local;
    c.queue = topUpQueue(session);
    c.paymentTable = session.line.paymentTable;
    c.topUpsOnly = true;
    c.waitingMessage = kTopUpWaiting;
    c.waitingCaption = QStringLiteral("提示信息");
    // the oldest row is read once: another top-up's row is waiting at once
    c.rereads = 0;
    return c;
}

StartArguments parseStartArguments(const QStringList& a)
{
    StartArguments s;
    // An empty list keeps the field defaults, such as operator "admin". Once there is one
    // argument, a missing position becomes empty instead: with three arguments operatorCode is "",
    // not "admin".
    if (a.isEmpty()) return s;
    auto at = [&](int position) { return position <= a.size() ? a.at(position - 1) : QString(); };
    s.none = false;
    s.server = at(1);
    s.password = launchedPassword(at(2));
    s.token = at(3);
    s.operatorCode = at(4);
    s.rights = at(5);
    s.catalogue = at(6);
    s.businessLineCode = at(7);
    return s;
}

bool MemberSession::granted(int position) const
{
    // With rights "2122", position 1 is granted, position 2 holds "1" and is not, and position 5
    // fails the size test before at() could read past the end.
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == u'2';
}

StartResult startMembership(const QStringList& arguments, const QString& connectionName, MemberSession& session)
{
    const StartArguments args = parseStartArguments(arguments);
    // Only the front desk starts the program: a bare start or a wrong token
    // ends before anything is opened.
    if (args.none || args.token != launchToken()) return {StartVerdict::EndSilently, {}};
    // Set before the remaining checks, so a refused start can leave the session partly filled; go
    // by the verdict.
    session.operatorCode = args.operatorCode;
    session.rights = args.rights;
    session.businessLineCode = args.businessLineCode;
    session.line = businessLineFor(args.businessLineCode);
    // Without its tables every top-up and bill list would fail later, one by
    // one: refuse the start instead.
    if (!session.line.known) return {StartVerdict::EndWithMessage, startMsg::UnknownBusinessLine.arg(args.businessLineCode)};
    // Adding a name that already exists would replace that connection, so an existing one is
    // reused.
    if (!QSqlDatabase::contains(connectionName)) QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // false keeps Qt from opening the connection here; ConnectDatabase does that with the parsed
    // values.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!ConnectDatabase(db, args.catalogue, args.server, args.password))
        return {StartVerdict::EndWithMessage, startMsg::ConnectionFailed};
    hotel::OperatorShift shift;
    try {
        shift = hotel::startedShift(db, args.operatorCode, launchedShift());
    } catch (const DbError&) {
        return {StartVerdict::EndWithMessage, startMsg::ConnectionFailed};
    }
    // It acts for the operator in the shift the desk started it in, never after.
    hotel::writeOnlyInShift(db, shift, db);
    // Both handles start on the branch connection and stay there when the chain is off.
    session.local = db;
    session.db = db;
    session.chain = readChainSettings(db, session.line.chainKey);
    if (session.chain.on()) {
        hotel::chain::makeBranchToken(db);
        // the station's one head-office connection: the uploads find it by this name
        hotel::chain::HeadOffice office(session.chain, hotel::chain::headOfficeConnectionName(db));
        // On failure session.db still refers to the branch connection. Copies of a QSqlDatabase
        // share one connection, so closing db also closes session.local and session.db.
        if (!office.connect()) {
            db.close();
            return {StartVerdict::EndWithMessage, startMsg::HeadOfficeUnreachable};
        }
        // Swapped only after the connect succeeded. The earlier writeOnlyInShift call was given
        // the branch connection, so the head office's needs its own.
        session.db = office.db();
        hotel::writeOnlyInShift(session.db, shift, db);
    }
    return {StartVerdict::Run, {}};
}

} // namespace lume::membership
