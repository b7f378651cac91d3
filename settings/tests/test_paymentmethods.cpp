// The payment-methods list page and its dialog, driven through their named
// controls against a fresh database.
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <barrier>

#include "foundation/db/datacontrol.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/catalogue/paymentmethods.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;

namespace {

QString scalar(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, values) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).toString();
}

// Meant for count(*) queries, which return one row even when nothing matches.
int count(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    return scalar(db, sql, values).toInt();
}

} // namespace

// The page hands each dialog to a hook instead of showing it. The hook records the dialog and lets
// m_drive fill it in and close it before the button's click() returns, so a test can look at the
// dialog, the list and the database right after the click. Questions and notices go to m_messages,
// which records them and gives the answers queued beforehand.
class TestPaymentMethods : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addStoresTrimmedAndSelectsTheNewRow();
    void duplicatesAreRefusedAndNothingIsStored_data();
    void duplicatesAreRefusedAndNothingIsStored();
    void editRenamesButNotToAnotherRowsName();
    void builtInMethodsAreNeitherEditedNorDeleted_data();
    void builtInMethodsAreNeitherEditedNorDeleted();
    void deleteAsksAndLogsOnce();
    void failedDeleteWritesNothing();
    void pageKeysActFromTheGrid();
    void emptyListDoesNothing();
    void editOfARowGoneMeanwhileIsRefused();
    void twoStationsAddingOneCodeStoreIt();
    void aMethodPaymentLinesNameIsKept_data();
    void aMethodPaymentLinesNameIsKept();
    void deleteWaitsForALineWrittenUnderTheHold();
    void changesNeedThePaymentMethodsRight();

private:
    // Opens the page's next dialog, fills it and saves it; the dialog stays
    // for inspection.
    ListEditDialog* runDialog(const std::function<void()>& command, const QString& key, const QString& name);
    // Fails the test when no row of the list has the key.
    void selectKey(const QString& key);

    // Owned by the test: made in init() and deleted in cleanup().
    ListPage* m_page = nullptr;
    // Every dialog the page opened, in order, kept alive so its result and fields can be read
    // after it closed. cleanup() deletes them.
    QList<QDialog*> m_dialogs;
    // What is done to the next dialog. While it is empty, a dialog is recorded but left untouched.
    std::function<void(ListEditDialog*)> m_drive;
};

void TestPaymentMethods::init()
{
    if (!openSession()) return;
    m_page = new ListPage(*m_session, paymentMethodsTable(), QStringLiteral("Tfzjfkfs"));
    // Called by the page with the dialog it would show. The dialog is recorded before it is
    // driven, so m_dialogs.last() is the right one even if the drive closes it.
    m_page->opener = [this](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        m_dialogs << d;
        if (m_drive) m_drive(qobject_cast<ListEditDialog*>(d));
    };
}

void TestPaymentMethods::cleanup()
{
    // Teardown runs against the order of creation: the dialogs, then the page that opened them,
    // then the session the page was built on.
    qDeleteAll(m_dialogs);
    m_dialogs.clear();
    delete m_page;
    closeSession();
    // Drops a drive that a test set and did not clear, so it cannot act on a dialog of the next
    // test.
    m_drive = nullptr;
}

ListEditDialog* TestPaymentMethods::runDialog(const std::function<void()>& command, const QString& key,
                                              const QString& name)
{
    // Captures the arguments by reference. This holds because the dialog is driven within
    // command() and m_drive is cleared before this function returns.
    m_drive = [&](ListEditDialog* d) {
        // When a row is edited the code field is disabled; the key is then ignored, and callers
        // pass {}.
        if (d->codeEdit->isEnabled()) d->codeEdit->setText(key);
        d->nameEdit->setText(name);
        d->okButton->click();
    };
    // A command may be refused before a dialog opens. Comparing the sizes tells that case apart:
    // with one dialog before and one after, the result is null and not the older dialog.
    const qsizetype before = m_dialogs.size();
    command();
    m_drive = nullptr;
    return m_dialogs.size() > before ? qobject_cast<ListEditDialog*>(m_dialogs.last()) : nullptr;
}

void TestPaymentMethods::selectKey(const QString& key)
{
    // Goes through the model's rows by the trimmed code. When none matches, the selection stays as
    // it was and the comparison below reports it.
    for (int i = 0; i < m_page->model()->rowCount(); ++i)
        if (m_page->model()->rows().text(i, QStringLiteral("fkfs_bh")).trimmed() == key) m_page->grid->selectRow(i);
    // A failed QCOMPARE returns from this helper alone: the test is marked as failed, but the
    // caller carries on.
    QCOMPARE(m_page->currentKey(), key);
}

void TestPaymentMethods::addStoresTrimmedAndSelectsTheNewRow()
{
    // Both values carry blanks on both sides, which the save has to strip.
    ListEditDialog* d = runDialog([this] { m_page->addButton->click(); }, QStringLiteral("  wx "),
                                  QStringLiteral(" 微信支付  "));
    QVERIFY(d);
    QCOMPARE(d->objectName(), QStringLiteral("Tfzjfkfs"));
    QCOMPARE(d->windowTitle(), QStringLiteral("增加付款方式"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(scalar(m_db->db(), "select fkfs_mc || '|' || fkfs_sx from fkfs where fkfs_bh='wx'"),
             QStringLiteral("微信支付|8"));
    QCOMPARE(m_page->currentKey(), QStringLiteral("wx"));
    // The list is read again in its order: the new row after the built-in ones.
    QCOMPARE(m_page->model()->rowCount(), 7);
    // Six rows come with the fresh database, so the seventh, at index 6, is the new one.
    QCOMPARE(m_page->model()->rows().text(6, QStringLiteral("fkfs_mc")), QStringLiteral("微信支付"));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestPaymentMethods::duplicatesAreRefusedAndNothingIsStored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The code is taken and the name is free; the next row turns this round. Together they show
    // that either clash is enough.
    QTest::newRow("taken code") << "XJ" << "新方式" << "此付款方式编号或名称已存在！";
    QTest::newRow("taken name") << "new" << "现金" << "此付款方式编号或名称已存在！";
    // Blanks alone count as empty, since the values are trimmed before they are checked. The other
    // field is valid in both of these rows, so the message can come from one cause only.
    QTest::newRow("empty code") << "  " << "新方式" << "编号不能为空！";
    QTest::newRow("empty name") << "new" << " " << "付款方式不能为空！";
}

void TestPaymentMethods::duplicatesAreRefusedAndNothingIsStored()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, message);
    ListEditDialog* d = runDialog([this] { m_page->addButton->click(); }, key, name);
    QVERIFY(d);
    QCOMPARE(m_messages->last(), message);
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示信息"));
    // result() is 0 for a dialog that was not accepted, so a refused save must not close it as a
    // success.
    QVERIFY(!d->result());
    // The six rows the table starts with, and no seventh.
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs"), 6);
}

void TestPaymentMethods::editRenamesButNotToAnotherRowsName()
{
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("wx"), QStringLiteral("微信"));
    selectKey(QStringLiteral("wx"));
    // "银行卡" is the name of another row. The code is passed empty because the dialog does not let
    // it be edited.
    ListEditDialog* d = runDialog([this] { m_page->editButton->click(); }, {}, QStringLiteral("银行卡"));
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("修改付款方式"));
    QVERIFY(!d->codeEdit->isEnabled());
    QCOMPARE(d->codeEdit->text(), QStringLiteral("wx"));
    // Speaks of the name alone, unlike the message for a new row, because the code cannot change
    // here.
    QCOMPARE(m_messages->last(), QStringLiteral("此付款方式名称已存在！"));
    QCOMPARE(scalar(m_db->db(), "select fkfs_mc from fkfs where fkfs_bh='wx'"), QStringLiteral("微信"));

    // Its own name is no duplicate; a new one is stored.
    d = runDialog([this] { m_page->editButton->click(); }, {}, QStringLiteral("微信"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    d = runDialog([this] { m_page->editButton->click(); }, {}, QStringLiteral(" 微信支付 "));
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(scalar(m_db->db(), "select fkfs_mc from fkfs where fkfs_bh='wx'"), QStringLiteral("微信支付"));
    // The list is read again after the save, and the edited row must still be the current one.
    QCOMPARE(m_page->currentKey(), QStringLiteral("wx"));
}

void TestPaymentMethods::builtInMethodsAreNeitherEditedNorDeleted_data()
{
    QTest::addColumn<QString>("key");
    // The rows come from the program's own list, so a method added to it is tested without a
    // change here.
    for (const QString& k : builtInPaymentMethods()) QTest::newRow(qPrintable(k)) << k;
}

void TestPaymentMethods::builtInMethodsAreNeitherEditedNorDeleted()
{
    QFETCH(QString, key);
    selectKey(key);
    m_page->editButton->click();
    // The edit is refused before a dialog is made, not when it is saved.
    QVERIFY(m_dialogs.isEmpty());
    QCOMPARE(m_messages->last(), QStringLiteral("系统付款方式，不能修改！"));
    m_page->deleteButton->click();
    // Refused before the question.
    QCOMPARE(m_messages->texts(), QStringList({"系统付款方式，不能修改！", "系统付款方式，不能删除！"}));
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh=:a1", {key}), 1);
    // The logic refuses them too, whatever a window let through.
    QCOMPARE(saveRow(m_db->db(), paymentMethodsTable(), SaveMode::Edit, key, QStringLiteral("别的"), &m_session->account)
                 .kind,
             SaveResult::BuiltIn);
    // Called without the page in between; BuiltIn must come back even though the account holds the
    // right to the page.
    QCOMPARE(deleteRow(m_db->db(), paymentMethodsTable(), key, QString(), "888", "1001", &m_session->account).kind,
             DeleteResult::BuiltIn);
    // One query covers both calls: it counts 1 only if the row is still there and was not renamed
    // to "别的".
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh=:a1 and fkfs_mc<>'别的'", {key}), 1);
}

void TestPaymentMethods::deleteAsksAndLogsOnce()
{
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("wx"), QStringLiteral("微信"));
    selectKey(QStringLiteral("wx"));
    // Clears what the add may have left, so the texts compared below start with the question.
    m_messages->clear();
    // The question is asked inside click(), so its answer has to be queued before it.
    m_messages->queueAnswers({MsgNo});
    m_page->deleteButton->click();
    QCOMPARE(m_messages->texts(), QStringList({"删除后将不能恢复，确定删除吗？"}));
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("询问信息"));
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='wx'"), 1);
    // The log line belongs to the delete: answering No must leave the table and the log both
    // untouched.
    QCOMPARE(count(m_db->db(), "select count(*) from log"), 0);

    m_messages->queueAnswers({MsgYes});
    m_page->deleteButton->click();
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='wx'"), 0);
    // The whole log line is compared as one string. It names the method by its name, "微信", and not
    // by its code "wx".
    QCOMPARE(scalar(m_db->db(), "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr||'|'||log_xtbj "
                                "from log"),
             QStringLiteral("888|删除|1001|系统设置|删除名称为微信的付款方式.|N"));
    QCOMPARE(count(m_db->db(), "select count(*) from log"), 1);
    QCOMPARE(m_page->model()->rowCount(), 6);
    // The row that was current is gone, so the selection falls back to the first one.
    QCOMPARE(m_page->grid->currentIndex().row(), 0);
}

void TestPaymentMethods::failedDeleteWritesNothing()
{
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("wx"), QStringLiteral("微信"));
    selectKey(QStringLiteral("wx"));
    // The server refuses the delete itself.
    QSqlQuery q(m_db->db());
    // A trigger that raises an error makes the delete statement itself fail on the server, after
    // the page's own checks have passed.
    QVERIFY(q.exec("create function refuse() returns trigger language plpgsql as "
                   "$$ begin raise exception 'refused'; end $$"));
    QVERIFY(q.exec("create trigger refuse_delete before delete on fkfs for each row execute function refuse()"));
    m_messages->clear();
    m_page->deleteButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("操作失败！"));
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='wx'"), 1);
    // A log line without its delete would be false, so the two must stand or fall together.
    QCOMPARE(count(m_db->db(), "select count(*) from log"), 0);
    // The row still exists, and the failure must not move the selection away from it.
    QCOMPARE(m_page->currentKey(), QStringLiteral("wx"));
}

void TestPaymentMethods::pageKeysActFromTheGrid()
{
    m_page->grid->setFocus();
    // F5 on the grid adds, F4 edits and Delete deletes. The keys are sent to the grid because that
    // is where the focus is while a user works in the list.
    ListEditDialog* d = runDialog([this] { QTest::keyClick(m_page->grid, Qt::Key_F5); }, QStringLiteral("wx"),
                                  QStringLiteral("微信"));
    QVERIFY(d);
    // The mode shows which command the key reached; a dialog opening would not be proof enough.
    QCOMPARE(d->mode(), SaveMode::Add);
    selectKey(QStringLiteral("wx"));
    d = runDialog([this] { QTest::keyClick(m_page->grid, Qt::Key_F4); }, {}, QStringLiteral("微信"));
    QVERIFY(d);
    QCOMPARE(d->mode(), SaveMode::Edit);
    m_messages->queueAnswers({MsgYes});
    QTest::keyClick(m_page->grid, Qt::Key_Delete);
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='wx'"), 0);

    // F9 saves and Esc closes from any field of the dialog.
    m_drive = [](ListEditDialog* d) {
        // m_drive is set directly here because runDialog() saves with the OK button, and this part
        // is about the keys.
        d->codeEdit->setText(QStringLiteral("zfb"));
        d->nameEdit->setText(QStringLiteral("支付宝"));
        QTest::keyClick(d->nameEdit, Qt::Key_F9);
    };
    m_page->addButton->click();
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='zfb'"), 1);
    // Valid values are filled in before Esc, so nothing but the cancelling can keep the row from
    // being stored.
    m_drive = [](ListEditDialog* d) {
        d->codeEdit->setText(QStringLiteral("yl"));
        d->nameEdit->setText(QStringLiteral("银联"));
        QTest::keyClick(d->codeEdit, Qt::Key_Escape);
    };
    m_page->addButton->click();
    QCOMPARE(m_dialogs.last()->result(), int(QDialog::Rejected));
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='yl'"), 0);
}

void TestPaymentMethods::emptyListDoesNothing()
{
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("delete from fkfs"));
    // The rows were deleted behind the page's back, so it has to read the list again to become
    // empty.
    m_page->reload();
    m_page->editButton->click();
    m_page->deleteButton->click();
    // With no current row both buttons return quietly: no dialog, no question and no message.
    QVERIFY(m_dialogs.isEmpty());
    QVERIFY(m_messages->shown().isEmpty());
}

void TestPaymentMethods::editOfARowGoneMeanwhileIsRefused()
{
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("wx"), QStringLiteral("微信"));
    selectKey(QStringLiteral("wx"));
    // The delete has to fall between the opening of the dialog and its save, which the drive makes
    // possible: it runs with the dialog already filled from the row.
    m_drive = [this](ListEditDialog* d) {
        // Another station deletes the row while the dialog is open.
        QSqlQuery other(m_db->db());
        QVERIFY(other.exec("delete from fkfs where fkfs_bh='wx'"));
        d->nameEdit->setText(QStringLiteral("微信二"));
        d->okButton->click();
    };
    m_page->editButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("操作失败"));
    // There is no row left to edit, so the dialog ends as rejected and not as saved.
    QCOMPARE(m_dialogs.last()->result(), int(QDialog::Rejected));
    // A save that matches no row must not turn into an insert under the new name.
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_mc='微信二'"), 0);
}

void TestPaymentMethods::twoStationsAddingOneCodeStoreIt()
{
    // How the two stations interleave varies from run to run, so the race is tried five times,
    // with a fresh code each round.
    for (int round = 0; round < 5; ++round) {
        const QString code = QStringLiteral("r%1").arg(round);
        // Holds both stations until the other has arrived, so the two saves start as close
        // together as possible.
        std::barrier both(2);
        SaveResult results[2];
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
            both.arrive_and_wait();
            // The names differ, "方式00" and "方式01" in the first round, so the code alone can clash.
            // Each thread writes its own element of results, which needs no lock.
            results[i] = saveRow(db, paymentMethodsTable(), SaveMode::Add, code, QStringLiteral("方式%1%2").arg(round).arg(i),
                                 &m_session->account);
        }));
        // One stores it; the other is told, and the server refused nothing.
        QCOMPARE(int(results[0].kind == SaveResult::Saved) + int(results[1].kind == SaveResult::Saved), 1);
        // The loser must get Duplicate, the ordinary answer for a taken code, and not a failure
        // raised by the database.
        QVERIFY(results[0].kind == SaveResult::Duplicate || results[1].kind == SaveResult::Duplicate);
        QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh=:a1", {code}), 1);
    }
}

void TestPaymentMethods::aMethodPaymentLinesNameIsKept_data()
{
    QTest::addColumn<QString>("table");
    // The four tables share their column names, so a single insert statement with the table filled
    // in serves them all.
    QTest::newRow("room bills") << "zdfkmxkf";
    QTest::newRow("restaurant bills") << "zdfkmx";
    QTest::newRow("recreation bills") << "zdfkmxxy";
    QTest::newRow("a payment dialog's row") << "zdfkmxkftemp";
}

void TestPaymentMethods::aMethodPaymentLinesNameIsKept()
{
    QFETCH(QString, table);
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("wx"), QStringLiteral("微信"));
    QSqlQuery q(m_db->db());
    // The payment line holds the method's name "微信" and not its code "wx", so the check for use
    // has to go by the name.
    QVERIFY(q.exec(QStringLiteral("insert into %1 (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje) "
                                  "values ('P1','ZD1','微信',10)").arg(table)));
    selectKey(QStringLiteral("wx"));
    m_messages->clear();
    // Yes is queued so that the row cannot survive merely because the question was answered with
    // No.
    m_messages->queueAnswers({MsgYes});
    m_page->deleteButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("此付款方式已有付款记录，不能删除！"));
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='wx'"), 1);
    QCOMPARE(count(m_db->db(), "select count(*) from log"), 0);
}

// A station writes a payment line, which holds its method, while another
// deletes the method: the delete waits for the line and then keeps the method.
void TestPaymentMethods::deleteWaitsForALineWrittenUnderTheHold()
{
    // Stored through the logic directly; this test is about two connections and needs no page.
    QVERIFY(saveRow(m_db->db(), paymentMethodsTable(), SaveMode::Add, "wx", QStringLiteral("微信"), &m_session->account).kind
            == SaveResult::Saved);
    std::barrier both(2);
    // Starts with a marker because an empty string is the good answer of the hold: a station that
    // never got that far cannot be taken for success.
    QString gone = QStringLiteral("<not run>");
    bool written = false;
    DeleteResult deleted;
    QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
        if (i == 0) {
            QSqlQuery w(db);
            // Opened before the insert, so that the line and the hold on its method last until the
            // commit below.
            db.transaction();
            written = w.exec(QStringLiteral("insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje) "
                                            "values ('P1','ZD1','微信',10)"));
            // Takes the hold on the methods named by the lines with key P1, in the writer's own
            // transaction. It returns an empty string when the method is there.
            gone = hotel::catalogue::paymentLinesHold(w, QStringLiteral("zdfkmxkf"), QStringLiteral("zdfkmx_bh"),
                                                      {QStringLiteral("P1")});
            // Lets the deleting station start, now that the line is written and the hold is taken
            // but not yet committed.
            both.arrive_and_wait();
            // Keeps the transaction open until the other connection is really waiting. Committing
            // at once could let the delete begin after the commit, and the test would pass without
            // any waiting.
            test::holdUntilAnotherWaits(db);
            // The commit is tried only if the insert worked, so written is true only when both
            // did.
            written = written && db.commit();
        } else {
            both.arrive_and_wait();
            // The outcome goes into a variable and is checked after both stations are done,
            // outside their threads.
            deleted = deleteRow(db, paymentMethodsTable(), "wx", QStringLiteral("微信"), "888", "1001", &m_session->account);
        }
    }));
    QCOMPARE(gone, QString());
    QVERIFY(written);
    // InUse shows that the delete looked for payment lines after its wait, when the committed line
    // was visible.
    QCOMPARE(deleted.kind, DeleteResult::InUse);
    QCOMPARE(count(m_db->db(), "select count(*) from fkfs where fkfs_bh='wx'"), 1);
    // once gone, a hold names the method deleted
    QVERIFY(QSqlQuery(m_db->db()).exec("delete from zdfkmxkf"));
    // With the line gone nothing uses the method, and the same call now succeeds.
    QCOMPARE(deleteRow(m_db->db(), paymentMethodsTable(), "wx", QStringLiteral("微信"), "888", "1001", &m_session->account)
                 .kind,
             DeleteResult::Deleted);
    // A copy that is not const, since transaction() and rollback() change the connection object;
    // it still refers to the same connection.
    QSqlDatabase db = m_db->db();
    QSqlQuery q(db);
    QVERIFY(db.transaction());
    // The insert itself succeeds although the method was just deleted, so it is the hold that has
    // to notice.
    QVERIFY(q.exec(QStringLiteral("insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje) "
                                  "values ('P2','ZD1','微信',10)")));
    // A text that is not empty names the missing method; the writer then has to give up the
    // transaction, as the rollback below does.
    QCOMPARE(hotel::catalogue::paymentLinesHold(q, QStringLiteral("zdfkmxkf"), QStringLiteral("zdfkmx_bh"),
                                                {QStringLiteral("P2")}),
             hotel::catalogue::deletedMethodMessage(QStringLiteral("微信")));
    QVERIFY(db.rollback());
}

// Without the payment methods page the logic refuses every change, whatever
// a window let through, and writes nothing.
void TestPaymentMethods::changesNeedThePaymentMethodsRight()
{
    const QSqlDatabase db = m_db->db();
    QVERIFY(saveRow(db, paymentMethodsTable(), SaveMode::Add, "wx", QStringLiteral("微信"), &m_session->account).kind
            == SaveResult::Saved);
    // Puts the codes, the names and the number of log lines into one string, which ends in "/0"
    // while the log is empty. An added, renamed or deleted method or a new log line would change
    // it.
    const char* rows = "select string_agg(fkfs_bh||fkfs_mc, ',' order by fkfs_bh)||'/'||(select count(*) from log) from fkfs";
    const QString before = lume::settings::testing::value(db, rows);
    // The right goes by "Tffkfs", while the page in init() is built with "Tfzjfkfs", the name its
    // dialog carries.
    lume::settings::testing::withdrawPage(m_session->account, QStringLiteral("Tffkfs"));
    // Points at the session's own account, from which the right has just been taken, so the three
    // calls below are judged without it.
    const OperatorAccount* account = &m_session->account;
    // The values would be accepted with the right: the new code and name are free, and "wx" exists
    // and is not built in. The missing page is thus the one ground for refusal.
    const SaveResult added = saveRow(db, paymentMethodsTable(), SaveMode::Add, "zp", QStringLiteral("支票"), account);
    const SaveResult edited = saveRow(db, paymentMethodsTable(), SaveMode::Edit, "wx", QStringLiteral("微信二"), account);
    const DeleteResult deleted = deleteRow(db, paymentMethodsTable(), "wx", QStringLiteral("微信"), "888", "1001", account);
    for (const SaveResult& r : {added, edited}) {
        QCOMPARE(r.kind, SaveResult::NoRight);
        QCOMPARE(r.message, kNoPageRight);
    }
    QCOMPARE(deleted.kind, DeleteResult::NoRight);
    QCOMPARE(deleted.message, kNoPageRight);
    // Compared after all three calls, so none of them may have written anything.
    QCOMPARE(lume::settings::testing::value(db, rows), before);
}

LUME_TEST_MAIN(TestPaymentMethods)
#include "test_paymentmethods.moc"
