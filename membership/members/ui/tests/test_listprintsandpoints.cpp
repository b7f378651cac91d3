// The member lists printed through the report engine (the member window's
// 打印 and the balance list's three print buttons), and the member editor's
// modify mode writing the points it shows.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/membereditor.h"
#include "membership/members/ui/memberwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/pdftext.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

struct Shown {
    QString title;
    QStringList pages;
    QString cname;
    int rows = 0;
};

void click(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// 1200 stored-value members M0001…M1200, member i holding i yuan: more than two pages.
bool seedLongList(const QSqlDatabase& db)
{
    return seedLevelsAndCards(db)
           && lume::test::exec(db,
                               "insert into hy (hy_bh,hy_mc,hy_lx,hy_lxbh,hy_jb,hy_jbbh,hy_zt,hy_kye,hy_jf,hy_xfje,"
                               "hy_xfcs,hy_id,hy_mm) select 'M'||lpad(i::text,4,'0'),'会员'||i,'储值卡','cz','金卡',"
                               "'G1','正常',i,0,0.5,1,'CHIP'||i,' ' from generate_series(1,1200) i");
}

} // namespace

class ListPrintsAndPointsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // Each print button shows its report over the member rows listed, the
    // operator as cname (in quotes on the list report); an empty list prints
    // nothing.
    void printedLists_data()
    {
        QTest::addColumn<bool>("balancePage");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cname");
        QTest::newRow("member window 打印") << false << "butprint" << "会员资料" << "'801'";
        QTest::newRow("balance list 打印列表") << true << "butprintlist" << "会员资料" << "'801'";
        QTest::newRow("balance list 打印清单, details") << true << "TransparentButton10" << "储值余额明细" << "801";
        QTest::newRow("balance list 打印清单") << true << "TransparentButton1" << "储值余额清单" << "801";
    }
    void printedLists()
    {
        QFETCH(bool, balancePage);
        QFETCH(QString, button);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft a = draft(QStringLiteral("M1"));
        a.name = QStringLiteral("张三");
        a.amount = QStringLiteral("800");
        QVERIFY(addMember(session(t.db()), a).saved);
        QVERIFY(addMember(session(t.db()), draft(QStringLiteral("M2"))).saved);
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QList<Shown> shown;
        w.setReportShower([&](const report::ReportTemplate& tpl, const report::ReportData& data) {
            shown << Shown{tpl.name, lume::test::renderedReportPages(tpl, data), data.variable("cname"),
                           int(data.rows().size())};
        });
        QWidget* page = balancePage ? static_cast<QWidget*>(w.balanceList()) : static_cast<QWidget*>(&w);
        QVERIFY(page);
        click(page, qPrintable(button));
        QCOMPARE(shown.size(), 1);
        QTEST(shown[0].title, "title");
        QTEST(shown[0].cname, "cname");
        QCOMPARE(shown[0].rows, 2);
        const QString text = shown[0].pages.join(u'\f');
        QVERIFY2(text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("M2")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("800.00")), qPrintable(text));

        // nothing listed, nothing printed
        // the page's own search box (the balance list, a page of the window, has one too)
        QLineEdit* search = nullptr;
        if (balancePage)
            search = w.balanceList()->searchBox();
        else
            for (QLineEdit* e : page->findChildren<QLineEdit*>("ebh"))
                if (!qobject_cast<RecordPage*>(e->parentWidget()) && !qobject_cast<BalanceList*>(e->parentWidget()))
                    search = e;
        QVERIFY(search);
        search->setText(QStringLiteral("nobody"));
        if (balancePage)
            w.balanceList()->search();
        else
            w.search();
        QCOMPARE(w.members().rowCount(), 0);
        click(page, qPrintable(button));
        QCOMPARE(shown.size(), 1);
        QVERIFY(messages.texts().isEmpty());
    }

    // A list longer than a page shows its first page at once; its footer
    // counts and sums every member, its print holds every member, and a
    // member beyond the first page is found and selected; the editor gets
    // the member's every column though the list reads only those it shows.
    void longListIsPaged()
    {
        TestDatabase t;
        QVERIFY(seedLongList(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QCOMPARE(w.members().rowCount(), int(HeldRows::kPage));
        QCOMPARE(w.members().totalRows(), 1200);
        const QList<QLabel*> footers = w.findChildren<QLabel*>(QStringLiteral("labsum"));
        QVERIFY(!footers.isEmpty());
        for (QLabel* footer : footers)
            QCOMPARE(footer->text(), QStringLiteral("共1200条记录    卡内余额：720600.00    累计积分：0.00    "
                                                    "累计消费金额：600.00    累计消费次数：1200"));

        int printed = 0;
        w.setReportShower([&](const report::ReportTemplate&, const report::ReportData& data) { printed = int(data.rows().size()); });
        click(&w, "butprint");
        QCOMPARE(printed, 1200);

        w.refresh(QStringLiteral("m1100"));
        QCOMPARE(w.currentNumber(), QStringLiteral("M1100"));
        QString chip;
        w.setOpener([&](QWidget* dialog) {
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            chip = editor->findChild<QLineEdit*>(QStringLiteral("eid"))->text();
            dialog->close();
        });
        click(&w, "butedit");
        QCOMPARE(chip, QStringLiteral("CHIP1100"));
        QVERIFY(messages.texts().isEmpty());
    }

    // A long list read again (the window brought to the front) shows the
    // balances as they are now and keeps every member beyond the first page.
    void longListReadAgainKeepsItsRest()
    {
        TestDatabase t;
        QVERIFY(seedLongList(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QCOMPARE(w.members().rowCount(), int(HeldRows::kPage));
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=7 where hy_bh='M0001'"));
        QVERIFY(lume::test::exec(t.db(), "delete from hy where hy_bh='M0002'"));
        w.rereadListed();
        const int balance = w.members().columnOf("hy_kye");
        QCOMPARE(w.members().text(0, balance), QStringLiteral("7.00"));
        QCOMPARE(w.members().totalRows(), 1199);
        // the count and the sums are those of the rows as they are now
        const QString sums = QStringLiteral("共1199条记录    卡内余额：%1    ")
                                 .arg(one(t.db(), "select sum(hy_kye) from hy"));
        for (QLabel* footer : w.findChildren<QLabel*>(QStringLiteral("labsum")))
            QVERIFY2(footer->text().startsWith(sums), qPrintable(footer->text()));
        w.members().fetchAll();
        QCOMPARE(w.members().rowCount(), 1199);
        const int number = w.members().columnOf("hy_bh");
        QCOMPARE(w.members().text(int(HeldRows::kPage) - 1, number), QStringLiteral("M0501"));
        QCOMPARE(w.members().text(1198, number), QStringLiteral("M1200"));
        QVERIFY(messages.texts().isEmpty());
    }

    // Modify shows the points under 累计积分 and writes what is typed there.
    void modifyWritesPoints()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft(QStringLiteral("M7"));
        d.amount = QStringLiteral("300");
        QVERIFY(addMember(session(t.db()), d).saved);
        QCOMPARE(one(t.db(), "select hy_jf from hy"), QStringLiteral("300.00"));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        w.setOpener([&](QWidget* dialog) {
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            auto* points = editor->findChild<QLineEdit*>("eje");
            QVERIFY(points->isEnabled());
            QCOMPARE(points->text(), QStringLiteral("300"));
            points->setText(QStringLiteral("420"));
            click(editor, "butok");
        });
        click(&w, "butedit");
        QCOMPARE(one(t.db(), "select hy_jf||' '||hy_kye from hy"), QStringLiteral("420.00 300.00"));
        QVERIFY(messages.texts().isEmpty());
    }

    // Points credited by another station since the editor opened are not
    // overwritten: the change is refused and nothing is written.
    void pointsChangedMeanwhile()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(addMember(session(t.db()), draft(QStringLiteral("M8"))).saved);
        MemberDraft d = draft(QStringLiteral("M8"));
        d.name = QStringLiteral("新名字");
        d.amount = QStringLiteral("50");
        d.loadedState = one(t.db(), "select hy_zt from hy");
        d.loadedPoints = one(t.db(), "select hy_jf from hy");
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_jf=hy_jf+7"));
        const SaveResult r = changeMember(session(t.db()), d, false);
        QVERIFY(!r.saved);
        QCOMPARE(r.message, memberMsg::PointsChanged);
        QVERIFY(one(t.db(), "select hy_mc from hy") != QStringLiteral("新名字"));
        d.loadedPoints = one(t.db(), "select hy_jf from hy");
        QVERIFY(changeMember(session(t.db()), d, false).saved);
        QCOMPARE(one(t.db(), "select hy_jf||' '||hy_mc from hy"), QStringLiteral("50.00 新名字"));
    }
};

LUME_TEST_MAIN(ListPrintsAndPointsTest)
#include "test_listprintsandpoints.moc"
