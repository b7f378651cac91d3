// A list read from the server a page at a time: the count and sums come
// from their own statement, the pages follow the order's key without gaps
// or repeats across pages of equal first keys, every row comes at once for
// an export, and rows that change between pages show (or not) by their place.
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/pagedrows.h"
#include "foundation/ui/listwindow.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// Two pages and a part: grp repeats across each page's edge, so the order
// needs both keys.
const int kCount = RowPages::kPage * 2 + 34;

void fill(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, "create temporary table pt (k int primary key, grp varchar(4) not null, at timestamp(0) not null, "
                "amount numeric(12,2))");
    mustExec(q, "insert into pt select g,'G'||(g%3),timestamp '2024-03-04 08:00'+make_interval(secs=>g%7),g/100.0 "
                "from generate_series(1,:a1) g",
             {QString::number(kCount)});
}

PagedQuery listQuery(bool descending)
{
    PagedQuery q;
    const QString way = descending ? QStringLiteral(" desc") : QString();
    q.sql = QStringLiteral("select k,grp,at,amount from pt where k>:a1 and {after} order by grp%1,at%1,k%1 {limit}").arg(way);
    q.values = {QStringLiteral("0")};
    q.keys = {{"grp", "grp"}, {"at", "at"}, {"k", "k"}};
    q.descending = descending;
    q.totalsSql = QStringLiteral("select count(*) as n,sum(amount) as amount from pt where k>:a1");
    q.totalsValues = {QStringLiteral("0")};
    return q;
}

// Whether each row follows the one before in the list's order.
bool inOrder(const QList<QVariantList>& rows, bool descending)
{
    for (int i = 1; i < rows.size(); ++i) {
        const auto key = [&](int r) {
            return std::tuple(rows[r][1].toString(), rows[r][2].toDateTime(), rows[r][0].toInt());
        };
        if (descending ? !(key(i) < key(i - 1)) : !(key(i - 1) < key(i))) return false;
    }
    return true;
}

// The sum of 0.01 … n/100.
Money sumTo(qint64 n) { return Money::fromFen(n * (n + 1) / 2); }

} // namespace

class PagedRowsTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAndTotals_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::newRow("ascending") << false;
        QTest::newRow("descending") << true;
    }
    // The model shows a page and the footer every row; scrolling and the
    // export take the rest in order; a row entering the list after the
    // first page shows where its place is still to come and not where it
    // has passed, and none shows twice.
    void pagesAndTotals()
    {
        QFETCH(bool, descending);
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        fill(t.db());

        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        RowsModel model({{"k", "号"}, {"grp", "组"}, {"at", "时间", ColumnFormat::DateTime}, {"amount", "金额", ColumnFormat::Amount}});
        auto* label = new QLabel(&window);
        layout->addWidget(label);
        GridFooter footer(label, &model, {"共%1条记录", {"amount"}});
        QObject::connect(&model, &QAbstractItemModel::modelReset, label, [footer] { footer.refresh(); });

        model.setPagedRows(PagedRows(t.db(), listQuery(descending)));
        QCOMPARE(model.rowCount(), RowPages::kPage);
        QCOMPARE(model.totalRows(), kCount);
        QCOMPARE(model.total("amount"), sumTo(kCount));
        QCOMPARE(label->text(), QStringLiteral("共%1条记录    金额：%2").arg(kCount).arg(sumTo(kCount).toString()));
        QVERIFY(model.canFetchMore({}));

        // between pages: one row sorts before the rows read, one after them
        QSqlQuery q = newQuery(t.db());
        const QString first = descending ? "G9" : "G", last = descending ? "G" : "G9";
        mustExec(q, "insert into pt values (:a1,:a2,timestamp '2024-03-04 08:00',1.00),(:a3,:a4,timestamp '2024-03-04 08:00',2.00)",
                 {QString::number(kCount + 1), first, QString::number(kCount + 2), last});
        model.fetchMore({});
        QCOMPARE(model.rowCount(), RowPages::kPage * 2);
        model.fetchAll();
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.rowCount(), kCount + 1);
        QVERIFY(inOrder(model.rows().rows, descending));
        QCOMPARE(model.rows().rows.last().value(0).toInt(), kCount + 2);
        QSet<int> keys;
        for (const QVariantList& r : model.rows().rows) keys.insert(r.value(0).toInt());
        QCOMPARE(keys.size(), kCount + 1);
        QVERIFY(!keys.contains(kCount + 1));
        // the footer keeps the count and sums of the find; the model's sums
        // are now those of the rows it shows
        QCOMPARE(label->text(), QStringLiteral("共%1条记录    金额：%2").arg(kCount).arg(sumTo(kCount).toString()));
        QCOMPARE(model.total("amount"), sumTo(kCount) + Money::fromFen(200));

        // read whole in one go, and again from the start out of turn
        const PagedRows again(t.db(), listQuery(descending));
        QCOMPARE(again.size(), kCount + 2);
        const ResultRows all = again.all();
        QCOMPARE(all.size(), kCount + 2);
        QVERIFY(inOrder(all.rows, descending));
        QCOMPARE(again.rows(RowPages::kPage + 1, 2), all.rows.mid(RowPages::kPage + 1, 2));
        QCOMPARE(again.rows(0, 1), all.rows.mid(0, 1));
        QCOMPARE(again.rows(1, 3), all.rows.mid(1, 3));
    }

    // A list whose rows all leave before the next page ends where it is.
    void rowsLeavingBetweenPages()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        fill(t.db());
        RowsModel model({{"k", "号"}, {"amount", "金额", ColumnFormat::Amount}});
        model.setPagedRows(PagedRows(t.db(), listQuery(false)));
        QSqlQuery q = newQuery(t.db());
        mustExec(q, "delete from pt");
        model.fetchAll();
        QCOMPARE(model.rowCount(), RowPages::kPage);
        QVERIFY(!model.canFetchMore({}));
    }
};

LUME_TEST_MAIN(PagedRowsTest)
#include "test_pagedrows.moc"
