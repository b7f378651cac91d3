// The reservation board's data: the business point's rooms, each with its
// booked reservations of the board date, the filters remembered in
// DtOpen.ini, the tile places, and the guests due within the next hour.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "foundation/db/resultrows.h"
#include "reservations/domain/runvalues.h"

namespace lume {
class IniFile;
}

namespace lume::reservations {

// The board's filter: kind "all", "qy" (area), "ctlxkf" (room type) or
// "ctzt" (room state), and its value.
struct BoardFilter {
    QString kind = QStringLiteral("all");
    QString value;
    QString areaCaption = QStringLiteral("【所有区域】");
    QString typeCaption = QStringLiteral("【所有类型】");
};

// DtOpen.ini, section memory.
BoardFilter rememberedFilter(const IniFile& ini);
void rememberFilter(IniFile& ini, const BoardFilter& filter);
bool rememberedListView(const IniFile& ini);   // ZtShowFs "0"
void rememberListView(IniFile& ini, bool list);

// The filter a menu entry gives: entry 0 of either menu is "all"; a type
// entry keeps the area caption at "all", and the other way round.
BoardFilter typeFilter(const QString& code, const QString& caption);
BoardFilter areaFilter(const QString& code, const QString& caption);

struct CodeName {
    QString code, name;
};
QList<CodeName> roomTypes(const RunValues& run);   // ctlxkf
QList<CodeName> roomAreas(const RunValues& run);   // ctqykf

// One room of the business point, in room order.
struct BoardRoom {
    QString room, name, typeCode, typeName, state;
};
QList<BoardRoom> boardRooms(const RunValues& run);

// The board's rows: every room the filter keeps, joined with its booked
// reservations whose business date is `date` (one row per reservation; a
// room without any gives one row with empty reservation columns), in room
// order and, within a room, by arrival time. Throws DbError.
ResultRows boardRows(const RunValues& run, const QDate& date, const BoardFilter& filter);

// What a tile shows of a room: the first booked reservation of its rows.
struct TileLines {
    bool booked = false;
    QString rowKey;     // Ydjl_Bh
    QString bookingNo;  // Ydjl_PydBh
    QString customer, phone, arrival;
};
TileLines tileLines(const ResultRows& rows, const QString& room);

// "预订" or "可供", and the tile picture of each (selected: the next one).
inline const QString kBookedText = QStringLiteral("预订");
inline const QString kAvailableText = QStringLiteral("可供");
int tilePicture(bool booked, bool selected);

// Tiles 100 by 100 from (18, 18) at a pitch of 106, a new row whenever the
// next column would end past the box's width.
QList<QPoint> tilePlaces(int count, int boxWidth);

// Booked reservations arriving from now up to one hour later, by arrival. Throws DbError.
ResultRows dueWithinHour(const RunValues& run, const QDateTime& now);

} // namespace lume::reservations
