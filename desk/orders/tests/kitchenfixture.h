// Shared helpers of the kitchen-job, serving-state and move tests: lines
// ordered before the window opened, and the queue's rows as one text.
#pragma once

#include "desk/orders/addline.h"
#include "desk/orders/tests/orderfixture.h"
#include "foundation/base/clock.h"

namespace kitchenfixture {

using namespace orderfixture;

// Before the order window opened (an hour before now).
inline const QDateTime kEarlier = kNow.addSecs(-7200);

// A line of `item` added through the order window at `at`; its key.
inline QString addAt(const lume::desk::orders::OrderContext& ctx, const QString& item, const QDateTime& at,
                     const QString& quantity = QStringLiteral("1"))
{
    lume::Clock::set(at);
    lume::desk::orders::CatalogueItem i;
    i.code = item;
    const lume::desk::orders::AddResult r =
        lume::desk::orders::addLine(ctx, i, lume::desk::orders::CataloguePage::Catalogue, quantity);
    lume::Clock::set(kNow);
    return r.added ? r.lineKey : QString();
}

// Opens a stay on `room` (standard room, menu 1002) without lines; its key.
inline QString occupy(const QSqlDatabase& db, const QString& room)
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{}};
    o.rooms[0].room = room;
    o.openingLines = false;
    return lume::test::registerStay(db, o).stay();
}

enum class Mark { None, Held, Settled };
// A fixture line whose item code says what it is for, ordered at `at`
// (empty: in the morning, before the window opened).
inline lume::test::Line line(const QString& item, const QDateTime& at = {}, Mark mark = Mark::None)
{
    lume::test::Line l;
    l.item = item;
    l.at = at;
    l.held = mark == Mark::Held;
    l.settled = mark == Mark::Settled;
    return l;
}

// Every job: kind|room|guests|operator|station|BM|XH|BDSL|XMLX|ZTNR|time|date.
inline QString jobs(const QSqlDatabase& db)
{
    return scalar(db, "select coalesce(string_agg(DyjkDJLX||'|'||DyjkZTH||'|'||DyjkRS||'|'||DyjkCZY||'|'||DyjkYYZD"
                      "||'|'||DyjkBM||'|'||DyjkXH||'|'||DyjkBDSL||'|'||DyjkXMLX||'|'||DyjkZTNR||'|'||DyjkSJ"
                      "||'|'||DyjkRQ, ','),'<none>') from DyjkNewkf");
}

// The item codes the queued job lines name, in order time; lines whose job,
// time or date differ from their job's are not counted.
inline QString jobItems(const QSqlDatabase& db)
{
    return scalar(db, "select coalesce(string_agg(x.Xfxx_xmbh, ',' order by x.Xfxx_dctime, x.Xfxx_xmbh),'<none>') "
                      "from DyjkmxNewkf m join DyjkNewkf j on j.DyjkBH=m.Dyjkmx_DyjkBH and j.DyjkSJ=m.DyjkmxSJ "
                      "and j.DyjkRQ=m.DyjkmxRQ join Xfxxkf x on x.Xfxx_xh=m.DyjkmxXFXH");
}

inline QString count(const QSqlDatabase& db, const QString& table)
{
    return scalar(db, "select count(*) from " + table);
}

// Makes the database refuse every insert into (or update of) `table`.
inline bool refuseWrites(const QSqlDatabase& db, const QString& table)
{
    return exec(db, "create function refuse() returns trigger language plpgsql as "
                    "$$ begin raise exception 'refused'; end $$")
           && exec(db, "create trigger refuse before insert or update on " + table
                           + " for each row execute function refuse()");
}

} // namespace kitchenfixture
