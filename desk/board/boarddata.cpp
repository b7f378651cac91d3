// The room board's data: fill, counts, elapsed times, filters and finder.
#include "desk/board/boarddata.h"

#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/session.h"
#include "desk/board/timeslots.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/replytext.h"
#include "hotel/stays/openstays.h"

namespace lume::desk {

namespace {

// Turns the room, type, area, stay and booking tables into plain tile values, status counts,
// filters and menus for a room board. A refresh runs the reservation work, then the counts, the
// elapsed times and the fill, the last three from one context, so SQL and icons compare with the
// same moment. The statements in boardSql number their placeholders, and the parameter lists
// beside them must keep the same order. The first build and the later fills share one row reader,
// which leaves out stays and bookings on the first build. A digest of the layout tables tells a
// caller when tiles and menus have to be built again.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kMemory = QStringLiteral("memory");

const QString kAllTypes = QStringLiteral("显示所有【类型】");
const QString kAllAreas = QStringLiteral("显示所有【区域】");
const QString kAllStates = QStringLiteral("显示所有【状态】");

// The open-stay condition of the legend filters, by kind.
QString stayCondition(const QString& kind)
{
    if (kind == u"zdf") return QStringLiteral(" and Ktdjxx_zdf=:a6");
    if (kind == u"bmf") return QStringLiteral(" and Ktdjxx_bmf=:a6");
    if (kind == u"VIP" || kind == u"XYDW") return QStringLiteral(" and Ktdjxx_bklx=:a6");
    if (kind == u"PF") return QStringLiteral(" and Ktdjxx_pf=:a6");
    // Passes when the charges have reached the prepayment, the test overlayIcons() makes for
    // picture 4: 200 against 200 leaves 0 and passes. A null in either column makes the difference
    // null, and the stay is left out.
    if (kind == u"YJ") return QStringLiteral(" and Ktdjxx_yfk-ktdjxx_xfje<=0");
    // Here :a6 is the context's moment, put in by fillParams(), not the filter's own value. The
    // comparison is strict, as in overlayIcons(), and a stay without a leaving time does not pass.
    if (kind == u"CS") return QStringLiteral(" and Ktdjxx_ylsj<cast(:a6 as timestamp)");
    // An empty text tells filterCondition() that the kind does not concern stays.
    return QString();
}

// Conditions on a room's own columns apply directly; those on its stays go through a subselect. A
// kind that matches neither, such as "all", gives an empty text, so the fill keeps every room of
// the point.
QString filterCondition(const QString& kind)
{
    if (kind == u"ctzt") return QStringLiteral(" and Ctxx_zt=:a6");
    if (kind == u"qy") return QStringLiteral(" and Ctxx_qy=:a6");
    if (kind == u"ctxxkf") return QStringLiteral(" and Ctxx_lx=:a6");
    const QString stay = stayCondition(kind);
    if (stay.isEmpty()) return QString();
    // "in" rather than a join: a room with two matching stays still comes out once. The subselect
    // reuses :a2, which fill() already binds for its own stay join.
    return QStringLiteral(" and Ctxx_bh in (select ktdjxx_ctbh from kfdjxx where ")
           + hotel::openStayCondition(QStringLiteral(":a2")) + stay + u')';
}

// The rooms of the business point :a1 that its board shows: the rooms of the
// point's areas whose type is known.
QString pointRooms()
{
    // The inner joins do the filtering, and the first build, the fill and the counts all use this
    // text, so they agree on which rooms exist. Point and area must be a unique pair in yydqykf: a
    // second row would bring every room of that area twice.
    return QStringLiteral(" from ctxxkf"
                          " join ctlxkf on ctlx_bh=ctxx_lx"
                          " join yydqykf on yydqy_qybh=Ctxx_qy and yydqy_yydbh=:a1");
}

// A money text as the old FormatFloat wrote it: the sign before the prefix.
QString formatAmount(const Money& amount, const QString& prefix)
{
    // The amount is negated before it becomes text, so that what follows the prefix is the text of
    // a positive amount and the minus stands only in front.
    if (amount.fen() < 0) return u'-' + prefix + (-amount).toString();
    return prefix + amount.toString();
}

// The tiles of the rooms `sql` reads, bound with `params`; a first build
// reads the rooms alone.
BoardFill runFill(const QSqlDatabase& db, const QString& sql, const QStringList& params,
                  const BoardContext& context, int maxTiles, bool firstBuild)
{
    // Starts with ok false, so a failed query returns no tiles and can be told from a board that
    // has no rooms.
    BoardFill fill;
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, params)) return fill;
    fill.ok = true;

    const QSqlRecord rec = q.record();
    auto col = [&rec](const char* name) { return rec.indexOf(QLatin1String(name)); };
    // Columns are found by name. The first build's select has no stay_ or yd_ columns, so their
    // indexes are -1 there, and the firstBuild tests further down keep them from being read.
    const int cBh = col("ctxx_bh"), cMc = col("ctxx_mc"), cZt = col("ctxx_zt"), cLx = col("ctxx_lx"),
              cXfje = col("ctxx_xfje"), cLbrs = col("ctxx_lbrs"), cBkxm = col("ctxx_bkxm"),
              cBkxb = col("ctxx_bkxb"), cLxmc = col("ctlx_mc"), cStayN = col("stay_n"), cZdf = col("stay_zdf"),
              cBmf = col("stay_bmf"), cBklx = col("stay_bklx"), cYlsj = col("stay_ylsj"), cPf = col("stay_pf"),
              cYfk = col("stay_yfk"), cStayXfje = col("stay_xfje"), cYdN = col("yd_n"), cKhmc = col("yd_khmc"),
              cDh = col("yd_dh"), cYdsj = col("yd_ydsj");
    const QString prefix = firstBuild ? QString() : QStringLiteral("￥");

    // The cells as text from the server's reply: thousands of rooms, and no
    // QVariant per cell.
    const ReplyText reply(q);
    // The texts many rooms share (states, types, marks, amounts, leaving
    // times) are made once per value.
    QList<std::optional<QString>> amountLines;
    // One slot per distinct value, empty until that value is first met.
    QList<std::optional<QDateTime>> leavingTimes;
    QList<std::optional<Money>> deposits, amounts;
    // The work for a value done once, by the value's number in its column.
    const auto once = [](auto& done, int value, const auto& make) {
        // A negative number means there is no slot to keep the result in, so the work is done
        // afresh. Otherwise the list grows to reach the number: 4 on an empty list makes five
        // slots, of which only the last is then filled.
        if (value < 0) return make();
        if (value >= done.size()) done.resize(value + 1);
        if (!done[value]) done[value] = make();
        return *done[value];
    };
    // `done` must belong to the column being read, because the value numbers count within one
    // column. That is why deposits and amounts have separate lists.
    const auto money = [&reply, &once](int row, int column, QList<std::optional<Money>>& done) {
        int value = -1;
        const QString text = reply.repeatedText(row, column, &value);
        return once(done, value, [&text] { return Money::parse(text); });
    };
    // A negative maxTiles means no limit, so the number of rows in the reply decides.
    fill.tiles.reserve(maxTiles >= 0 ? qMin(maxTiles, reply.size()) : reply.size());
    for (int row = 0; row < reply.size(); ++row) {
        // Tested before a tile is added: a maxTiles of 0 gives an empty list with ok still true.
        if (maxTiles >= 0 && fill.tiles.size() >= maxTiles) break;
        auto text = [&reply, row](int column) { return reply.text(row, column); };
        auto shared = [&reply, row](int column) { return reply.repeatedText(row, column); };
        // The reference stays valid for the whole row, since nothing else is added to the list
        // before the next pass.
        BoardTile& t = fill.tiles.emplace_back();
        t.roomState = shared(cZt);
        const RoomState state = roomStateFromCode(t.roomState);
        t.roomNo = text(cBh);
        // When name and number are the same text, the tile shares the string it already has
        // instead of making a second one.
        t.roomName = reply.sameText(row, cMc, cBh) ? t.roomNo : text(cMc);
        t.roomType = shared(cLx);
        t.guests = reply.toInt(row, cLbrs);
        t.label1 = guestLine(text(cBkxm), shared(cBkxb));
        // The kept line depends on the amount alone, because state and prefix are the same for
        // every room that comes through here.
        if (state == RoomState::Occupied) {
            int value = -1;
            const QString amount = reply.repeatedText(row, cXfje, &value);
            t.label2 = once(amountLines, value, [&] { return amountLine(state, amount, prefix); });
        } else {
            t.label2 = amountLine(state, QString(), prefix);
        }
        t.label3 = shared(cLxmc);
        const RoomStateLook look = roomStateLook(state);
        t.stateText = look.text;
        t.normalImage = look.normalImage;
        t.selectedImage = look.selectedImage;
        // Exactly one open stay is required: with two, the max() columns of the query could mix
        // fields of different stays, so such a room gets no icons.
        if (!firstBuild && state == RoomState::Occupied && reply.toInt(row, cStayN) == 1) {
            OpenStayMarks stay;
            stay.zdf = shared(cZdf);
            stay.bmf = shared(cBmf);
            stay.bklx = shared(cBklx);
            stay.pf = shared(cPf);
            // the time as the driver reads it, zone and all, once per text
            if (!reply.isNull(row, cYlsj)) {
                // Only the number of the text is wanted here; the time itself comes from the
                // query, moved to the same row. If that move fails, the time is invalid and
                // overlayIcons() does not count the stay as overdue.
                int value = -1;
                reply.repeatedText(row, cYlsj, &value);
                stay.ylsj = once(leavingTimes, value,
                                 [&] { return q.seek(row) ? q.value(cYlsj).toDateTime() : QDateTime(); });
            }
            stay.yfk = money(row, cYfk, deposits);
            stay.xfje = money(row, cStayXfje, amounts);
            t.icons = overlayIcons(stay, context.now);
        }
        // Must come after the general labels, since it replaces the guest line and the blank
        // amount set above. As with stays, several bookings in the slot leave the tile as it was.
        if (!firstBuild && state == RoomState::Reserved && reply.toInt(row, cYdN) == 1) {
            t.label1 = text(cKhmc);
            t.label2 = text(cDh);
            t.label7 = text(cYdsj);
        }
    }
    return fill;
}

} // namespace

// ---- Layout ------------------------------------------------------------------

QList<TilePlace> tileLayout(int count, int boxWidth)
{
    QList<TilePlace> places;
    // A negative count would be no valid size to reserve; the loop then adds nothing and the
    // result is empty.
    places.reserve(qMax(count, 0));
    // In a box 348 wide, columns 0 to 2 fit, because 18 + 2*106 + 100 + 18 is 348. A fourth tile
    // would need 454 and begins the next row.
    int row = 0;
    int column = 0;
    for (int i = 0; i < count; ++i) {
        // the pool keeps a margin after the last column too
        if (kTileMargin + column * kTilePitch + kTileSize + kTileMargin > boxWidth) {
            ++row;
            column = 0;
        }
        // Row 2, column 1 gives left 124 and top 230.
        places.append(TilePlace{column * kTilePitch + kTileMargin, row * kTilePitch + kTileMargin});
        ++column;
    }
    return places;
}

QList<TilePlace> tileLayoutInView(int count, int viewWidth, int viewHeight, int barWidth)
{
    // Laid out at full width first, because the bar takes room only when the tiles overflow. The
    // last tile is in the lowest row, so its bottom edge and margin decide. Four tiles in a view
    // of 348 by 240 end at 124 + 100 + 18 = 242, so they are laid out again without the bar's
    // width; a bar of 17 leaves 331 and two columns.
    const QList<TilePlace> places = tileLayout(count, viewWidth);
    if (places.isEmpty() || places.last().top + kTileSize + kTileMargin <= viewHeight) return places;
    return tileLayout(count, viewWidth - barWidth);
}

// ---- Tile content --------------------------------------------------------------

RoomStateLook roomStateLook(RoomState state)
{
    // Pictures come in pairs, the even number plain and the next one highlighted. PreSettled
    // borrows the plain picture of OwnUse but has no highlighted one.
    const QString text = roomStateText(state);
    switch (state) {
    case RoomState::Occupied: return {text, 0, 1};
    case RoomState::Available: return {text, 2, 3};
    case RoomState::ToClean: return {text, 4, 5};
    case RoomState::Reserved: return {text, 6, 7};
    case RoomState::OutOfService: return {text, 8, 9};
    case RoomState::PreSettled: return {text, 10, -1};
    case RoomState::OwnUse: return {text, 10, 11};
    }
    // Reached only by a value that is no enumerator. Keeping this out of a default label lets the
    // compiler warn when a new state has no case.
    return {text, 2, 3};
}

int highlightImage(const QString& stateText)
{
    // Goes back from the shown text to the state, so the texts must stay distinct. The result is
    // -1 both for a text that names no state and for a state without a highlighted picture.
    const std::optional<RoomState> state = roomStateFromText(stateText);
    return state ? roomStateLook(*state).selectedImage : -1;
}

std::array<int, 5> overlayIcons(const OpenStayMarks& stay, const QDateTime& now)
{
    // The order of the tests matters for index 1, which two marks share: the picture for used-up
    // money overwrites the one for an overdue stay. With yfk 300 and xfje 300 the difference is 0,
    // so icons[1] ends as 4 even when the stay is also late.
    std::array<int, 5> icons{{-1, -1, -1, -1, -1}};
    if (stay.zdf == u"1") icons[4] = 0;
    if (stay.bmf == u"Y") icons[3] = 1;
    if (stay.bklx == u"VIP会员") icons[2] = 2;
    if (stay.bklx == u"协议单位") icons[2] = 7;
    if (stay.ylsj.isValid() && now > stay.ylsj) icons[1] = 3;
    if ((stay.yfk - stay.xfje).fen() <= 0) icons[1] = 4;
    if (stay.pf == u"Y") icons[0] = 5;
    return icons;
}

QString BoardTile::label(int n) const
{
    // The numbers are the label numbers of the tile; anything outside 1 to 7 gives an empty text.
    switch (n) {
    case 1: return label1;
    case 2: return label2;
    case 3: return label3;
    case 4: return stateText;
    case 5: return roomNo;
    case 6: return roomType;
    case 7: return label7;
    default: return QString();
    }
}

QString guestLine(const QString& name, const QString& sex)
{
    if (name.trimmed().isEmpty()) return QString();
    // one allocation: a board writes this for every occupied room
    QString line;
    // The 3 covers the blank and the two brackets. The name is trimmed only for the test above, so
    // it is written as stored, and an empty sex leaves an empty pair of brackets.
    line.reserve(name.size() + sex.size() + 3);
    line.append(name).append(u" [").append(sex).append(u']');
    return line;
}

QString amountLine(RoomState state, const QString& amountText, const QString& prefix)
{
    // An amount that is missing, unreadable or zero gives the same single blank as a room that is
    // not occupied, so these cases look alike on the tile.
    if (state != RoomState::Occupied || amountText.isEmpty()) return QStringLiteral(" ");
    bool ok = false;
    const Money amount = Money::parse(amountText, &ok);
    if (!ok || amount.isZero()) return QStringLiteral(" ");
    return formatAmount(amount, prefix);
}

// ---- Filters -------------------------------------------------------------------

const QList<LegendFilter>& legendFilters()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // good. The kinds must match those stayCondition() tests. The values of YJ and CS never take
    // part in a comparison: YJ has no placeholder, and CS gets the current moment instead.
    static const QList<LegendFilter> list = {
        {QStringLiteral("Label25"), QStringLiteral("钟点房"), {QStringLiteral("zdf"), QStringLiteral("1")}},
        {QStringLiteral("Label22"), QStringLiteral("保密房"), {QStringLiteral("bmf"), QStringLiteral("Y")}},
        {QStringLiteral("Label18"), QStringLiteral("会员"), {QStringLiteral("VIP"), QStringLiteral("VIP会员")}},
        {QStringLiteral("Label26"), QStringLiteral("协议单位"), {QStringLiteral("XYDW"), QStringLiteral("协议单位")}},
        {QStringLiteral("Label20"), QStringLiteral("押金不足"), {QStringLiteral("YJ"), QStringLiteral("0")}},
        {QStringLiteral("Label24"), QStringLiteral("超时房"), {QStringLiteral("CS"), QStringLiteral("0")}},
        {QStringLiteral("Label27"), QStringLiteral("允许拼房"), {QStringLiteral("PF"), QStringLiteral("Y")}},
        {QStringLiteral("Label31"), QStringLiteral("显示所有"), {QStringLiteral("all"), QString()}},
    };
    return list;
}

FilterMenus loadFilterMenus(const QSqlDatabase& db)
{
    // The site code affects only the digest, which is dropped here; the type and area lists are
    // the same for every point.
    return readBoardLayout(db, QString()).menus;
}

const QList<QPair<QString, int>>& stateMenuItems()
{
    // Each tag is the number of the enumerator, and chooseMenuFilter() turns it into the text
    // compared with Ctxx_zt. The enum's numbers must therefore equal the stored codes, and 9 must
    // stay free for "all".
    static const QList<QPair<QString, int>> items = [] {
        QList<QPair<QString, int>> list{{QStringLiteral("所有状态"), 9}};
        for (RoomState s : {RoomState::Available, RoomState::Occupied, RoomState::Reserved, RoomState::ToClean,
                            RoomState::OutOfService})
            list.append({roomStateText(s), int(s)});
        return list;
    }();
    return items;
}

MenuFilterChoice chooseMenuFilter(FilterMenu menu, int tag, const QString& itemCaption, const QStringList& codes)
{
    MenuFilterChoice c;
    // All three captions start at their "all" text and only the chosen menu's is replaced, since
    // one filter holds at a time: picking an area drops an earlier choice of type or state.
    c.typeCaption = kAllTypes;
    c.areaCaption = kAllAreas;
    c.stateCaption = kAllStates;
    // In the type and area menus, tag 0 is the "all" entry at the head of the code list. The state
    // menu uses 9, because its other tags are state numbers.
    const bool all = menu == FilterMenu::RoomState ? tag == 9 : tag == 0;
    if (all) return c;   // kind "all", empty value
    const QString chosen = QStringLiteral("显示【") + itemCaption + QStringLiteral("】");
    switch (menu) {
    case FilterMenu::RoomType:
        // The tag is an index into the code list: with codes "all", "A", "B", tag 2 gives "B".
        // value() returns an empty string for an index out of range, where operator[] would not be
        // allowed.
        c.filter = {QStringLiteral("ctxxkf"), codes.value(tag)};
        c.typeCaption = chosen;
        break;
    case FilterMenu::Area:
        c.filter = {QStringLiteral("qy"), codes.value(tag)};
        c.areaCaption = chosen;
        break;
    case FilterMenu::RoomState:
        c.filter = {QStringLiteral("ctzt"), QString::number(tag)};
        c.stateCaption = chosen;
        break;
    }
    return c;
}

// The section and key names must stay the same as in rememberedMenuFilter(), which reads these
// five values back.
void rememberMenuFilter(IniFile& openIni, const MenuFilterChoice& choice)
{
    // One replacement of the file: a full disk keeps the whole old choice.
    openIni.writeValues({{kMemory, QStringLiteral("ZTXSFS"), choice.filter.kind},
                         {kMemory, QStringLiteral("ZTXSBH"), choice.filter.value},
                         {kMemory, QStringLiteral("ZTXSctqy"), choice.areaCaption},
                         {kMemory, QStringLiteral("ZTXSctzt"), choice.stateCaption},
                         {kMemory, QStringLiteral("ZTXSctlx"), choice.typeCaption}});
}

MenuFilterChoice rememberedMenuFilter(const IniFile& openIni)
{
    // The defaults add up to what chooseMenuFilter() returns for "all", so a file without these
    // keys starts with an unfiltered board.
    MenuFilterChoice c;
    c.filter.kind = openIni.readString(kMemory, QStringLiteral("ZTXSFS"), QStringLiteral("all"));
    c.filter.value = openIni.readString(kMemory, QStringLiteral("ZTXSBH"), QString());
    c.areaCaption = openIni.readString(kMemory, QStringLiteral("ZTXSctqy"), kAllAreas);
    c.stateCaption = openIni.readString(kMemory, QStringLiteral("ZTXSctzt"), kAllStates);
    c.typeCaption = openIni.readString(kMemory, QStringLiteral("ZTXSctlx"), kAllTypes);
    return c;
}

// ---- Fill --------------------------------------------------------------------

BoardContext currentBoardContext(const Session& session)
{
    BoardContext c;
    c.siteCode = session.siteCode();
    c.slot = session.currentTimeSlot;
    // Whole seconds: the overdue filter compares with the same moment in SQL.
    const QDateTime now = Clock::now();
    // 12:00:05.740 becomes 12:00:05.000. kDateTimeFormat has no milliseconds, so without this the
    // icon test could find a stay overdue that the filter does not.
    c.now = now.addMSecs(-now.time().msec());
    // Taken from the same reading of the clock, so date and time cannot fall on different sides of
    // midnight.
    c.today = c.now.date();
    return c;
}

BoardFill fillBoard(const QSqlDatabase& db, const BoardContext& context, const BoardFilter& filter, int maxTiles)
{
    // Statement and parameters must come from the same filter, because its kind decides both
    // whether :a6 appears and what is bound to it.
    return runFill(db, boardSql::fill(filter.kind), boardSql::fillParams(context, filter), context, maxTiles, false);
}

// This select has :a1 as its only placeholder, so one value is enough. The -1 lifts the tile
// limit, and `true` keeps runFill() away from the stay and booking columns that are not selected.
BoardFill buildBoard(const QSqlDatabase& db, const QString& siteCode)
{
    BoardContext context;
    context.siteCode = siteCode;
    context.slot = QStringLiteral("-");
    context.today = Clock::today();
    context.now = Clock::now();
    // without icons or bookings, the rooms' own columns are all it shows
    return runFill(db,
                   QStringLiteral("select Ctxx_bh,Ctxx_mc,Ctxx_zt,Ctxx_lx,Ctxx_xfje,Ctxx_lbrs,ctxx_bkxm,ctxx_bkxb,ctlx_mc")
                       + pointRooms() + QStringLiteral(" order by Ctxx_bh"),
                   {siteCode}, context, -1, true);
}

namespace {

// The digest of what the pool and the filter menus are built from: per
// list, the sum of its rows' hashes, which asks for no sort and no text of
// thousands of rooms. Separators below the printable range keep one field's
// text from passing for the next one's.
QString layoutDigest()
{
    // A sum does not depend on the order of the rows. coalesce matters for an empty table: its sum
    // is null, and the outer concat_ws skips nulls, so the list would lose its place between the
    // separators.
    const auto hashSum = [](const char* fields, const char* from) {
        return QStringLiteral("(select coalesce(sum(hashtextextended(concat_ws(chr(31),%1),0)),0) from %2)")
            .arg(QLatin1String(fields), QLatin1String(from));
    };
    // Both boardLayoutStamp() and readBoardLayout() send this expression, so their digests can be
    // compared directly. Any field added to the tiles or menus of a build must be added here too,
    // or its change goes unnoticed.
    return QStringLiteral("md5(concat_ws(chr(29),") + hashSum("ctxx_bh,ctxx_mc,ctxx_lx,ctxx_qy", "ctxxkf") + u','
           + hashSum("ctlx_bh,ctlx_mc", "ctlxkf") + u',' + hashSum("ctqy_bh,ctqy_mc", "ctqykf") + u','
           + hashSum("yydqy_qybh", "yydqykf where yydqy_yydbh=:a1") + QStringLiteral("))");
}

// (code, name) pairs of a json array of two-element arrays.
QList<QPair<QString, QString>> codeNamePairs(const QString& json)
{
    // json_agg over no rows is null, which arrives as an empty text, parses to no array and gives
    // an empty list. Codes and names must be json strings: toString() returns an empty text for a
    // json number.
    QList<QPair<QString, QString>> pairs;
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8()).array();
    pairs.reserve(rows.size());
    for (const QJsonValue& row : rows) {
        const QJsonArray pair = row.toArray();
        pairs.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return pairs;
}

} // namespace

// The layout's reads run at every refresh: kept prepared for the session,
// each is one round trip and planned once.
static bool openKept(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    // Turns the exception of a failed read into false, so the callers can answer with an empty
    // result. Other exceptions pass through.
    try {
        mustOpenKept(q, sql, values);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

QString boardLayoutStamp(const QSqlDatabase& db, const QString& siteCode)
{
    // Put together once; later calls send the identical text.
    static const QString sql = QStringLiteral("select ") + layoutDigest();
    QSqlQuery q = newQuery(db);
    // A failed read and a missing row both give the empty stamp, so a caller should test for it
    // before comparing digests.
    if (!openKept(q, sql, {siteCode}) || !q.next()) return QString();
    return q.value(0).toString();
}

BoardLayout readBoardLayout(const QSqlDatabase& db, const QString& siteCode)
{
    // The menus' lists come with the digest that covers them: one round
    // trip for the three.
    BoardLayout layout;
    // Added before the query, so index 0 means "all" even after a failed read. It also shifts the
    // codes by one: types[0] has its code at typeCodes[1].
    layout.menus.typeCodes << QStringLiteral("all");
    layout.menus.areaCodes << QStringLiteral("all");
    static const QString sql =
        QStringLiteral("select ") + layoutDigest()
        + QStringLiteral(",(select json_agg(json_build_array(Ctlx_bh,Ctlx_mc) order by Ctlx_bh) from ctlxkf)"
                         ",(select json_agg(json_build_array(Ctqy_bh,Ctqy_mc) order by Ctqy_bh) from ctqykf)");
    QSqlQuery q = newQuery(db);
    if (!openKept(q, sql, {siteCode}) || !q.next()) return layout;
    layout.ok = true;
    // The column numbers follow the select list above: digest, types, areas.
    layout.stamp = q.value(0).toString();
    layout.menus.types = codeNamePairs(q.value(1).toString());
    layout.menus.areas = codeNamePairs(q.value(2).toString());
    for (const auto& [code, name] : layout.menus.types) layout.menus.typeCodes << code;
    for (const auto& [code, name] : layout.menus.areas) layout.menus.areaCodes << code;
    return layout;
}

// ---- Status counts -------------------------------------------------------------

QString occupancyText(int occupied, int total)
{
    // Guards the division below; a point without rooms reads 0%.
    if (total <= 0) return QStringLiteral("0%");
    // Widened before the multiplication, which would overflow a 32-bit int from about 21 million
    // on.
    const qint64 scaled = qint64(occupied) * 100;
    qint64 whole = scaled / total;
    const qint64 rest = scaled % total;
    // Integer arithmetic, so a half is recognised exactly. 1 of 8 is 12 with rest 4, a half after
    // an even number, and stays 12%; 3 of 8 is 37 with rest 4 and becomes 38%.
    if (rest * 2 > total || (rest * 2 == total && whole % 2 != 0)) ++whole;
    return QString::number(whole) + u'%';
}

BoardCounts countsFromRows(const QList<QPair<QString, int>>& rows)
{
    BoardCounts c;
    c.ok = true;
    // Counted apart and added after the loop. Rows of 3 occupied, 1 pre-settled, 4 available and 2
    // to clean give 4 occupied of 10, so 40%.
    int presettled = 0;
    for (const auto& [code, n] : rows) {
        switch (roomStateFromCode(code)) {
        case RoomState::Occupied: c.occupied += n; break;
        case RoomState::Available: c.available += n; break;
        case RoomState::PreSettled: presettled += n; break;
        default: break;
        }
        // Counts every row whatever its state, so available and occupied together can be less than
        // the total.
        c.total += n;
    }
    c.occupied += presettled;
    c.occupancy = occupancyText(c.occupied, c.total);
    return c;
}

BoardCounts countRoomStates(const QSqlDatabase& db, const QString& siteCode)
{
    QSqlQuery q = newQuery(db);
    // The default value has ok false, which sets a failed query apart from a point with no rooms,
    // where ok is true and the numbers are zero.
    if (!OpenWithParams(q, boardSql::counts(), {siteCode})) return BoardCounts{};
    QList<QPair<QString, int>> rows;
    while (q.next()) rows.append({q.value(0).toString(), q.value(1).toInt()});
    return countsFromRows(rows);
}

// ---- Elapsed times -------------------------------------------------------------

QString elapsedText(const QDateTime& opened, const QDateTime& now)
{
    // 9000 seconds give 2 hours and 30 minutes. If `now` is earlier than `opened` the parts turn
    // negative: -90 seconds give 0 hours and -1 minute. elapsed() does the same arithmetic in SQL,
    // and the two must stay alike.
    const qint64 secs = opened.secsTo(now);
    const qint64 hours = secs / 3600;              // C++ division truncates towards zero
    const qint64 minutes = (secs % 3600) / 60;
    return QString::number(hours) + QStringLiteral("小时") + QString::number(minutes) + QStringLiteral("分");
}

bool writeElapsedTimes(const QSqlDatabase& db, const QDateTime& now)
{
    QSqlQuery q = newQuery(db);
    return ExecWithParams(q, boardSql::elapsed(), boardSql::elapsedParams(now));
}

// ---- Refresh -------------------------------------------------------------------

BoardRefresh refreshBoard(Session& session, const BoardFilter& filter, int maxTiles)
{
    const QSqlDatabase& db = session.db;
    BoardRefresh r;
    // Comes first, so that the counts and the fill read the tables after this work is done.
    r.reservationsOk = runReservationWork(session);
    // Taken once, after the reservation work, and shared by the steps below, so texts, icons and
    // the overdue filter use one moment.
    const BoardContext context = currentBoardContext(session);
    r.counts = countRoomStates(db, context.siteCode);
    // The fill does not select the text written here, so a failure shows in elapsedOk and leaves
    // the tiles as they are.
    r.elapsedOk = writeElapsedTimes(db, context.now);
    r.fill = fillBoard(db, context, filter, maxTiles);
    return r;
}

// ---- Find ----------------------------------------------------------------------

FindOutcome findRoomOnBoard(const QSqlDatabase& db, const QString& typed, const QStringList& visibleRooms)
{
    FindOutcome out;
    const QString text = typed.trimmed();
    // Blank input keeps the kind Empty, with no message, and sends no query.
    if (text.isEmpty()) return out;
    QSqlQuery q = newQuery(db);
    // Room numbers are found whatever their case, as the old server compared them.
    if (OpenWithParams(q, QStringLiteral("select * from ctxxkf where upper(Ctxx_bh)=upper(:a1)"), {text})
        && q.size() == 1) {
        // The index in visibleRooms is handed back as the tile index, so the list must be in tile
        // order. Both sides are put in upper case, to match the comparison in the query.
        const QString wanted = text.toUpper();
        for (int i = 0; i < visibleRooms.size(); ++i)
            if (visibleRooms[i].toUpper() == wanted) {
                out.kind = FindOutcome::Found;
                out.tileIndex = i;
                return out;
            }
    }
    // One answer for a number that is not in the table and for a room the current filter hides.
    // The message shows the input without its outer blanks.
    out.kind = FindOutcome::Missing;
    out.message = QStringLiteral("房间号 [") + text + QStringLiteral("] 不存在!");
    return out;
}

// ---- Statements ------------------------------------------------------------------

namespace boardSql {

// Placeholders: :a1 is the point, :a2 the open state of a stay, :a3 onward the booking condition,
// :a6 the filter. "where true" lets every filter condition begin with "and". The left joins keep
// rooms that have neither stay nor booking.
QString fill(const QString& filterKind)
{
    // One row per room of the point. The open stays and today's bookings of
    // the slot come grouped per room: the tile uses their fields only when
    // the group holds exactly one row, so max() is that row's value.
    return QStringLiteral(
               "select Ctxx_bh,Ctxx_mc,Ctxx_zt,Ctxx_lx,Ctxx_xfje,Ctxx_lbrs,ctxx_bkxm,ctxx_bkxb,ctlx_mc,"
               " st.n as stay_n,st.zdf as stay_zdf,st.bmf as stay_bmf,st.bklx as stay_bklx,"
               " st.ylsj as stay_ylsj,st.pf as stay_pf,st.yfk as stay_yfk,st.xfje as stay_xfje,"
               " yd.n as yd_n,yd.khmc as yd_khmc,yd.dh as yd_dh,yd.ydsj as yd_ydsj")
           + pointRooms()
           + QStringLiteral(
               " left join (select ktdjxx_ctbh,count(*) as n,max(Ktdjxx_zdf) as zdf,max(Ktdjxx_bmf) as bmf,"
               "  max(Ktdjxx_bklx) as bklx,max(Ktdjxx_ylsj) as ylsj,max(Ktdjxx_pf) as pf,"
               "  max(Ktdjxx_yfk) as yfk,max(ktdjxx_xfje) as xfje"
               "  from kfdjxx where ")
           + hotel::openStayCondition(QStringLiteral(":a2"))
           + QStringLiteral(
               " group by ktdjxx_ctbh) st on st.ktdjxx_ctbh=Ctxx_bh"
               " left join (select Ydjl_ctid,count(*) as n,max(ydjl_khmc) as khmc,max(ydjl_dh) as dh,"
               "  max(ydjl_ydsj) as ydsj"
               "  from ydjlkf where ")
           + bookedInSlotCondition(3)
           + QStringLiteral(
               " group by Ydjl_ctid) yd"
               "  on yd.Ydjl_ctid=Ctxx_bh"
               " where true")
           + filterCondition(filterKind) + QStringLiteral(" order by Ctxx_bh");
}

QStringList fillParams(const BoardContext& context, const BoardFilter& filter)
{
    // The booking parameters must be exactly three, for :a3 to :a5, so that the value added below
    // lands on :a6. That value is added for every kind, also for those whose statement has no :a6.
    QStringList p = QStringList{context.siteCode, hotel::kStayOpen} + bookedInSlotParams(context.today, context.slot);
    if (filter.kind == u"CS")
        p << context.now.toString(kDateTimeFormat);
    else
        p << filter.value;
    return p;
}

QString counts()
{
    // Groups by the stored code, so several rows can stand for one shown state; countsFromRows()
    // adds them up.
    return QStringLiteral("select Ctxx_zt,count(*) as num") + pointRooms() + QStringLiteral(" group by Ctxx_zt");
}

// The named queries build on each other: e computes the texts, ks and rs pick and lock the rows
// whose text differs, k updates the stays, and the final update writes the rooms. Nothing reads k,
// yet PostgreSQL still carries it out. "is distinct from" also catches rows whose text is still
// null. As one statement, stays and rooms are written together or not at all.
QString elapsed()
{
    // The text of every open stay, computed from whole seconds; rows that
    // already hold it are left alone. A room with several open stays gets
    // the text of the stay with the highest key. Every station writes it at
    // each refresh: a stay or room another station's work holds is skipped,
    // not waited for, and the next refresh writes it, so the refresh never
    // holds up a station nor deadlocks with it.
    return QStringLiteral(
        "with e as ("
        " select ktdjxx_xh,ktdjxx_ctbh,"
        "  cast(trunc(secs/3600) as bigint)||'小时'||cast(trunc(mod(secs,3600)/60) as bigint)||'分' as txt"
        " from (select ktdjxx_xh,ktdjxx_ctbh,"
        "  extract(epoch from (cast(:a2 as timestamp)-Ktdjxx_jdsj)) as secs"
        "  from kfdjxx where ")
           + hotel::openStayCondition(QStringLiteral(":a1"))
           + QStringLiteral(" and Ktdjxx_jdsj is not null) d),"
        " ks as (select s.ktdjxx_xh,e.txt from kfdjxx s join e on s.ktdjxx_xh=e.ktdjxx_xh"
        "  where s.Ktdjxx_xfsc is distinct from e.txt order by s.ktdjxx_xh for no key update of s skip locked),"
        " k as (update kfdjxx set Ktdjxx_xfsc=ks.txt from ks where kfdjxx.ktdjxx_xh=ks.ktdjxx_xh),"
        " r as (select distinct on (ktdjxx_ctbh) ktdjxx_ctbh,txt from e order by ktdjxx_ctbh,ktdjxx_xh desc),"
        " rs as (select c.Ctxx_bh,r.txt from ctxxkf c join r on c.Ctxx_bh=r.ktdjxx_ctbh"
        "  where c.Ctxx_xfsc is distinct from r.txt order by c.Ctxx_bh for no key update of c skip locked)"
        " update ctxxkf set Ctxx_xfsc=rs.txt from rs where ctxxkf.Ctxx_bh=rs.Ctxx_bh");
}

// Listed by placeholder number, not by place in the text: :a2, the moment, appears in the
// statement before :a1.
QStringList elapsedParams(const QDateTime& now) { return {hotel::kStayOpen, now.toString(kDateTimeFormat)}; }

} // namespace boardSql

} // namespace lume::desk
