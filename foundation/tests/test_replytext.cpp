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
};

LUME_TEST_MAIN(TestReplyText)
#include "test_replytext.moc"
