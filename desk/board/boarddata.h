// The room board's data: which rooms a fill shows and what each tile says,
// the filters, the status counts, the elapsed-time texts, the room finder and
// where the tiles sit. No widgets: the board copies these values into tiles.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

#include "foundation/base/money.h"
#include "hotel/rooms/roomstates.h"
#include "desk/domain/session.h"

namespace lume {
class IniFile;
}

namespace lume::desk {

// ---- Tile pool layout ----------------------------------------------------

inline constexpr int kTileSize = 100;
inline constexpr int kTilePitch = 106;    // tile and gap
inline constexpr int kTileMargin = 18;

struct TilePlace {
    int left = 0;
    int top = 0;
    bool operator==(const TilePlace&) const = default;
};

// Where `count` tiles go in a scroll box whose inside is `boxWidth` pixels
// wide: a new row begins when one more tile and the margin after it would
// pass the width, so a box narrower than one tile and its two margins puts
// every tile in a row of its own, from row 1.
QList<TilePlace> tileLayout(int count, int boxWidth);
// The same in a scroll box whose inside is `viewWidth` × `viewHeight`: when
// the tiles run past the bottom, the vertical scroll bar takes `barWidth` of
// the width, and the tiles keep out from under it.
QList<TilePlace> tileLayoutInView(int count, int viewWidth, int viewHeight, int barWidth);

// ---- Tile content ----------------------------------------------------------

// State text and background pictures of a room state.
struct RoomStateLook {
    QString text;
    int normalImage = 2;
    int selectedImage = 3;    // -1: the highlight keeps the picture (预结)
};
RoomStateLook roomStateLook(RoomState state);
// The highlight picture of a selected tile by its state text; -1 keeps it.
int highlightImage(const QString& stateText);

// The fields of a room's only open stay that its overlay icons depend on.
struct OpenStayMarks {
    QString zdf;           // Ktdjxx_zdf
    QString bmf;           // Ktdjxx_bmf
    QString bklx;          // Ktdjxx_bklx
    QString pf;            // Ktdjxx_pf
    QDateTime ylsj;        // Ktdjxx_ylsj; invalid when not set
    Money yfk;             // Ktdjxx_yfk
    Money xfje;            // ktdjxx_xfje
};
// Icons of the five overlay slots (index 0 is slot 1), -1 where none.
std::array<int, 5> overlayIcons(const OpenStayMarks& stay, const QDateTime& now);

struct BoardTile {
    QString roomNo;        // Label5, Ctxx_bh
    QString roomName;      // Ctxx_mc
    QString roomType;      // Label6, Ctxx_lx
    QString roomState;     // Ctxx_zt as stored
    int guests = 0;        // Ctxx_lbrs
    QString stateText;     // Label4
    int normalImage = 2;
    int selectedImage = 3; // -1: keeps its picture when highlighted
    QString label1;        // main guest, or the booked customer
    QString label2;        // running amount, or the booked phone
    QString label3;        // room type name
    QString label7;        // booked arrival time of a reserved room
    std::array<int, 5> icons{{-1, -1, -1, -1, -1}};   // slots 1 … 5

    // Text line n (1 to 7) as the tile shows it.
    QString label(int n) const;
    // Icon of overlay slot 1 … 5.
    int icon(int slot) const { return slot >= 1 && slot <= 5 ? icons[slot - 1] : -1; }
    bool operator==(const BoardTile&) const = default;
};

// Label1 of a room: the main guest with the sex in brackets, or empty.
QString guestLine(const QString& name, const QString& sex);
// Label2 of a room: the running amount, a single blank unless occupied with
// a non-zero amount. `prefix` is "￥" on a fill and empty on the first build.
QString amountLine(RoomState state, const QString& amountText, const QString& prefix);

// ---- Filters ---------------------------------------------------------------

struct BoardFilter {
    QString kind = QStringLiteral("all");
    QString value;
    bool operator==(const BoardFilter&) const = default;
};

// The legend under the board: label name, caption, filter.
struct LegendFilter {
    QString label;
    QString caption;
    BoardFilter filter;
};
const QList<LegendFilter>& legendFilters();

// The three filter menus.
enum class FilterMenu { RoomType, Area, RoomState };

// Codes and names behind the type and area menus, every row of ctlxkf and
// ctqykf in the order returned; entry 0 of each code list is "all".
struct FilterMenus {
    QList<QPair<QString, QString>> types;   // (Ctlx_bh, Ctlx_mc)
    QList<QPair<QString, QString>> areas;   // (Ctqy_bh, Ctqy_mc)
    QStringList typeCodes;                  // RoomTypeList
    QStringList areaCodes;                  // AreaList
};
FilterMenus loadFilterMenus(const QSqlDatabase& db);

// The state menu: caption and tag (RoomState, 9 for all).
const QList<QPair<QString, int>>& stateMenuItems();

// A menu choice: the filter and the captions of the three buttons.
struct MenuFilterChoice {
    BoardFilter filter;
    QString typeCaption;    // ZTXSctlx
    QString areaCaption;    // ZTXSctqy
    QString stateCaption;   // ZTXSctzt
};
MenuFilterChoice chooseMenuFilter(FilterMenu menu, int tag, const QString& itemCaption,
                                  const QStringList& codes);
// Section memory of kfOpen.ini: the remembered menu filter and captions.
void rememberMenuFilter(IniFile& openIni, const MenuFilterChoice& choice);
MenuFilterChoice rememberedMenuFilter(const IniFile& openIni);

// ---- Fill ------------------------------------------------------------------

// What a fill is computed against: the work station's point, the current
// slot and one moment of the clock, used for the overdue icon and the
// overdue filter alike.
struct BoardContext {
    QString siteCode;
    QString slot;
    QDate today;
    QDateTime now;
};
// From the session's site code and current slot, and the clock.
BoardContext currentBoardContext(const Session& session);

struct BoardFill {
    QList<BoardTile> tiles;
    bool ok = false;           // the query ran
};

// The rooms passing `filter`, in room-number order, with what each tile shows:
// one query whatever the number of rooms. At most `maxTiles` rooms when it is
// not negative (the tiles built). A room whose state is empty or not a known
// code shows as available.
BoardFill fillBoard(const QSqlDatabase& db, const BoardContext& context, const BoardFilter& filter,
                    int maxTiles = -1);
// The rooms of the first build of the pool: every room of the point, amounts
// without the currency sign, no icons and no booking lines.
BoardFill buildBoard(const QSqlDatabase& db, const QString& siteCode);

// What the pool and the filter menus are built from (the rooms with their
// names, types and areas, the type and area lists, the point's areas),
// boiled down to a digest: a refresh that reads another digest builds them
// again. Empty when the read failed.
QString boardLayoutStamp(const QSqlDatabase& db, const QString& siteCode);
// The digest and the filter menus of a build, read together.
struct BoardLayout {
    bool ok = false;
    QString stamp;
    FilterMenus menus;     // the lists empty when the read failed
};
BoardLayout readBoardLayout(const QSqlDatabase& db, const QString& siteCode);

// ---- Status counts ---------------------------------------------------------

struct BoardCounts {
    bool ok = false;
    int available = 0;     // shown as 可供
    int occupied = 0;      // 占用 and 预结
    int total = 0;         // every room the board of the point shows
    QString occupancy = QStringLiteral("0%");
};
// From (stored state code, count) rows; a code shown as available counts so.
BoardCounts countsFromRows(const QList<QPair<QString, int>>& rows);
// Occupied ÷ total as a whole percentage, halves to even, with "%".
QString occupancyText(int occupied, int total);
// The counts of the rooms of the business point `siteCode`, the rooms its
// board shows.
BoardCounts countRoomStates(const QSqlDatabase& db, const QString& siteCode);

// ---- Elapsed times ---------------------------------------------------------

// "2小时30分": whole hours and minutes from `opened` to `now`, each truncated
// towards zero.
QString elapsedText(const QDateTime& opened, const QDateTime& now);
// Writes the elapsed text of every open stay into the stay and its room in
// one statement. False when it failed.
bool writeElapsedTimes(const QSqlDatabase& db, const QDateTime& now);

// ---- Refresh ---------------------------------------------------------------

struct BoardRefresh {
    bool reservationsOk = false;
    BoardCounts counts;
    bool elapsedOk = false;
    BoardFill fill;
};
// The refresh's data work: reservation states of the current slot, status
// counts, elapsed times, then the fill with `filter`. Every step runs even
// when one before it failed.
BoardRefresh refreshBoard(Session& session, const BoardFilter& filter, int maxTiles = -1);

// ---- Find ------------------------------------------------------------------

struct FindOutcome {
    enum Kind { Empty, Found, Missing } kind = Empty;
    int tileIndex = -1;        // among the tiles passed in
    QString message;           // for Missing: "房间号 [a101] 不存在!"
};
// Finds a typed room among the board's visible tiles (their room numbers in
// tile order): it must exist in ctxxkf, compared without regard to case, and
// be on the board as filtered.
FindOutcome findRoomOnBoard(const QSqlDatabase& db, const QString& typed, const QStringList& visibleRooms);

// ---- Statements --------------------------------------------------------------

// The SQL the refresh sends, for the board's benchmark.
namespace boardSql {
QString fill(const QString& filterKind);
QStringList fillParams(const BoardContext& context, const BoardFilter& filter);
QString counts();            // :a1 the point
QString elapsed();
QStringList elapsedParams(const QDateTime& now);
}

} // namespace lume::desk
