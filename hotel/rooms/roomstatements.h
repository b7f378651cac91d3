// The statements about rooms that several parts of the desk send: the room
// row's state and running amount, and the open bookings of a slot. Each is
// written here once, so every caller finds and writes the same rows.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "hotel/rooms/roomstates.h"

namespace lume {

// The one conditional change of a room's state, which every writer uses: the
// room row takes the new state only while its state is one of the expected
// ones and no open stay holds the room, in one statement whose row count
// decides. A blank or unknown code counts as available, as the board shows
// it. `alias` names the room table (ctxxkf) in the caller's statement; the
// codes are the enum's own and written into the text.
QString roomChangeCondition(const QString& alias, const QList<RoomState>& from);

// Changes the room's state to `to` only while it still is in one of `from`
// and has no open stay, so a room another station has since occupied,
// pre-settled or changed is left as it is. An occupied or pre-settled state
// in `from` is ignored. `emptyStay` also empties the stay columns, as
// resetRoom does. Rows changed (0 or 1); throws DbError.
int changeRoomStateFrom(QSqlQuery& query, const QString& room, const QList<RoomState>& from, RoomState to,
                        bool emptyStay = false);
// The other half of the rule, for a room its own open stay holds (occupied
// and pre-settled pass between each other): the state changes only while
// it is one of `from` and an open stay still holds the room, so a room that
// another station has meanwhile settled and freed is not marked again.
// Rows changed (0 or 1); throws DbError.
int changeHeldRoomState(QSqlQuery& query, const QString& room, const QList<RoomState>& from, RoomState to);

// The room whose stay this transaction has just closed, removed or moved
// away: emptied (amount, elapsed text, guests, remarks, the main guest, the
// opening and card times) and given `state`, from whatever state, unless an
// open stay still holds it. Rows changed (0 or 1); throws DbError.
int resetRoom(QSqlQuery& query, const QString& room, RoomState state);

// The running amount a room shows is the sum of its open stay's lines (their
// amounts and given values); every writer of a stay's lines brings it up to
// date through here, inside its transaction. `rooms` and `stays` pair up
// (room i is held by stay i). Throws DbError.
void writeRoomAmounts(QSqlQuery& query, const QStringList& rooms, const QStringList& stays);
void writeRoomAmount(QSqlQuery& query, const QString& room, const QString& stayKey);

// The rooms `where` picks (on ctxxkf, unaliased), locked in key order, as
// every writer of more than one room locks them: in any other order, two
// writers of the same rooms can each hold one the other waits for. The
// statement returns their keys.
QString roomsInKeyOrder(const QString& where);
// The same, as the opening of a statement that changes those rooms: `held`,
// which the update that follows joins, locked as that update locks them
// (for no key update).
QString roomsHeldInKeyOrder(const QString& where);

// Ydjl_ctzt of a booking not yet taken up.
inline const QString kBookingOpen = QStringLiteral("1");

// "The booking is open and for the day and the slot", binding
// bookedInSlotParams as :a<first>, :a<first+1> and :a<first+2>.
QString bookedInSlotCondition(int first);
QStringList bookedInSlotParams(const QDate& day, const QString& slot);

} // namespace lume
