// The reservations program's start: its command line as the desk writes it
// (server, password placeholder, launch token, operator, rights, catalogue),
// the token check and the connection.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lume::reservations {

struct StartArguments {
    bool none = true;                              // started with no argument at all
    QString server = QStringLiteral("127.0.0.1");
    QString password;                              // the real password (environment or argument)
    QString token;
    QString operatorCode;
    QString rights;
    QString catalogue = QStringLiteral("OSErpdata");
};

// Reads the arguments after the program's name. Without any, the defaults
// stand; with one or more, every missing position is empty.
StartArguments readStartArguments(const QStringList& arguments);

enum class StartDecision {
    EndQuietly,     // a wrong launch token: no message, no connection, no window
    EndAfterStart,  // no argument: connect, then end right away
    Run,
};
StartDecision decideStart(const StartArguments& a);

// What a failed connection shows before the program ends.
inline const QString kLoadFailed = QStringLiteral("加载预订模块失败！");

// Connects `db` with the arguments and holds every write on it to the
// operator's shift (see hotel::writeOnlyInShift); false when it could not.
bool connectWith(QSqlDatabase& db, const StartArguments& a);

// The slots that a start requires; "班次设置信息不存在,…" when there is none.
inline const QString kNoTimeSlots =
    QStringLiteral("班次设置信息不存在,请在[系统设置]中的[客房设置]-[班次设置]中至少添加一个班次后再运行此模块,系统退出！");
// False only when the slot table was read and holds no row.
bool timeSlotsExist(const QSqlDatabase& db);

} // namespace lume::reservations
