// A room's open stay and the lines of a stay: the statements every program
// sends to find them, written once so each finds the same rows.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace lume::hotel {

// Ktdjxx_xfzt_e of a stay still open; a closed stay holds "false".
inline const QString kStayOpen = QStringLiteral("true");

// "The stay is open", with the open flag bound as `flagParam` (":a2").
QString openStayCondition(const QString& flagParam);

// The open stays of one room: "select <columns> from kfdjxx<joins> where
// <the room's open stays>", binding roomOpenStayParams(room) as :a1 and :a2.
// Callers may append conditions (binding from :a3 on) and an order.
QString roomOpenStaysSql(const QString& columns = QStringLiteral("*"), const QString& joins = QString());
QStringList roomOpenStayParams(const QString& room);
// Runs roomOpenStaysSql with `tail` appended: the number of rows with the
// query on the first, or -1 when it failed. A room has "its open stay" when
// this is 1.
int openRoomStays(QSqlQuery& query, const QString& room, const QString& columns = QStringLiteral("*"),
                  const QString& tail = QString());
// The same kept prepared for the connection's session (for a fixed text on
// a hot path, such as the settlement's opening); throws DbError.
int keptOpenRoomStays(QSqlQuery& query, const QString& room, const QString& columns);
// Deletes the room's open stays; throws DbError.
void deleteRoomOpenStays(QSqlQuery& query, const QString& room);

// The lines of a stay in order time, each with jzzt "Y" when settled and
// "N" otherwise; without returned lines (negative quantities) unless
// `withReturned`. Throws DbError.
void openStayLines(QSqlQuery& query, const QString& stayKey, bool withReturned);

} // namespace lume::hotel
