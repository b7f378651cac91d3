// Reading a list a page at a time, after the last key read.
#include "foundation/db/pagedrows.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace lume {

namespace {

// A key's value as the text bound for it: a moment as the server writes it.
QString keyText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default: return v.toString();
    }
}

} // namespace

struct PagedRows::State {
    QSqlDatabase db;
    PagedQuery query;
    int count = 0;
    ResultRows sums;                 // the totals' one row
    QStringList fields;
    QList<int> keyColumns;           // per key, its field's index in the rows
    QList<QVariantList> pending;     // read, not yet handed out
    int position = 0;                // rows handed out so far
    QVariantList lastKey;            // of the last row read; empty before the first page
    bool ended = false;              // the last page read was short

    void restart()
    {
        pending.clear();
        position = 0;
        lastKey.clear();
        ended = false;
    }

    // Reads up to `limit` rows after the last key into `pending`.
    void readPage(int limit)
    {
        QStringList values = query.values;
        QString after = QStringLiteral("true");
        if (!lastKey.isEmpty()) {
            QStringList left, right;
            for (int i = 0; i < query.keys.size(); ++i) {
                left << query.keys[i].expression;
                values << keyText(lastKey[i]);
                right << QStringLiteral(":a%1").arg(values.size());
            }
            after = QStringLiteral("(%1)%2(%3)")
                        .arg(left.join(u','), query.descending ? QStringLiteral("<") : QStringLiteral(">"),
                             right.join(u','));
        }
        QString sql = query.sql;
        sql.replace(QStringLiteral("{after}"), after).replace(QStringLiteral("{limit}"), QStringLiteral("limit %1").arg(limit));
        ResultRows page = readRows(db, sql, values);
        if (fields.isEmpty()) {
            fields = page.fields;
            for (const PageKey& k : query.keys) keyColumns << page.column(k.field);
        }
        ended = page.size() < limit;
        if (!page.rows.isEmpty()) {
            lastKey.clear();
            for (int c : keyColumns) lastKey << page.rows.last().value(c);
        }
        pending << std::move(page.rows);
    }
};

PagedRows::PagedRows(const QSqlDatabase& db, PagedQuery query) : m_state(std::make_shared<State>())
{
    State& s = *m_state;
    s.db = db;
    s.query = std::move(query);
    s.sums = readRows(db, s.query.totalsSql, s.query.totalsValues);
    s.count = s.sums.isEmpty() ? 0 : s.sums.value(0, QStringLiteral("n")).toInt();
    s.readPage(kPage);
}

int PagedRows::size() const { return m_state ? m_state->count : 0; }

const QStringList& PagedRows::fields() const
{
    static const QStringList none;
    return m_state ? m_state->fields : none;
}

QList<QVariantList> PagedRows::rows(int from, int count) const
{
    QList<QVariantList> out;
    if (!m_state || from < 0 || count <= 0) return out;
    State& s = *m_state;
    if (from != s.position) {
        // out of turn (a second reader, or a look back): read from the start
        s.restart();
        while (s.position + s.pending.size() < from && !s.ended) s.readPage(qMax(kPage, from - s.position - int(s.pending.size())));
        const int skip = qMin(from - s.position, int(s.pending.size()));
        s.pending.remove(0, skip);
        s.position += skip;
        if (s.position < from) return out;
    }
    // one statement for what is asked: an export takes the rest at once
    if (s.pending.size() < count && !s.ended) s.readPage(qMax(kPage, count - int(s.pending.size())));
    const int n = qMin(count, int(s.pending.size()));
    out = s.pending.mid(0, n);
    s.pending.remove(0, n);
    s.position += n;
    return out;
}

bool PagedRows::hasMore(int taken) const
{
    if (!m_state) return false;
    const State& s = *m_state;
    return taken < s.position + s.pending.size() || !s.ended;
}

QList<Money> PagedRows::totals(const QStringList& fields) const
{
    QList<Money> out;
    for (const QString& f : fields)
        out << (m_state && !f.isEmpty() ? Money::fromVariant(m_state->sums.value(0, f)) : Money());
    return out;
}

} // namespace lume
