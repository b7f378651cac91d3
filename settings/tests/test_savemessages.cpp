// What the settings program tells of a save it cannot make: a typed text its
// column cannot hold, named by its field, with nothing written; and, with
// the database server down, the lost connection in plain words instead of
// "保存失败！".
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "foundation/db/datacontrol.h"
#include "settings/company/companyinfo.h"
#include "settings/company/ui/homepage.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/listtable.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/operators/operators.h"
#include "settings/operators/rightsgroups.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/privateserver.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using namespace lume::settings::testing;

namespace {

// One save: the message it ended with.
using Save = std::function<QString(const QSqlDatabase&)>;

// Carries the same 888 and 1001 that companySave puts into its session's account and site code.
// The operator and rights-group saves and deletes take it directly, because they run without a
// session.
const Editor kEditor{QStringLiteral("888"), QStringLiteral("1001")};

// Sets a code, a name, the group 1001 and a state, and leaves the other fields at their defaults.
// A row can then spoil one field by itself, as the credit limit row does after calling this.
OperatorFields operatorFields(const QString& code, const QString& name)
{
    OperatorFields f;
    f.code = code;
    f.name = name;
    f.groupCode = QStringLiteral("1001");
    f.state = QStringLiteral("可用");
    return f;
}

QString operatorSave(const QSqlDatabase& db, const QString& code, const QString& name)
{
    // Drops the rest of the result and keeps the message, so that operators, company data, payment
    // methods and groups all fit the one Save signature and can share the two test bodies.
    return saveOperator(db, kEditor, true, operatorFields(code, name)).message;
}

// An operator holding every page of the settings program.
const OperatorAccount& settingsOperator()
{
    // Built on the first call by the lambda and kept until the program ends. The pointers that
    // methodSave and the delete row take with &settingsOperator() therefore stay valid.
    static const OperatorAccount account = [] {
        OperatorAccount a;
        a.code = QStringLiteral("888");
        grantAllPages(a);
        return a;
    }();
    return account;
}

QString companySave(const QSqlDatabase& db, const CompanyInfo& info)
{
    // The session is made anew for each call on the connection handed in, so the same helper works
    // on a test database and on a connection whose server has been stopped.
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    SettingsSession session(db, values);
    session.account = settingsOperator();
    return saveCompanyInfo(session, info).message;
}

QString methodSave(const QSqlDatabase& db, const QString& code, const QString& name)
{
    return saveRow(db, paymentMethodsTable(), SaveMode::Add, code, name, &settingsOperator()).message;
}

QString groupSave(const QSqlDatabase& db, const QString& name)
{
    // The name is the one value a caller can vary; the third and last arguments go in empty.
    return saveGroup(db, kEditor, {}, name, {}).message;
}

// One character long, not empty: QString keeps its own length, so U+0000 stays in the phone text
// when it is appended.
const QString kNul = QString(QChar(0));

} // namespace

// Lets a std::function travel as a test data column through addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and before the first
// use of the type as a column.
Q_DECLARE_METATYPE(Save)

class TestSaveMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once after the last test row. The pointer is still null when no lost-server row ran,
    // and reset() then does nothing.
    void cleanupTestCase() { m_server.reset(); }

    void textsHeldToTheirColumns_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("untouched");   // a count that stays 0
        // One character past the limit: 101 against 100. The braces fill CompanyInfo in its
        // declared order, with the name first, the phone second and the address fifth.
        QTest::newRow("company name") << Save([](const QSqlDatabase& db) {
            return companySave(db, {QString(101, u'名'), {}, {}, {}, {}});
        }) << "公司名称不能超过100个字符！" << "select count(*) from gsxx";
        QTest::newRow("company phone with NUL") << Save([](const QSqlDatabase& db) {
            return companySave(db, {QStringLiteral("酒店"), QStringLiteral("0571") + kNul, {}, {}, {}});
        }) << "公司电话含有不能保存的字符！" << "select count(*) from gsxx";
        QTest::newRow("company address") << Save([](const QSqlDatabase& db) {
            return companySave(db, {QStringLiteral("酒店"), {}, {}, {}, QString(256, u'路')});
        }) << "公司地址不能超过255个字符！" << "select count(*) from gsxx";
        // The count looks the row up by the field that is valid, here the name. A row stored with
        // a shortened code would still be found, which a search for the long code would miss.
        QTest::newRow("payment method code") << Save([](const QSqlDatabase& db) {
            return methodSave(db, QString(21, u'x'), QStringLiteral("支票"));
        }) << "编号不能超过20个字符！" << "select count(*) from fkfs where fkfs_mc='支票'";
        // The other way round: the name is one too long at 51, so the count searches by the code
        // zp.
        QTest::newRow("payment method name") << Save([](const QSqlDatabase& db) {
            return methodSave(db, QStringLiteral("zp"), QString(51, u'票'));
        }) << "付款方式不能超过50个字符！" << "select count(*) from fkfs where fkfs_bh='zp'";
        QTest::newRow("operator code") << Save([](const QSqlDatabase& db) {
            return operatorSave(db, QString(21, u'1'), QStringLiteral("张三"));
        }) << "登录编号不能超过20个字符！" << "select count(*) from czy where czy_mc='张三'";
        QTest::newRow("operator name with a control") << Save([](const QSqlDatabase& db) {
            return operatorSave(db, QStringLiteral("0009"), QStringLiteral("张") + QChar(0x1b));
        }) << "操作员姓名含有不能保存的字符！" << "select count(*) from czy where czy_bh='0009'";
        // Seventeen digits, while the notice allows ten before the decimal point. The other
        // operator fields are valid, so the limit is what gets refused.
        QTest::newRow("operator credit limit past its column") << Save([](const QSqlDatabase& db) {
            OperatorFields f = operatorFields(QStringLiteral("0009"), QStringLiteral("张三"));
            f.creditLimit = QStringLiteral("12345678901234567");
            return saveOperator(db, kEditor, true, f).message;
        }) << "免单限额不能大于9999999999.99！" << "select count(*) from czy where czy_bh='0009'";
        // Group 1001 is left out of the count because it is already there before the save.
        QTest::newRow("rights group name") << Save([](const QSqlDatabase& db) {
            return groupSave(db, QString(51, u'组'));
        }) << "权限组名称不能超过50个字符！" << "select count(*) from czqx where czqx_bh<>'1001'";
    }
    void textsHeldToTheirColumns()
    {
        QFETCH(Save, save);
        QFETCH(QString, untouched);
        // A new database for each row, so the counts over a whole table, such as gsxx, start from
        // 0 and do not depend on earlier rows.
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        // QTEST compares with the row's "message" column itself, which is why that column is not
        // fetched above.
        QTEST(save(t.db()), "message");
        QCOMPARE(value(t.db(), untouched), QStringLiteral("0"));
    }

    // The company window names the field and puts the cursor in it.
    void companyWindowFocusesTheField()
    {
        test::TestDatabase t;
        test::FakeMessages messages;
        ConnectionValues values;
        SettingsSession session(t.db(), values);
        session.account = settingsOperator();
        CompanyInfoWindow w(session);
        w.show();
        // hasFocus() below is true only in an active window, so the window has to be on screen
        // before the save sets the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.nameEdit->setText(QStringLiteral("酒店"));
        // 101 characters against a limit of 100. The name is filled in validly first, so the
        // refusal falls on the mail address and the focus has to move there.
        w.emailEdit->setText(QString(101, u'm'));
        w.saveButton->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("电子邮箱不能超过100个字符！")});
        QVERIFY(w.emailEdit->hasFocus());
    }

    void lostServerToldPlainly_data()
    {
        // There is no message column: the rows share one expected text, kServerUnreachable. Their
        // values fit the columns, so a length or character notice cannot take its place.
        QTest::addColumn<Save>("save");
        QTest::newRow("company") << Save([](const QSqlDatabase& db) {
            return companySave(db, {QStringLiteral("酒店"), {}, {}, {}, {}});
        });
        QTest::newRow("payment method") << Save([](const QSqlDatabase& db) {
            return methodSave(db, QStringLiteral("zp"), QStringLiteral("支票"));
        });
        QTest::newRow("payment method deleted") << Save([](const QSqlDatabase& db) {
            return deleteRow(db, paymentMethodsTable(), QStringLiteral("zp"), QStringLiteral("支票"), QStringLiteral("888"),
                             QStringLiteral("1001"), &settingsOperator())
                .message;
        });
        QTest::newRow("operator") << Save([](const QSqlDatabase& db) {
            return operatorSave(db, QStringLiteral("0009"), QStringLiteral("张三"));
        });
        QTest::newRow("operator deleted") << Save([](const QSqlDatabase& db) {
            return deleteOperator(db, kEditor, QStringLiteral("0009")).message;
        });
        QTest::newRow("rights group") << Save([](const QSqlDatabase& db) { return groupSave(db, QStringLiteral("前台")); });
        QTest::newRow("rights group deleted") << Save([](const QSqlDatabase& db) {
            return deleteGroup(db, kEditor, QStringLiteral("g2"), QStringLiteral("前台")).message;
        });
    }
    void lostServerToldPlainly()
    {
        QFETCH(Save, save);
        // The first row creates the server and its database; later rows reuse both through
        // m_server and merely start the server again.
        if (!m_server) {
            m_server = std::make_unique<test::PrivateServer>();
            QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
            QVERIFY2(m_server->createDatabase(QStringLiteral("lume_tunelume_lost")), qPrintable(m_server->error()));
        }
        QVERIFY(m_server->start());
        const QString connection = QStringLiteral("tunelume_lost");
        {
            // The connection is opened while the server runs and stays open across stop(). The
            // save thus meets a connection that was good and has been lost, not one that never
            // opened.
            const QSqlDatabase db = m_server->open(connection, QStringLiteral("lume_tunelume_lost"));
            QVERIFY(db.isOpen());
            QVERIFY(m_server->stop());
            QCOMPARE(save(db), kServerUnreachable);
        }
        // Has to come after the inner block: Qt warns, and leaves queries unusable, when a
        // connection is removed while a QSqlDatabase copy of it still exists.
        QSqlDatabase::removeDatabase(connection);
    }

private:
    // Owned by the test object and shared by the lost-server rows; cleanupTestCase() releases it.
    std::unique_ptr<test::PrivateServer> m_server;
};

LUME_TEST_MAIN(TestSaveMessages)
#include "test_savemessages.moc"
