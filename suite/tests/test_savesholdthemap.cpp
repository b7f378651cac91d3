// The programs' saves hold what they name through the map of references: a
// record saved naming a row that another station deleted after the editor
// offered it is refused, and nothing is written naming it. The rows come
// from the map: every entry of a table one of the saves below writes (member
// levels, count cards and their lines, items, materials, staff, handheld
// terminals, cooking requests, minor categories, members, agreement units).
// Each save is given a record whose other names all stand.
#include <QSqlQuery>
#include <functional>

#include "desk/bills/agreementunits.h"
#include "hotel/edits/references.h"
#include "membership/members/memberrecord.h"
#include "membership/members/tests/memberfixture.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/departments/terminals.h"
#include "settings/domain/settingssession.h"
#include "settings/members/membersettings.h"
#include "settings/staff/staff.h"
#include "settings/tests/rightsfixture.h"
#include "settings/tests/settingsfixture.h"
#include "settings/venue/cookingrequests.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/referencerows.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using hotel::edits::Holds;
using hotel::edits::Reference;
using lume::test::exec;
using lume::test::scalar;

Q_DECLARE_METATYPE(lume::hotel::edits::Reference)

namespace {

settings::SettingsSession settingsSession(const QSqlDatabase& db) { return settings::testing::adminSession(db); }

// The values a save writes, by column; the save of a record named `code`
// with them: its refusal, empty when it was saved.
using Values = QHash<QString, QString>;
using Save = std::function<QString(const QSqlDatabase&, const QString& code, const Values&)>;

struct Saver {
    Values defaults;   // a record whose names all stand, by column (lower case)
    Save save;
    // Columns that name a row the same save writes (the record of its
    // lines, the item made with a material): never chosen, never gone.
    QStringList writtenWith = {};
};

QString v(const Values& values, const char* column) { return values.value(QLatin1String(column)); }

QHash<QString, Saver> programSaves()
{
    using namespace settings;
    QHash<QString, Saver> s;
    s[QStringLiteral("hyjb")] = {{{"hyjb_jffa", "PF"}, {"hyjb_dzfa", "DP"}}, [](auto db, auto code, auto x) {
        return saveMemberLevel(settingsSession(db), EditMode::Add, {code, code, v(x, "hyjb_jffa"), v(x, "hyjb_dzfa"), false})
            .message;
    }};
    s[QStringLiteral("jsjcmx")] = {{{"jsjcmx_cpbh", "1016"}}, [](auto db, auto code, auto x) {
        CountCardItem item;
        item.itemCode = v(x, "jsjcmx_cpbh");
        item.itemName = QStringLiteral("项目");
        item.quantity = QStringLiteral("10");
        item.days = QStringLiteral("30");
        return saveCountCard(settingsSession(db), EditMode::Add, {code, code, QStringLiteral("300"), 0}, {item}).message;
    }, {QStringLiteral("jsjcmx_bh")}};
    s[QStringLiteral("cpzl")] = {{{"cpzl_lx", "101"}, {"cpzl_jjdw", "份"}, {"cpzl_jffa", ""}}, [](auto db, auto code, auto x) {
        hotel::catalogue::ItemRecord it;
        it.code = code;
        it.name = code;
        it.category = v(x, "cpzl_lx");
        it.unit = v(x, "cpzl_jjdw");
        it.plan = v(x, "cpzl_jffa");
        it.timed = !it.plan.isEmpty();
        it.price = it.memberPrice = it.cost = QStringLiteral("1");
        it.processMinutes = it.reminderMinutes = QStringLiteral("0");
        return cataloguechanges::saveItem(settingsSession(db), true, it).message;
    }};
    s[QStringLiteral("wl")] = {{{"wl_lb", "WT"}, {"wl_jjdw", "份"}}, [](auto db, auto code, auto x) {
        hotel::catalogue::MaterialRecord m;
        m.code = code;
        m.name = code;
        m.type = v(x, "wl_lb");
        m.unit = v(x, "wl_jjdw");
        m.shelfDays = m.unitCost = m.alarmStock = QStringLiteral("0");
        return cataloguechanges::saveMaterial(settingsSession(db), true, m).message;
    }, {QStringLiteral("wl_spbm")}};
    s[QStringLiteral("ygxx")] = {{{"ygxx_lb", "ST"}, {"ygxx_bm", "1001"}}, [](auto db, auto code, auto x) {
        StaffMember m;
        m.number = code;
        m.name = code;
        m.type = v(x, "ygxx_lb");
        m.department = v(x, "ygxx_bm");
        return saveStaffMember(settingsSession(db), EditMode::Add, m).message;
    }};
    const std::pair<const char*, lume::Department> terminals[] = {
        {"cydcbset", lume::Department::Dining}, {"kfdcbset", lume::Department::Rooms}, {"xydcbset", lume::Department::Recreation}};
    for (const auto& [table, department] : terminals) {
        const lume::Department dep = department;
        // every department has business point 1001
        s[QLatin1String(table)] = {{{"dcbyyd", "1001"}}, [dep](auto db, auto code, auto x) {
            return saveTerminal(settingsSession(db), dep, true, {code, code, v(x, "dcbyyd")}).message;
        }};
    }
    s[QStringLiteral("zfyq")] = {{{"zfyq_lx", "101"}}, [](auto db, auto code, auto x) {
        CookingRequest r;
        r.code = code;
        r.text = code;
        r.type = v(x, "zfyq_lx");
        return saveCookingRequest(settingsSession(db), EditMode::Add, r).message;
    }};
    s[QStringLiteral("cpxl")] = {{{"cpxl_dl", "10"}}, [](auto db, auto code, auto x) {
        return cataloguechanges::saveMinorCategory(settingsSession(db), true, code, code, v(x, "cpxl_dl")).message;
    }};
    s[QStringLiteral("hy")] = {{{"hy_jbbh", "LV"}, {"hy_gwbh", ""}, {"hy_ckbh", ""}}, [](auto db, auto code, auto x) {
        membership::MemberDraft d = memberfixture::draft(code);
        d.levelCode = v(x, "hy_jbbh");
        d.adviserCode = v(x, "hy_gwbh");
        if (!v(x, "hy_ckbh").isEmpty()) d.countCard = v(x, "hy_ckbh");
        const membership::SaveResult r = membership::addMember(memberfixture::session(db), d);
        return r.saved ? QString() : r.message;
    }};
    s[QStringLiteral("xydw")] = {{{"xydw_dwlxbh", "UT"}}, [](auto db, auto code, auto x) {
        desk::bills::AgreementUnit u;
        u.number = code;
        u.name = code;
        u.typeCode = v(x, "xydw_dwlxbh");
        u.typeName = code;
        u.contact = code;
        u.state = QStringLiteral("正常");
        return desk::bills::saveUnit(*test::deskSession(db), u, {{QStringLiteral("1"), QStringLiteral("标准间"), {}, {}, {}}}, true);
    }};
    return s;
}

} // namespace

class TestSavesHoldTheMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_saves = programSaves();
        // the rows the defaults name that a new database lacks
        const QSqlDatabase db = m_db->db();
        QVERIFY(exec(db, "insert into hyjf(hyjf_bh,hyjf_mc) values('PF','积分')"));
        QVERIFY(exec(db, "insert into dzfa(dzfa_bh,dzfa_mc) values('DP','优惠')"));
        QVERIFY(exec(db, "insert into wllx(wllx_bh,wllx_mc) values('WT','类型')"));
        QVERIFY(exec(db, "insert into yglb(yglb_bh,yglb_mc) values('ST','服务员')"));
        QVERIFY(exec(db, "insert into hyjb(hyjb_bh,hyjb_mc) values('LV','金卡')"));
        QVERIFY(exec(db, "insert into dwlx(dwlx_bh,dwlx_mc) values('UT','公司')"));
    }
    void cleanupTestCase() { m_db.reset(); }

    void aSaveNamingADeletedRowIsRefused_data()
    {
        QTest::addColumn<Reference>("r");
        int n = 0;
        for (const Reference& r : hotel::edits::references()) {
            ++n;
            if (r.holds == Holds::Never || r.freeText || !m_saves.contains(r.table.toLower())) continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2.%3->%4").arg(n).arg(r.table, r.column, r.target))) << r;
        }
    }
    void aSaveNamingADeletedRowIsRefused()
    {
        QFETCH(Reference, r);
        const Saver& saver = m_saves[r.table.toLower()];
        if (saver.writtenWith.contains(r.column.toLower())) return;
        QVERIFY2(saver.defaults.contains(r.column.toLower()),
                 qPrintable(QStringLiteral("the save of ") + r.table + QStringLiteral(" does not write ") + r.column));
        test::FakeMessages messages;
        QSqlDatabase db = m_db->db();
        const QString code = QStringLiteral("ZS%1").arg(++m_keys);
        // the row the editor offered, deleted at another station before the save
        const QString named = QStringLiteral("ZN%1").arg(m_keys);
        test::ReferenceRows make(db);
        QString error;
        QVERIFY2(make.insertTarget(r, named, &error), qPrintable(error));
        QVERIFY(exec(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.target, r.key), {named}));
        Values values = saver.defaults;
        values[r.column.toLower()] = named;
        const QString refusal = saver.save(db, code, values);
        QVERIFY2(!refusal.isEmpty(), "a save named a row deleted meanwhile");
        QVERIFY2(refusal.contains(named) || refusal.contains(QStringLiteral("已被删除")) || refusal.contains(QStringLiteral("选择")),
                 qPrintable(refusal));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where %2=:a1").arg(r.table, r.column), {named}),
                 QStringLiteral("0"));
        // the same record with every name standing is saved
        const QString kept = saver.save(db, code, saver.defaults);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
    }

private:
    std::unique_ptr<test::TestDatabase> m_db;
    QHash<QString, Saver> m_saves;
    int m_keys = 0;
};

LUME_TEST_MAIN(TestSavesHoldTheMap)
#include "test_savesholdthemap.moc"
