// Operators: what the editor stores, the passwords' digests, and the guards
// of the system operator, of one's own rights and of the last administrator.
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTableView>
#include <barrier>

#include "foundation/auth/passwordchange.h"
#include "foundation/base/clock.h"
#include "foundation/ui/passwordwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "settings/domain/settingssession.h"
#include "settings/operators/operators.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using namespace lume::settings::testing;

namespace {

// Gives the digest the tests expect, worked out apart from the code under test: GBK bytes, MD5,
// then 32 upper-case hex digits. The encoding matters: "密码" is four bytes in GBK and six in UTF-8,
// so a digest taken over UTF-8 would never match, while ASCII text gives the same digest either
// way.
QString gbkMd5(const QString& text)
{
    QStringEncoder gbk("GBK");
    // The type is spelled out because encode() returns a proxy object; the conversion to
    // QByteArray is what runs the encoder.
    const QByteArray bytes = gbk.encode(text);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Builds a form that saves without complaint, so a test need change only the field it is about. It
// puts the operator into g2, usable, and leaves both limits untouched.
OperatorFields fields(const QString& code, const QString& password = {}, const QString& confirm = {})
{
    OperatorFields f;
    f.code = code;
    f.name = QStringLiteral("张三");
    f.password = password;
    // Tests for null, not empty: leaving out confirm repeats the password, while an explicit empty
    // string stays empty and can stand for a forgotten confirmation.
    f.confirm = confirm.isNull() ? password : confirm;
    f.groupCode = QStringLiteral("g2");
    f.state = QStringLiteral("可用");
    return f;
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each row
// starts from a new database holding one operator, 888 in group 1001, plus the group g2 that
// init() adds. No test may count on rows another one wrote.
class TestOperators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void passwordsAreStoredAsTheirDigest_data();
    void passwordsAreStoredAsTheirDigest();
    void refusedInputsWriteNothing_data();
    void refusedInputsWriteNothing();
    void editKeepsCodeAndPassword();
    void systemOperatorIsNeitherEditedNorDeleted();
    void ownRightsCannotBeRaisedByChangingGroup();
    void lastAdministratorIsNeitherDeletedNorStripped();
    void deletionLogsOnce();
    void twoStationsCannotRemoveTheLastTwoAdministrators();
    void changesNeedTheOperatorsPage_data();
    void changesNeedTheOperatorsPage();
    void operatorGetsNoRightHisEditorLacks();
    void everyChangeOfRightsIsLogged();
    void twoStationsDemotingTheLastTwoHolders();
    void editorThroughThePage();
    void newOperatorJoinsTheSelectedGroup_data();
    void newOperatorJoinsTheSelectedGroup();
    void ownPasswordIsCheckedAgainstTheStoredDigest();

private:
    // Created in init() and deleted in cleanup(); valid only while a test runs.
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_messages = nullptr;
    // The usual acting operator: the seeded 888. The second value ends up in the log's log_czd
    // column. It is not his group, though the text is the same: operators of g3 act with "1001"
    // here too.
    Editor m_editor{QStringLiteral("888"), QStringLiteral("1001")};
};

void TestOperators::init()
{
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_messages = new test::FakeMessages;
    // g2 is the weak group of these tests. It has no xtsz_jcsz rights, so its members cannot open
    // the operators page, and moving an administrator into it takes that right away.
    QVERIFY(insertGroup(m_db->db(), "g2", "前台", "1121111", {{"kf_zwgl", "11111112"}}));
}

void TestOperators::cleanup()
{
    delete m_messages;
    delete m_db;
}

void TestOperators::passwordsAreStoredAsTheirDigest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    // No password is stored as a single space, neither as an empty string nor as the digest of
    // empty text.
    QTest::newRow("none") << "" << " ";
    QTest::newRow("ascii") << "abc123" << gbkMd5("abc123");
    // Expects the digest of the trimmed text, so trimming has to come before hashing.
    QTest::newRow("trimmed") << "  abc123 " << gbkMd5("abc123");
    QTest::newRow("chinese, GBK bytes") << "密码" << gbkMd5("密码");
}

void TestOperators::passwordsAreStoredAsTheirDigest()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    // The code is given with blanks around it and has to be found as '0002' below. The
    // confirmation is passed already trimmed, so in the "trimmed" row "  abc123 " must count as
    // equal to "abc123".
    const OperatorSave r = saveOperator(m_db->db(), m_editor, true, fields(" 0002 ", password, password.trimmed()));
    QCOMPARE(r.kind, OperatorSave::Saved);
    QCOMPARE(value(m_db->db(), "select czy_mm from czy where czy_bh='0002'"), stored);
    // The state text 可用 fills two columns, the flag Y and the text itself. The limits that
    // fields() left alone are stored as 0.00 and 1.0000.
    QCOMPARE(value(m_db->db(), "select czy_qx||'|'||czy_zt||'|'||czy_ztm||'|'||czy_qd||'|'||czy_dz from czy "
                               "where czy_bh='0002'"),
             QStringLiteral("g2|Y|可用|0.00|1.0000"));
}

// Each row spoils one field of a form that is otherwise valid, so the message shows which check
// answered. 888 is taken because the database is seeded with him, and g9 is never inserted.
void TestOperators::refusedInputsWriteNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no code") << "code" << " " << "登录编号不能为空！";
    QTest::newRow("no name") << "name" << "" << "操作员姓名不能为空！";
    QTest::newRow("no group") << "group" << "" << "拥有权限不能为空！";
    QTest::newRow("limit not a number") << "limit" << "1.2.3" << "免单限额有误！";
    QTest::newRow("discount not a number") << "discount" << "abc" << "任意打折上限有误！";
    QTest::newRow("confirmation differs") << "confirm" << "xyz" << "两次输入的密码不同，请重新输入！";
    QTest::newRow("password outside GBK") << "password" << "pass😀" << "密码中含有无法识别的字符！";
    QTest::newRow("no state") << "state" << "" << "可用状态不能为空！";
    QTest::newRow("code taken") << "code" << "888" << "此登录编号已存在！";
    QTest::newRow("group gone") << "group" << "g9" << "所选权限组已不存在，请刷新后重试！";
}

void TestOperators::refusedInputsWriteNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    OperatorFields f = fields("0002", "abc", "abc");
    if (field == u"code") f.code = text;
    if (field == u"name") f.name = text;
    if (field == u"group") f.groupCode = text;
    if (field == u"limit") f.creditLimit = text;
    if (field == u"discount") f.maxDiscount = text;
    if (field == u"confirm") f.confirm = text;
    // Both fields get the text; with password alone changed, the confirmation would differ and
    // that check could answer instead.
    if (field == u"password") f.password = f.confirm = text;
    if (field == u"state") f.state = text;
    const OperatorSave r = saveOperator(m_db->db(), m_editor, true, f);
    QCOMPARE(r.message, message);
    // The one row is the seeded 888, so 0002 was not added.
    QCOMPARE(value(m_db->db(), "select count(*) from czy"), QStringLiteral("1"));
}

// In an edit the code only picks the row, and the password fields are ignored: "other" is sent,
// yet the digest of "abc" stays. The rest is normalised on the way in: the name is trimmed, 停用
// becomes the flag N, 50 becomes 50.00 and 0.8 becomes 0.8000.
void TestOperators::editKeepsCodeAndPassword()
{
    QVERIFY(insertOperator(m_db->db(), "0002", "g2", "abc"));
    OperatorFields f = fields("0002", "other", "other");
    f.name = QStringLiteral(" 李四 ");
    f.state = QStringLiteral("停用");
    f.creditLimit = QStringLiteral("50");
    f.maxDiscount = QStringLiteral("0.8");
    QCOMPARE(saveOperator(m_db->db(), m_editor, false, f).kind, OperatorSave::Saved);
    QCOMPARE(value(m_db->db(), "select czy_mc||'|'||czy_mm||'|'||czy_zt||'|'||czy_ztm||'|'||czy_qd||'|'||czy_dz "
                               "from czy where czy_bh='0002'"),
             QStringLiteral("李四|") + gbkMd5("abc") + QStringLiteral("|N|停用|50.00|0.8000"));
}

// The guard is checked at two levels: in the functions that write, and on the page, which must
// refuse before it opens an editor or asks about deletion.
void TestOperators::systemOperatorIsNeitherEditedNorDeleted()
{
    // The editor here is 888 himself, with full rights, so the refusal depends on whom he changes
    // and not on what he may do.
    QCOMPARE(deleteOperator(m_db->db(), m_editor, "888").message, QStringLiteral("系统级操作员不能删除！"));
    OperatorFields f = fields("888");
    f.groupCode = QStringLiteral("g2");
    QCOMPARE(saveOperator(m_db->db(), m_editor, false, f).message, QStringLiteral("系统级操作员不能修改！"));
    QCOMPARE(value(m_db->db(), "select czy_qx||czy_mc from czy where czy_bh='888'"), QStringLiteral("1001管理员"));
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    OperatorsPage page(session);
    QList<QWidget*> opened;
    // The page hands its windows to opener instead of showing them; collecting them here proves
    // that no editor was opened.
    page.opener = [&](QWidget* w) { opened << w; };
    // 888 is the only operator in this database, so row 0 is his.
    page.operatorGrid->selectRow(0);
    QCOMPARE(page.currentOperatorCode(), QStringLiteral("888"));
    page.editOperatorButton->click();
    page.deleteOperatorButton->click();
    QVERIFY(opened.isEmpty());
    // Exactly these two texts: a question about deleting would have shown up in the list as well.
    QCOMPARE(m_messages->texts(), QStringList({"系统级操作员不能修改！", "系统级操作员不能删除！"}));
    QCOMPARE(value(m_db->db(), "select count(*) from czy where czy_bh='888'"), QStringLiteral("1"));
}

// Two rules meet here. An operator may not raise his own rights, which gives OwnRightsRaised, and
// he may not give others rights he lacks, which gives RightNotHeld. Which one answers depends on
// whether the editor and the edited code are the same.
void TestOperators::ownRightsCannotBeRaisedByChangingGroup()
{
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2121111",
                        {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "22222222"}}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g3"));
    QVERIFY(insertOperator(m_db->db(), "0003", "g3"));
    const Editor self{QStringLiteral("0002"), QStringLiteral("1001")};
    // Into the seeded administrators' group: more rights, refused.
    OperatorFields f = fields("0002");
    // f keeps this target group to the end of the test; the same form is sent by three different
    // editors and only the answer changes.
    f.groupCode = QStringLiteral("1001");
    QCOMPARE(saveOperator(m_db->db(), self, false, f).kind, OperatorSave::OwnRightsRaised);
    QCOMPARE(value(m_db->db(), "select czy_qx from czy where czy_bh='0002'"), QStringLiteral("g3"));
    // He may move himself to fewer rights; an operator of his own group may
    // not move him back into more than that group holds, the administrator may.
    QCOMPARE(saveOperator(m_db->db(), self, false, fields("0002")).kind, OperatorSave::Saved);
    QCOMPARE(value(m_db->db(), "select czy_qx from czy where czy_bh='0002'"), QStringLiteral("g2"));
    // 0003 is still in g3, so he may open the operators page, but group 1001 holds more than g3
    // does. As he is not editing himself, the answer is RightNotHeld.
    QCOMPARE(saveOperator(m_db->db(), {QStringLiteral("0003"), QStringLiteral("1001")}, false, f).kind,
             OperatorSave::RightNotHeld);
    QCOMPARE(value(m_db->db(), "select czy_qx from czy where czy_bh='0002'"), QStringLiteral("g2"));
    // 888 belongs to group 1001 and so holds all that it hands out.
    QCOMPARE(saveOperator(m_db->db(), m_editor, false, f).kind, OperatorSave::Saved);
    QCOMPARE(value(m_db->db(), "select czy_qx from czy where czy_bh='0002'"), QStringLiteral("1001"));
}

// Two editors times six actions give twelve rows, named for example "0005 add operator".
void TestOperators::changesNeedTheOperatorsPage_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("action");
    // 0005 holds every right of the rooms' desk but not the operators page;
    // 0006 is in the administrators' group, disabled since he logged in.
    for (const char* editor : {"0005", "0006"})
        for (const char* action : {"add operator", "change operator", "delete operator", "add group", "change group",
                                   "delete group"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(editor), QLatin1String(action))))
                << QString::fromLatin1(editor) << QString::fromLatin1(action);
}

void TestOperators::changesNeedTheOperatorsPage()
{
    QFETCH(QString, editor);
    QFETCH(QString, action);
    QString noOperatorsPage = fullRights(QStringLiteral("xtsz_jcsz"));
    // Takes one right, the sixteenth character, out of an otherwise full string. g4 is thus as
    // strong as possible without the operators page, and a refusal cannot come from some other
    // missing right.
    noOperatorsPage[15] = u'1';
    QVERIFY(insertGroup(m_db->db(), "g4", "前台主管", "2121111",
                        {{"xtsz_jcsz", noOperatorsPage}, {"kf_zwgl", fullRights("kf_zwgl")}}));
    QVERIFY(insertOperator(m_db->db(), "0005", "g4"));
    // His group would allow everything; only the state N stands against him. The rights must
    // therefore be read from the database at each change, not remembered from the login.
    QVERIFY(insertOperator(m_db->db(), "0006", "1001", {}, QStringLiteral("N")));
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    // No operator belongs to g3, so members cannot be what stops its deletion.
    QVERIFY(insertGroup(m_db->db(), "g3", "空组", "1111111", {}));
    const Editor who{editor, QStringLiteral("1001")};
    // A snapshot of both tables, compared after the attempt. The order by inside string_agg keeps
    // the text the same from one query to the next.
    const QString before = value(m_db->db(), "select string_agg(czy_bh||czy_mc||czy_qx, ',' order by czy_bh) from czy")
                           + value(m_db->db(), "select string_agg(czqx_bh||czqx_mc||kf_zwgl, ',' order by czqx_bh) from czqx");
    QString message;
    if (action == u"add operator") message = saveOperator(m_db->db(), who, true, fields("0009")).message;
    if (action == u"change operator") {
        OperatorFields f = fields("0002");
        f.name = QStringLiteral("改名");
        message = saveOperator(m_db->db(), who, false, f).message;
    }
    if (action == u"delete operator") message = deleteOperator(m_db->db(), who, "0002").message;
    if (action == u"add group") message = saveGroup(m_db->db(), who, {}, QStringLiteral("新组"), {}).message;
    if (action == u"change group")
        message = saveGroup(m_db->db(), who, "g2", QStringLiteral("改名"), {}, loadedGroup(m_db->db(), "g2")).message;
    if (action == u"delete group") message = deleteGroup(m_db->db(), who, "g3", QStringLiteral("空组")).message;
    // All twelve cases must give the same message, so the check of the editor comes before
    // anything that depends on the action.
    QCOMPARE(message, kNoRight);
    QCOMPARE(value(m_db->db(), "select string_agg(czy_bh||czy_mc||czy_qx, ',' order by czy_bh) from czy")
                 + value(m_db->db(), "select string_agg(czqx_bh||czqx_mc||kf_zwgl, ',' order by czqx_bh) from czqx"),
             before);
    // Refused attempts leave no trace in the log either.
    QCOMPARE(value(m_db->db(), "select count(*) from log"), QStringLiteral("0"));
}

// Whoever edits operators could otherwise gain rights through a second account, so the rights of
// the target group are measured against the editor's own. The test covers adding, moving, and
// making a disabled operator usable again.
void TestOperators::operatorGetsNoRightHisEditorLacks()
{
    // 0003 may administer operators and hold the rooms' accounts, nothing more.
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2121111",
                        {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "22222222"}}));
    QVERIFY(insertOperator(m_db->db(), "0003", "g3"));
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    QVERIFY(insertOperator(m_db->db(), "0004", "g2", {}, QStringLiteral("N")));
    const Editor manager{QStringLiteral("0003"), QStringLiteral("1001")};

    // Added into the administrators' group, or moved into it: refused.
    OperatorFields f = fields("0009");
    f.groupCode = kSystemGroupCode;
    OperatorSave r = saveOperator(m_db->db(), manager, true, f);
    QCOMPARE(r.kind, OperatorSave::RightNotHeld);
    // Only the start is compared, as the message may go on after the fixed text.
    QVERIFY2(r.message.startsWith(kRightNotHeld), qPrintable(r.message));
    f.code = QStringLiteral("0002");
    QCOMPARE(saveOperator(m_db->db(), manager, false, f).kind, OperatorSave::RightNotHeld);
    // 0009 is absent and 0002 is still in g2, so neither refused save left anything behind.
    QCOMPARE(value(m_db->db(), "select string_agg(czy_bh||czy_qx, ',' order by czy_bh) from czy"),
             QStringLiteral("0002g2,0003g3,0004g2,8881001"));

    // Into a group within his own rights, and back to work in it: his to do.
    QCOMPARE(saveOperator(m_db->db(), manager, true, fields("0009")).kind, OperatorSave::Saved);
    // 0004 was inserted with N and fields() asks for 可用, so this save makes him usable again.
    QCOMPARE(saveOperator(m_db->db(), manager, false, fields("0004")).kind, OperatorSave::Saved);

    // Making a disabled administrator usable again hands out his group's rights.
    QVERIFY(insertOperator(m_db->db(), "0008", kSystemGroupCode, {}, QStringLiteral("N")));
    f = fields("0008");
    f.groupCode = kSystemGroupCode;
    // The group does not change here, only the state from N to usable, and that alone calls for
    // the check.
    QCOMPARE(saveOperator(m_db->db(), manager, false, f).kind, OperatorSave::RightNotHeld);
    // With the state left disabled no rights are handed out, so the manager may rename an operator
    // whose group stands above his own.
    f.state = QStringLiteral("停用");
    f.name = QStringLiteral("改名");
    QCOMPARE(saveOperator(m_db->db(), manager, false, f).kind, OperatorSave::Saved);
    QCOMPARE(value(m_db->db(), "select czy_mc||czy_zt from czy where czy_bh='0008'"), QStringLiteral("改名N"));
}

// Runs four changes, an operator added and changed and a group added and changed, and compares the
// complete log. A change names only the columns that differ, written as old→new.
void TestOperators::everyChangeOfRightsIsLogged()
{
    // Stops the clock so that each log row carries 09:30, whatever the time of the run.
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2121111",
                        {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "22222222"}}));
    QCOMPARE(saveOperator(m_db->db(), m_editor, true, fields("0002", "pw")).kind, OperatorSave::Saved);
    // Same name as when he was added, so group and state are the only differences the log may
    // name.
    OperatorFields f = fields("0002");
    f.groupCode = QStringLiteral("g3");
    f.state = QStringLiteral("停用");
    QCOMPARE(saveOperator(m_db->db(), m_editor, false, f).kind, OperatorSave::Saved);
    // Only the first character of kf_skcz is given. The log shows it filled up with 1 to eleven
    // characters, "2" becoming 21111111111, and names Czqx_fun too, although it was not passed in.
    const GroupSave added = saveGroup(m_db->db(), m_editor, {}, QStringLiteral("收银"), {{"kf_skcz", "2"}});
    QCOMPARE(added.kind, GroupSave::Saved);
    QCOMPARE(saveGroup(m_db->db(), m_editor, "g2", QStringLiteral("前台二"), {{"kf_zwgl", "21111111"}},
                       loadedGroup(m_db->db(), "g2"))
                 .kind,
             GroupSave::Saved);
    QStringList rows;
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("select to_char(log_time,'HH24:MI')||'|'||log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'"
                   "||log_nr||'|'||log_xtbj from log"));
    while (q.next()) rows << q.value(0).toString();
    // The query has no order by and all rows share one minute, so both lists are sorted before
    // they are compared.
    rows.sort();
    QStringList expected = {
        QStringLiteral("09:30|888|增加操作|1001|系统设置|888增加了名称为\"收银\"的权限组:Czqx_fun=1121111;kf_skcz=21111111111|N"),
        QStringLiteral("09:30|888|增加操作|1001|系统设置|888增加了编号为\"0002\"的操作员:权限组\"前台\"(g2),状态Y|N"),
        QStringLiteral("09:30|888|修改操作|1001|系统设置|888修改了名称为\"前台\"的权限组:名称→\"前台二\";"
                       "kf_zwgl:11111112→21111111|N"),
        QStringLiteral("09:30|888|修改操作|1001|系统设置|888修改了编号为\"0002\"的操作员:权限组\"前台\"(g2)→"
                       "\"主管\"(g3),状态Y→N|N"),
    };
    expected.sort();
    QCOMPARE(rows, expected);
    // The set time would otherwise stay in force for the tests that follow.
    Clock::reset();
}

// Checks the last-administrator guard under concurrency. If each station only counted the
// administrators and then wrote, both could see two and both demote, leaving none.
void TestOperators::twoStationsDemotingTheLastTwoHolders()
{
    QSqlQuery q(m_db->db());
    // Disables 888, since a usable administrator beyond the two would make both demotions legal.
    QVERIFY(q.exec("update czy set czy_zt='N' where czy_bh='888'"));
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2121111",
                        {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "22222222"}}));
    // Whether the two saves really overlap depends on timing, so the race is run several times.
    for (int round = 0; round < 5; ++round) {
        // A round leaves one operator in g3 and the other in g2; both go, so that the same codes
        // can be inserted again. 888 is in group 1001 and is not touched.
        QVERIFY(q.exec("delete from czy where czy_qx in ('g2','g3')"));
        QVERIFY(insertOperator(m_db->db(), "0002", "g3"));
        QVERIFY(insertOperator(m_db->db(), "0003", "g3"));
        // Each station moves the other's administrator into the desk's group,
        // which cannot open the operators page, at the same moment.
        std::barrier both(2);
        OperatorSave results[2];
        // Station 0 is 0003 demoting 0002, station 1 the reverse. Each uses the connection it is
        // given and writes only its own element of results, so the array needs no lock.
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
            const Editor self{i ? QStringLiteral("0002") : QStringLiteral("0003"), QStringLiteral("1001")};
            OperatorFields f = fields(i ? QStringLiteral("0003") : QStringLiteral("0002"));
            // Holds the first station until the second is ready, so both saves start together.
            both.arrive_and_wait();
            results[i] = saveOperator(db, self, false, f);
        }));
        // Exactly one must succeed: 2 would mean no administrator is left, 0 that the stations
        // blocked each other.
        QCOMPARE(int(results[0].kind == OperatorSave::Saved) + int(results[1].kind == OperatorSave::Saved), 1);
        const OperatorSave& lost = results[0].kind == OperatorSave::Saved ? results[1] : results[0];
        // The later one finds himself demoted already, or nobody left to administer.
        QVERIFY2(lost.kind == OperatorSave::NoRight || lost.kind == OperatorSave::LastAdministrator,
                 qPrintable(lost.message));
        QCOMPARE(value(m_db->db(), "select count(*) from czy where czy_qx='g3'"), QStringLiteral("1"));
    }
}

// There are three ways to lose the last usable administrator: moving him to a weaker group,
// disabling him, and deleting him. Each must be refused, even when he does it himself.
void TestOperators::lastAdministratorIsNeitherDeletedNorStripped()
{
    QSqlQuery q(m_db->db());
    // Leaves 0002 as the only usable operator who can open the operators page; disabled ones do
    // not count.
    QVERIFY(q.exec("update czy set czy_zt='N' where czy_bh='888'"));
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2121111",
                        {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "22222222"}}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g3"));
    // The last usable administrator himself, the only one who may still try.
    const Editor last{QStringLiteral("0002"), QStringLiteral("1001")};
    OperatorFields f = fields("0002");   // into g2, without the operators page
    QCOMPARE(saveOperator(m_db->db(), last, false, f).kind, OperatorSave::LastAdministrator);
    // Back in his own group, so that the state is the only thing changing in the second attempt.
    f.groupCode = QStringLiteral("g3");
    f.state = QStringLiteral("停用");
    QCOMPARE(saveOperator(m_db->db(), last, false, f).message, kLastAdministrator);
    QCOMPARE(deleteOperator(m_db->db(), last, "0002").kind, OperatorDelete::LastAdministrator);
    // The disabled administrator may change nothing at all.
    QCOMPARE(deleteOperator(m_db->db(), m_editor, "0002").kind, OperatorDelete::NoRight);
    QCOMPARE(value(m_db->db(), "select czy_qx||czy_zt from czy where czy_bh='0002'"), QStringLiteral("g3Y"));
    QCOMPARE(value(m_db->db(), "select count(*) from log"), QStringLiteral("0"));
}

void TestOperators::deletionLogsOnce()
{
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    QCOMPARE(deleteOperator(m_db->db(), m_editor, "0002").kind, OperatorDelete::Deleted);
    QCOMPARE(value(m_db->db(), "select count(*) from czy where czy_bh='0002'"), QStringLiteral("0"));
    // The log row carries both values of the editor, 888 and 1001, and names the deleted operator
    // by his code, as his own row is gone by then.
    QCOMPARE(value(m_db->db(), "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr||'|'||log_xtbj "
                               "from log"),
             QStringLiteral("888|删除操作|1001|系统设置|888删除了编号为\"0002\"的操作员.|N"));
}

// The same race with deletion, where the loser may find that his own row no longer exists.
void TestOperators::twoStationsCannotRemoveTheLastTwoAdministrators()
{
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("update czy set czy_zt='N' where czy_bh='888'"));
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2111111", {{"xtsz_jcsz", operatorsPageRights()}}));
    for (int round = 0; round < 5; ++round) {
        // Removes the survivor of the previous round with plain SQL, which writes no log row; the
        // count at the end of the round relies on that.
        QVERIFY(q.exec("delete from czy where czy_qx='g3'"));
        QVERIFY(insertOperator(m_db->db(), "0002", "g3"));
        QVERIFY(insertOperator(m_db->db(), "0003", "g3"));
        // Each station deletes the other's administrator at the same moment.
        std::barrier both(2);
        OperatorDelete results[2];
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
            both.arrive_and_wait();
            // Station 0 acts as 0003 and deletes 0002, station 1 the reverse.
            results[i] = deleteOperator(db, {i ? QStringLiteral("0002") : QStringLiteral("0003"), QStringLiteral("1001")},
                                        i ? QStringLiteral("0003") : QStringLiteral("0002"));
        }));
        QCOMPARE(int(results[0].kind == OperatorDelete::Deleted) + int(results[1].kind == OperatorDelete::Deleted), 1);
        // The later one finds himself deleted already, or nobody left to administer.
        const OperatorDelete& lost = results[0].kind == OperatorDelete::Deleted ? results[1] : results[0];
        QVERIFY2(lost.kind == OperatorDelete::LastAdministrator || lost.kind == OperatorDelete::NoRight,
                 qPrintable(lost.message));
        QCOMPARE(value(m_db->db(), "select count(*) from czy where czy_qx='g3'"), QStringLiteral("1"));
        // The log is not emptied between rounds, so it grows by one row a round: the winner's
        // deletion is logged, the loser's attempt is not.
        QCOMPARE(value(m_db->db(), "select count(*) from log where log_lx='删除操作'"), QString::number(round + 1));
    }
}

// Takes one operator through the page's buttons: add, edit, a deletion declined and a deletion
// confirmed. The database is read right after each click, so the whole exchange with the editor
// has to finish inside click().
void TestOperators::editorThroughThePage()
{
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    OperatorsPage page(session);
    QList<QWidget*> opened;
    // opener holds this by reference, so assigning a new function changes what the next opened
    // editor goes through.
    std::function<void(OperatorEditor*)> drive;
    page.opener = [&](QWidget* w) {
        opened << w;
        if (auto* e = qobject_cast<OperatorEditor*>(w); e && drive) drive(e);
    };
    drive = [](OperatorEditor* e) {
        QCOMPARE(e->objectName(), QStringLiteral("Tfzjusers"));
        QCOMPARE(e->waiverLimitEdit->text(), QStringLiteral("0.00"));
        QCOMPARE(e->freeDiscountLimitEdit->text(), QStringLiteral("1"));
        e->codeEdit->setText(QStringLiteral("0002"));
        e->nameEdit->setText(QStringLiteral("王五"));
        e->passwordEdit->setText(QStringLiteral("pw"));
        e->confirmPasswordEdit->setText(QStringLiteral("pw"));
        e->groupBox->setCurrentText(QStringLiteral("前台"));
        // Both limits are emptied. The discount stays empty and is stored as 1.0000; the waiver
        // limit is typed anew below.
        e->waiverLimitEdit->clear();
        e->freeDiscountLimitEdit->clear();
        // Letters do not go into the number fields.
        QTest::keyClicks(e->waiverLimitEdit, QStringLiteral("1a2"));
        QCOMPARE(e->waiverLimitEdit->text(), QStringLiteral("12"));
        // F9 pressed in the name field saves the form; the later edit uses the button, so both
        // ways are covered.
        QTest::keyClick(e->nameEdit, Qt::Key_F9);
    };
    page.addOperatorButton->click();
    QCOMPARE(value(m_db->db(), "select czy_mc||'|'||czy_qx||'|'||czy_qd||'|'||czy_dz from czy where czy_bh='0002'"),
             QStringLiteral("王五|g2|12.00|1.0000"));
    // After saving, the page selects the new operator, which the edit and delete steps below rely
    // on.
    QCOMPARE(page.currentOperatorCode(), QStringLiteral("0002"));
    QCOMPARE(page.operatorsModel()->rowCount(), 2);

    // Editing shows no stored digest and keeps the password fields closed.
    drive = [](OperatorEditor* e) {
        QVERIFY(!e->codeEdit->isEnabled());
        QVERIFY(!e->passwordEdit->isEnabled());
        QVERIFY(e->passwordEdit->text().isEmpty());
        QCOMPARE(e->nameEdit->text(), QStringLiteral("王五"));
        QCOMPARE(e->groupBox->currentText(), QStringLiteral("前台"));
        QCOMPARE(e->waiverLimitEdit->text(), QStringLiteral("12.00"));
        e->nameEdit->setText(QStringLiteral("王六"));
        e->saveButton->click();
    };
    page.editOperatorButton->click();
    QCOMPARE(value(m_db->db(), "select czy_mc from czy where czy_bh='0002'"), QStringLiteral("王六"));

    // Deleting asks, then removes.
    m_messages->queueAnswers({MsgNo, MsgYes});
    page.deleteOperatorButton->click();
    QCOMPARE(value(m_db->db(), "select count(*) from czy where czy_bh='0002'"), QStringLiteral("1"));
    page.deleteOperatorButton->click();
    QCOMPARE(value(m_db->db(), "select count(*) from czy where czy_bh='0002'"), QStringLiteral("0"));
    QCOMPARE(m_messages->texts().count(QStringLiteral("删除后将不能恢复，真的要删除？")), 2);
}

// Pairs a group's code, by which it is selected, with its name, which the editor's box shows.
void TestOperators::newOperatorJoinsTheSelectedGroup_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cashiers") << "g2" << "前台";
    QTest::newRow("administrators") << "1001" << "管理员权限";
}

void TestOperators::newOperatorJoinsTheSelectedGroup()
{
    QFETCH(QString, selected);
    QFETCH(QString, shown);
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    OperatorsPage page(session);
    QString offered;
    // Only reads what the box offers when the editor opens; nothing is filled in or saved.
    page.opener = [&](QWidget* w) {
        if (auto* e = qobject_cast<OperatorEditor*>(w)) offered = e->groupBox->currentText();
    };
    // Reloads the page with this group selected; the new operator's editor has to take its preset
    // from there.
    page.reload(selected);
    QCOMPARE(page.currentGroupCode(), selected);
    page.addOperatorButton->click();
    QCOMPARE(offered, shown);
}

// The old password is checked against the database, not against the one the session remembers.
// Three changes follow one another, each starting from what the one before left stored: refused,
// password removed, password set again.
void TestOperators::ownPasswordIsCheckedAgainstTheStoredDigest()
{
    QVERIFY(insertOperator(m_db->db(), "0002", "g2", "old"));
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("0002");
    session.account.password = QStringLiteral("old");
    OperatorsPage page(session);
    // Must be set before each click on the button: opener calls it without a check, and an empty
    // std::function throws.
    std::function<void(OperatorPasswordWindow*)> drive;
    page.opener = [&](QWidget* w) {
        auto* p = qobject_cast<OperatorPasswordWindow*>(w);
        // A failed check returns from this lambda only; Qt Test still records the failure.
        QVERIFY(p);
        QCOMPARE(p->objectName(), QStringLiteral("Tfghmm"));
        QCOMPARE(p->codeEdit->text(), QStringLiteral("0002"));
        drive(p);
        // The window is freed here, after drive() returns, so the drive functions must leave it
        // alive.
        delete p;
    };
    // Another station changed the password meanwhile: the remembered one no longer opens it.
    QSqlQuery q(m_db->db());
    // Written past the session, which still remembers "old" while the database holds the digest of
    // "fresh".
    QVERIFY(q.exec("update czy set czy_mm='" + gbkMd5("fresh") + "' where czy_bh='0002'"));
    drive = [](OperatorPasswordWindow* p) {
        p->oldPasswordEdit->setText(QStringLiteral("old"));
        p->newPasswordEdit->setText(QStringLiteral("new"));
        p->repeatPasswordEdit->setText(QStringLiteral("new"));
        p->okButton->click();
    };
    page.changePasswordButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("您输入的旧密码不正确,请重新输入！"));
    QCOMPARE(value(m_db->db(), "select czy_mm from czy where czy_bh='0002'"), gbkMd5("fresh"));

    drive = [](OperatorPasswordWindow* p) {
        // Blanks around the old password are ignored. Both new fields stay empty, which removes
        // the password and leaves the single space checked below.
        p->oldPasswordEdit->setText(QStringLiteral(" fresh "));
        p->okButton->click();
    };
    page.changePasswordButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("密码修改成功！"));
    QCOMPARE(value(m_db->db(), "select czy_mm from czy where czy_bh='0002'"), QStringLiteral(" "));
    // No password now: an empty old one is the right one.
    drive = [](OperatorPasswordWindow* p) {
        // The old field is left untouched and empty, which matches the stored single space.
        p->newPasswordEdit->setText(QStringLiteral("密码"));
        p->repeatPasswordEdit->setText(QStringLiteral("密码"));
        p->okButton->click();
    };
    page.changePasswordButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("密码修改成功！"));
    QCOMPARE(value(m_db->db(), "select czy_mm from czy where czy_bh='0002'"), gbkMd5("密码"));
    // The session must take over the new password in plain text, not its digest.
    QCOMPARE(session.account.password, QStringLiteral("密码"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without that its meta-object would be missing.
LUME_TEST_MAIN(TestOperators)
#include "test_operators.moc"
