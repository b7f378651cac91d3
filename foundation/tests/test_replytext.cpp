// A reply's cells read as text give what the query's values give.
#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/replytext.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

class TestReplyText : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }

    void cellsAsTheQueryGivesThem()
    {
        QSqlQuery q = newQuery(m_db->db());
        QVERIFY(OpenWithParams(q,
                               "select * from (values"
                               " (1, cast('张三 [男]' as varchar), cast(12345678901234.56 as numeric(16,2)), ''),"
                               " (2, null, cast(-0.10 as numeric(16,2)), null),"
                               " (-3, 'a', null, :a1)) v(n, name, amount, extra) order by n",
                               {QStringLiteral("参数")}));
        const ReplyText reply(q);
        QVERIFY(reply.direct());   // no QVariant per cell
        QCOMPARE(reply.size(), 3);

        const QList<QStringList> texts = {{"-3", "a", "", "参数"},
                                          {"1", "张三 [男]", "12345678901234.56", ""},
                                          {"2", "", "-0.10", ""}};
        const QList<QList<bool>> nulls = {{false, false, true, false},
                                          {false, false, false, false},
                                          {false, true, false, true}};
        for (int row = 0; row < 3; ++row) {
            QVERIFY(q.seek(row));
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(reply.text(row, c), texts[row][c]);
                QCOMPARE(reply.isNull(row, c), nulls[row][c]);
                // a NULL is empty, whatever text the driver's value gives it
                if (!nulls[row][c]) QCOMPARE(reply.text(row, c), q.value(c).toString());
            }
        }
        QCOMPARE(reply.toInt(0, 0), -3);
        QVERIFY(reply.isNull(3, 0));
        QVERIFY(reply.text(0, 4).isNull());
    }

    void sameTextOfTwoCells_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");   // "null" for NULL
        QTest::addColumn<bool>("same");
        QTest::newRow("same text") << "R0101" << "R0101" << true;
        QTest::newRow("another text") << "R0101" << "R0102" << false;
        QTest::newRow("a longer text") << "R01" << "R0101" << false;
        QTest::newRow("one NULL") << "" << "null" << false;
        QTest::newRow("two NULLs") << "null" << "null" << true;
        QTest::newRow("two empties") << "" << "" << true;
    }

    // The room board names a room by its number when the two are the same.
    void sameTextOfTwoCells()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QSqlQuery q = newQuery(m_db->db());
        QVERIFY(OpenWithParams(q,
                               "select case when :a1='null' then null else :a1 end,"
                               " case when :a2='null' then null else :a2 end",
                               {first, second}));
        const ReplyText reply(q);
        QVERIFY(reply.direct());
        QCOMPARE(reply.sameText(0, 0, 1), same);
        QCOMPARE(reply.sameText(0, 1, 0), same);
    }

    // A column's repeated texts come numbered by value, and read as text()
    // reads them also past the point where a column counts as one of many
    // values.
    void repeatedTextsNumberedByValue()
    {
        QSqlQuery q = newQuery(m_db->db());
        QVERIFY(OpenWithParams(q,
                               "select n, case when n%5=0 then null else '型'||(n%3) end as kind, 'R'||n as room"
                               " from generate_series(1,600) n order by n",
                               {}));
        const ReplyText reply(q);
        QVERIFY(reply.direct());
        QHash<QString, int> numbers;
        for (int row = 0; row < reply.size(); ++row) {
            int value = -2;
            const QString kind = reply.repeatedText(row, 1, &value);
            QCOMPARE(kind, reply.text(row, 1));
            if (reply.isNull(row, 1)) {
                QCOMPARE(value, -1);
                continue;
            }
            QVERIFY(value >= 0);
            // the same text, the same number; another text, another number
            QCOMPARE(numbers.value(kind, value), value);
            for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
                if (it.key() != kind) QVERIFY(it.value() != value);
            numbers.insert(kind, value);

            int roomValue = -2;
            QCOMPARE(reply.repeatedText(row, 2, &roomValue), QStringLiteral("R%1").arg(row + 1));
            QVERIFY(roomValue >= -1);
        }
        QCOMPARE(numbers.size(), 3);
        // the rooms' column is one of many values by its end
        int last = 0;
        reply.repeatedText(reply.size() - 1, 2, &last);
        QCOMPARE(last, -1);
    }
};

LUME_TEST_MAIN(TestReplyText)
#include "test_replytext.moc"
