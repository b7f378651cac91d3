// The reference lists the desks offer (room-change reasons, guest sources,
// ID document types, the two kinds of return reasons), driven through their
// list pages and dialogs against a fresh database.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include "foundation/db/datacontrol.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/referencelists.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;

// Works the reference lists the way an operator does, by pressing the list page's buttons and
// filling in the dialog that opens, then checks the tables, the messages and the dialog's result.
// openPage builds the page for one list and hooks its opener; runDialog sets a driver which that
// hook calls on the new dialog, so filling in and pressing OK happen inside the button's click. A
// test must call openPage before runDialog or selectName, since both work on the current page. The
// enum is declared as a metatype so that the data tables can carry it in a column.
Q_DECLARE_METATYPE(lume::settings::ReferenceList)

namespace {

QString scalar(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, values) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).toString();
}

// Every settings right of the three departments and the basic settings.
void grantAll(OperatorAccount& a)
{
    // With these flags no test is stopped for want of a right, except the one that takes the
    // guest-room flag away again.
    for (const char* c : {"xtsz_jcsz", "xtsz_kfsz", "xtsz_cysz", "xtsz_xysz"})
        a.rightFlags.insert(QLatin1String(c), fullRights(QLatin1String(c), true));
}

} // namespace

class TestReferenceLists : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addStoresTheRowUnderANewKey_data();
    void addStoresTheRowUnderANewKey();
    void refusalsKeepTheDialogAndStoreNothing_data();
    void refusalsKeepTheDialogAndStoreNothing();
    void editKeepsTheKeyAndRefusesAnotherRowsName();
    void eachListTestsOnlyItsOwnTable();
    void theBuiltInIdTypeIsRenamedButNeverDeleted();
    void deleteAsksThenLogsOnce_data();
    void deleteAsksThenLogsOnce();
    void aNameAStayHoldsIsNotDeleted_data();
    void aNameAStayHoldsIsNotDeleted();
    void withoutTheRightNothingChanges();
    void rowsMarkedDefaultComeFirstThenByNumber();

private:
    void openPage(ReferenceList list);
    // Returns the dialog the command opened, or null if it opened none. The pointer is good only
    // until the page is replaced or deleted.
    ListEditDialog* runDialog(const std::function<void()>& command, const QString& name, const QString& order = {},
                              bool shownByDefault = false);
    // Makes the named row current, which the edit and delete buttons then act on. A name missing
    // from the list fails the check at its end.
    void selectName(const QString& name);

    // Owned here: openPage replaces it and cleanup deletes it.
    ListPage* m_page = nullptr;
    // Set by openPage; selectName needs it to know which field holds the name in the current list.
    ReferenceList m_list = ReferenceList::GuestSources;
    // Every dialog opened since the last openPage, in order. The pointers are not owned and must
    // be dropped whenever the page is deleted.
    QList<QDialog*> m_dialogs;
    // What to do with the next dialog while it is being opened. When empty, the dialog is only
    // recorded.
    std::function<void(ListEditDialog*)> m_drive;
};

void TestReferenceLists::init()
{
    openSession({.grant = grantAll});
}

void TestReferenceLists::cleanup()
{
    // the dialogs go with their page
    m_dialogs.clear();
    // The page was built on the session, so it has to go before the session closes. Deleting null
    // is harmless for a test that opened no page.
    delete m_page;
    m_page = nullptr;
    closeSession();
    // A test that failed halfway may have left its driver set, and the next one must not inherit
    // it.
    m_drive = nullptr;
}

void TestReferenceLists::openPage(ReferenceList list)
{
    // A test may open several lists in turn. The recorded dialogs belong to the old page, so they
    // are forgotten before it is deleted.
    m_dialogs.clear();
    delete m_page;
    m_list = list;
    m_page = new ListPage(*m_session, referenceTable(list), referenceDialogName(list));
    // The page hands its windows to this hook, which runs the driver at once. By the time a
    // button's click returns, the dialog has been filled in and either accepted or refused.
    m_page->opener = [this](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        m_dialogs << d;
        if (m_drive) m_drive(qobject_cast<ListEditDialog*>(d));
    };
}

ListEditDialog* TestReferenceLists::runDialog(const std::function<void()>& command, const QString& name,
                                              const QString& order, bool shownByDefault)
{
    // The lambda refers to the arguments of this call, so it must not outlive it; that is why the
    // driver is reset before returning.
    m_drive = [&](ListEditDialog* d) {
        d->nameEdit->setText(name);
        // The order field and the default box exist only for some lists. For the others the
        // pointer is null and the value given is ignored.
        if (d->orderEdit) d->orderEdit->setText(order);
        if (d->defaultBox) d->defaultBox->setChecked(shownByDefault);
        d->okButton->click();
    };
    // The count tells whether this command opened a dialog. Without it, a command that opened none
    // would return the dialog of an earlier call.
    const qsizetype before = m_dialogs.size();
    command();
    m_drive = nullptr;
    return m_dialogs.size() > before ? qobject_cast<ListEditDialog*>(m_dialogs.last()) : nullptr;
}

void TestReferenceLists::selectName(const QString& name)
{
    const ListTable& t = referenceTable(m_list);
    // Names are compared without surrounding blanks, and the whole list is walked, so the last
    // match would win if there were several.
    for (int i = 0; i < m_page->model()->rowCount(); ++i)
        if (m_page->model()->rows().text(i, t.nameField).trimmed() == name) m_page->grid->selectRow(i);
    // Catches a name that is not in the list, where the loop selects nothing and an earlier row
    // would stay current.
    QCOMPARE(m_page->currentName(), name);
}

void TestReferenceLists::addStoresTheRowUnderANewKey_data()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("shownByDefault");
    // A query that joins the checked columns with bars, so one text comparison covers the whole
    // row.
    QTest::addColumn<QString>("stored");   // the row's columns after the name
    QTest::addColumn<QString>("dialog");
    QTest::newRow("room-change reason") << ReferenceList::RoomChangeReasons << "" << false
                                        << "select hf_mc from hf" << "Tfhfly";
    QTest::newRow("guest source, empty order") << ReferenceList::GuestSources << "" << true
                                               << "select krly_mc||'|'||krly_xs||'|'||krly_mr from krly" << "Tfkrly";
    // The seeded ID type 1001 is left out, so the only row the query can find is the new one.
    QTest::newRow("ID type") << ReferenceList::IdTypes << "5" << false
                             << "select cardType_mc||'|'||cardType_bz||'|'||cardType_mr from cardType where cardType_bh<>'1001'"
                             << "Tfzjlx";
    QTest::newRow("dish-return reason") << ReferenceList::DishReturnReasons << "" << false
                                        << "select hf_mc from cytdyy" << "Tfzjcytd";
    QTest::newRow("recreation return reason") << ReferenceList::RecreationReturnReasons << "" << false
                                              << "select hf_mc from xytdyy" << "Tfzjxytd";
}

void TestReferenceLists::addStoresTheRowUnderANewKey()
{
    QFETCH(ReferenceList, list);
    QFETCH(QString, order);
    QFETCH(bool, shownByDefault);
    QFETCH(QString, stored);
    QFETCH(QString, dialog);
    openPage(list);
    // The name is typed with blanks on both sides; the stored value and the page's current name
    // must both come without them.
    ListEditDialog* d = runDialog([this] { m_page->addButton->click(); }, QStringLiteral("  网络 "), order, shownByDefault);
    QVERIFY(d);
    QCOMPARE(d->objectName(), dialog);
    // The operator is not asked for a key when adding, since one is generated.
    QVERIFY(d->codeEdit->isHidden());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // A successful add is silent: the dialog just closes.
    QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->texts().join(u'/')));
    // A guest source left without an order is stored with 0, and its ticked box as Y. The ID type
    // keeps its 5 and has N for the box left clear. The reason lists are checked by name alone.
    const QString expected = list == ReferenceList::GuestSources ? QStringLiteral("网络|0|Y")
                             : list == ReferenceList::IdTypes    ? QStringLiteral("网络|5|N")
                                                                 : QStringLiteral("网络");
    QCOMPARE(scalar(m_db->db(), stored), expected);
    // a generated key, and the new row is the current one
    const ListTable& t = referenceTable(list);
    QVERIFY(!scalar(m_db->db(), QStringLiteral("select %1 from %2 where %3='网络'").arg(t.keyField, t.table, t.nameField))
                 .trimmed()
                 .isEmpty());
    QCOMPARE(m_page->currentName(), QStringLiteral("网络"));
}

void TestReferenceLists::refusalsKeepTheDialogAndStoreNothing_data()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("message");
    // A name made only of a blank counts as empty.
    QTest::newRow("empty reason") << ReferenceList::RoomChangeReasons << " " << "" << "换房理由不能为空！";
    QTest::newRow("taken reason") << ReferenceList::RoomChangeReasons << "噪音" << "" << "换房理由已存在！";
    QTest::newRow("empty source") << ReferenceList::GuestSources << "" << "" << "客人来源不能为空！";
    QTest::newRow("taken source") << ReferenceList::GuestSources << "噪音" << "" << "此客人来源已存在！";
    // This name needs no earlier add, because the fresh database already holds it as the built-in
    // type.
    QTest::newRow("taken ID type") << ReferenceList::IdTypes << "身份证" << "" << "此证件类型已存在！";
    // 21 characters, one more than the limit the message states.
    QTest::newRow("ID type too long for a guest's record")
        << ReferenceList::IdTypes << QString(21, QChar(u'证')) << "" << "证件类型不能超过20个字符！";
    QTest::newRow("empty dish reason") << ReferenceList::DishReturnReasons << "" << "" << "退菜原因不能为空！";
    QTest::newRow("taken recreation reason") << ReferenceList::RecreationReturnReasons << "噪音" << ""
                                             << "退单原因已存在！";
}

void TestReferenceLists::refusalsKeepTheDialogAndStoreNothing()
{
    QFETCH(ReferenceList, list);
    QFETCH(QString, name);
    QFETCH(QString, order);
    QFETCH(QString, message);
    openPage(list);
    // Gives the rows that test a taken name something to collide with. It is added for the other
    // rows too, which does no harm, as the count is taken afterwards.
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("噪音"));
    const ListTable& t = referenceTable(list);
    const QString rows = scalar(m_db->db(), QStringLiteral("select count(*) from ") + t.table);
    // Whatever the first add showed is dropped, so the last message can only come from the second
    // attempt.
    m_messages->clear();
    ListEditDialog* d = runDialog([this] { m_page->addButton->click(); }, name, order);
    QVERIFY(d);
    // A result of 0 means the dialog was not accepted, so the operator can correct the entry and
    // press OK again.
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), message);
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("系统提示"));
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from ") + t.table), rows);
}

void TestReferenceLists::editKeepsTheKeyAndRefusesAnotherRowsName()
{
    openPage(ReferenceList::GuestSources);
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("散客"), QStringLiteral("1"));
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("协议"), QStringLiteral("2"), true);
    // The key is read before the row is renamed. Looking the row up by it afterwards proves that
    // the edit changed this row and did not replace it with another.
    const QString key = scalar(m_db->db(), "select krly_bh from krly where krly_mc='协议'");
    selectName(QStringLiteral("协议"));
    // Tries to give this row the name that the other one already has.
    ListEditDialog* d = runDialog([this] { m_page->editButton->click(); }, QStringLiteral("散客"), QStringLiteral("2"), true);
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), QStringLiteral("此客人来源已存在！"));
    // the dialog showed the row's order and mark before they were typed over
    m_drive = [](ListEditDialog* d) {
        QCOMPARE(d->orderEdit->text(), QStringLiteral("2"));
        QVERIFY(d->defaultBox->isChecked());
        d->nameEdit->setText(QStringLiteral("协议单位"));
        d->defaultBox->setChecked(false);
        d->okButton->click();
    };
    // The refused edit left the same row selected, so the button opens it again without a new
    // selectName.
    m_page->editButton->click();
    m_drive = nullptr;
    // The 2 was never retyped here, so it must survive the edit; the N comes from clearing the
    // box.
    QCOMPARE(scalar(m_db->db(), "select krly_mc||'|'||krly_xs||'|'||krly_mr from krly where krly_bh=:a1", {key}),
             QStringLiteral("协议单位|2|N"));
    // its own name is no duplicate
    selectName(QStringLiteral("协议单位"));
    // Only the order changes, from 2 to 3. The test for a taken name must leave out the row being
    // edited, or no row could be saved under an unchanged name.
    d = runDialog([this] { m_page->editButton->click(); }, QStringLiteral("协议单位"), QStringLiteral("3"));
    QCOMPARE(d->result(), int(QDialog::Accepted));
}

void TestReferenceLists::eachListTestsOnlyItsOwnTable()
{
    for (ReferenceList l : {ReferenceList::RoomChangeReasons, ReferenceList::DishReturnReasons,
                            ReferenceList::RecreationReturnReasons}) {
        openPage(l);
        // The same text goes into all three lists. A check that looked across their tables would
        // refuse the second add.
        ListEditDialog* d = runDialog([this] { m_page->addButton->click(); }, QStringLiteral("客人不满意"));
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
    // One row in each table, 1+1+1; the lists start out empty.
    QCOMPARE(scalar(m_db->db(), "select (select count(*) from hf)+(select count(*) from cytdyy)+"
                                "(select count(*) from xytdyy)"),
             QStringLiteral("3"));
}

void TestReferenceLists::theBuiltInIdTypeIsRenamedButNeverDeleted()
{
    openPage(ReferenceList::IdTypes);
    selectName(QStringLiteral("身份证"));
    // The built-in type may take a new name; its key 1001 is what marks it, as the refusal below
    // still applies after the renaming.
    ListEditDialog* d = runDialog([this] { m_page->editButton->click(); }, QStringLiteral("居民身份证"), QStringLiteral("0"), true);
    QVERIFY(d);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(scalar(m_db->db(), "select cardType_mc from cardType where cardType_bh='1001'"), QStringLiteral("居民身份证"));
    m_messages->clear();
    m_page->deleteButton->click();
    // refused before the question is asked
    QCOMPARE(m_messages->texts(), QStringList({"系统默认证件，不能删除！"}));
    QCOMPARE(m_messages->shown().last().caption, QStringLiteral("提示信息"));
    // The built-in row is the only one a fresh table holds, and it is still there.
    QCOMPARE(scalar(m_db->db(), "select count(*) from cardType"), QStringLiteral("1"));
}

void TestReferenceLists::deleteAsksThenLogsOnce_data()
{
    // An empty log text stands for the answer no: the row must stay and nothing may be logged.
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("log");
    QTest::newRow("source, no") << ReferenceList::GuestSources << int(MsgNo) << "";
    // The log says 客户来源 where the refusal messages say 客人来源. Each list has its own log wording, so
    // the whole sentence is compared.
    QTest::newRow("source, yes") << ReferenceList::GuestSources << int(MsgYes) << "删除名称为旅行社的客户来源.";
    QTest::newRow("ID type, yes") << ReferenceList::IdTypes << int(MsgYes) << "删除名称为旅行社的证件类型.";
    QTest::newRow("reason, yes") << ReferenceList::RoomChangeReasons << int(MsgYes) << "删除名称为旅行社的换房理由.";
    QTest::newRow("dish reason, yes") << ReferenceList::DishReturnReasons << int(MsgYes) << "删除名称为旅行社的退单原因.";
}

void TestReferenceLists::deleteAsksThenLogsOnce()
{
    QFETCH(ReferenceList, list);
    QFETCH(int, answer);
    QFETCH(QString, log);
    openPage(list);
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("旅行社"));
    selectName(QStringLiteral("旅行社"));
    m_messages->clear();
    // Queued before the click, because the question is asked and answered while the click is still
    // running.
    m_messages->queueAnswers({answer});
    m_page->deleteButton->click();
    // The question is the only message, whatever the answer; a completed deletion is not
    // announced.
    QCOMPARE(m_messages->texts(), QStringList({"删除后将不能恢复，真的要删除吗？"}));
    QCOMPARE(m_messages->shown().first().caption, QStringLiteral("系统提示"));
    const ListTable& t = referenceTable(list);
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from %1 where %2='旅行社'").arg(t.table, t.nameField)),
             log.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    // Counting without grouping gives one row even when nothing was logged, and coalesce turns the
    // null maxima into empty text, so no entry reads 0||. After a deletion it reads 1|text|888,
    // which proves a single entry under the operator's code.
    QCOMPARE(scalar(m_db->db(), "select count(*)||'|'||coalesce(max(log_nr),'')||'|'||coalesce(max(log_czy),'') from log "
                                "where log_lx='删除'"),
             log.isEmpty() ? QStringLiteral("0||") : QStringLiteral("1|%1|888").arg(log));
}

void TestReferenceLists::aNameAStayHoldsIsNotDeleted_data()
{
    QTest::addColumn<ReferenceList>("list");
    // The column of the stay's record that holds the list's name. Stays keep the name itself and
    // not the key, so the check before deleting has to go by name.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");
    QTest::newRow("guest source") << ReferenceList::GuestSources << "Ktdjxx_bkly" << "已有入住登记使用此客人来源，不能删除！";
    QTest::newRow("ID type") << ReferenceList::IdTypes << "Ktdjxx_zjlx" << "已有宾客登记使用此证件类型，不能删除！";
}

void TestReferenceLists::aNameAStayHoldsIsNotDeleted()
{
    QFETCH(ReferenceList, list);
    QFETCH(QString, column);
    QFETCH(QString, message);
    openPage(list);
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("护照"));
    QSqlQuery q = newQuery(m_db->db());
    // A column name cannot be a bound parameter, so it is put into the text, while the value is
    // bound.
    QVERIFY(ExecWithParams(q, QStringLiteral("insert into kfdjxx(ktdjxx_xh,%1) values('s1',:a1)").arg(column),
                           {QStringLiteral("护照")}));
    selectName(QStringLiteral("护照"));
    m_messages->clear();
    m_page->deleteButton->click();
    // Only the last message is compared, so the test fixes the refusal itself and not what may
    // have been shown before it.
    QCOMPARE(m_messages->last(), message);
    const ListTable& t = referenceTable(list);
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from %1 where %2='护照'").arg(t.table, t.nameField)),
             QStringLiteral("1"));
    QCOMPARE(scalar(m_db->db(), "select count(*) from log where log_lx='删除'"), QStringLiteral("0"));
}

void TestReferenceLists::withoutTheRightNothingChanges()
{
    openPage(ReferenceList::GuestSources);
    // Added while the right is still held, so there is a row to try to delete later.
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("散客"));
    // the guest-room settings' rights taken away (the page's link is position 5)
    m_session->account.rightFlags.insert(QStringLiteral("xtsz_kfsz"), fullRights(QStringLiteral("xtsz_kfsz"), false));
    m_messages->clear();
    ListEditDialog* d = runDialog([this] { m_page->addButton->click(); }, QStringLiteral("网络"));
    // Adding still opens the dialog without the right; the refusal comes when OK is pressed.
    QVERIFY(!d->result());
    QCOMPARE(m_messages->last(), QStringLiteral("您无此操作权限！"));
    selectName(QStringLiteral("散客"));
    m_page->deleteButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("您无此操作权限！"));
    // The one name left shows both that 网络 was not added and that 散客 was not deleted.
    QCOMPARE(scalar(m_db->db(), "select string_agg(krly_mc,',') from krly"), QStringLiteral("散客"));
    QCOMPARE(scalar(m_db->db(), "select count(*) from log where log_lx='删除'"), QStringLiteral("0"));
}

void TestReferenceLists::rowsMarkedDefaultComeFirstThenByNumber()
{
    openPage(ReferenceList::GuestSources);
    // The numbers are chosen so that sorting as text would fail, since "10" comes before "9" as
    // text. The row marked default has the highest number, 20, and must still come first.
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("十"), QStringLiteral("10"));
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("九"), QStringLiteral("9"));
    runDialog([this] { m_page->addButton->click(); }, QStringLiteral("默认"), QStringLiteral("20"), true);
    // letters never reach the display order
    m_drive = [](ListEditDialog* d) {
        // Typed key by key, because setText would bypass a validator on the field. Of a1b only the
        // 1 may remain.
        QTest::keyClicks(d->orderEdit, QStringLiteral("a1b"));
        QCOMPARE(d->orderEdit->text(), QStringLiteral("1"));
        // Leaves the dialog without saving, so the list below still has three rows.
        d->reject();
    };
    m_page->addButton->click();
    m_drive = nullptr;
    QStringList shown;
    for (int i = 0; i < m_page->model()->rowCount(); ++i) shown << m_page->model()->rows().text(i, QStringLiteral("krly_mc"));
    QCOMPARE(shown, QStringList({"默认", "九", "十"}));
}

LUME_TEST_MAIN(TestReferenceLists)
#include "test_referencelists.moc"
