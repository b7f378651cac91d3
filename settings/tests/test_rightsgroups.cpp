// Rights groups: the strings a save writes, the module string that follows,
// and the guards against raising one's own group, touching the system group
// and leaving nobody to administer operators.
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <barrier>

#include "foundation/db/failuremessage.h"
#include "settings/domain/settingssession.h"
#include "settings/operators/rightsgroups.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using namespace lume::settings::testing;

// Saves and deletes rights groups and compares the rows in czqx, first through saveGroup and
// deleteGroup and then through the editor and the operators page. A group's rights are strings,
// one per column, with a character for each right: 2 when granted, 1 when not. A shorter string,
// czqx_fun, is worked out from them at each save. Saving an existing group also takes the group as
// it was loaded, so that a change made in between is noticed. Each test has its own database and
// message catcher, which init creates and cleanup deletes.
class TestRightsGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void moduleStringFollowsTheTicks_data();
    void moduleStringFollowsTheTicks();
    void savedStringsHaveTheMapsLengths();
    void namesAreUniqueAmongGroups();
    void ownGroupCannotBeRaised();
    void systemGroupIsNeitherEditedNorDeleted();
    void groupWithOperatorsIsNotDeleted();
    void deletionLogsAndIsAllOrNothing();
    void lastHolderOfTheOperatorsPageKeepsIt();
    void editorShowsShortStringsUntickedAndSavesThemFull();
    void editorTicksAGroupNodeAsAWhole();
    void editorFitsA1366x768Screen();
    void editorThatCouldNotLoadDoesNotSave();
    void groupGetsNoRightItsEditorLacks();
    void twoStationsSavingOneGroup();
    void editorTellsOfStringsItCannotRead();

private:
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_messages = nullptr;
    // The operator who saves in most tests: 888, the administrator the database is seeded with.
    // The second value is what a deletion's log entry stores in log_czd.
    Editor m_editor{QStringLiteral("888"), QStringLiteral("1001")};
};

void TestRightsGroups::init()
{
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_messages = new test::FakeMessages;
}

void TestRightsGroups::cleanup()
{
    delete m_messages;
    delete m_db;
}

void TestRightsGroups::moduleStringFollowsTheTicks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("position");
    // One digit for each module, in this order: settings, catering, rooms, inventory, personnel,
    // point of sale, recreation. A single ticked right must turn its own module's digit to 2 and
    // leave the rest at 1.
    QTest::addColumn<QString>("modules");
    // An empty column name means no right is passed at all, and the group is still stored with
    // every digit at 1.
    QTest::newRow("nothing") << QString() << 0 << "1111111";
    QTest::newRow("recreation") << "xy_yycx" << 20 << "1111112";
    QTest::newRow("settings") << "xtsz_kfsz" << 6 << "2111111";
    QTest::newRow("catering") << "cy_gqgl" << 1 << "1211111";
    QTest::newRow("rooms") << "kf_zwgl" << 8 << "1121111";
    QTest::newRow("inventory") << "kc_xtsz" << 6 << "1112111";
    QTest::newRow("personnel") << "rs_tjcx" << 2 << "1111211";
    QTest::newRow("point of sale") << "pos_qx" << 5 << "1111121";
}

void TestRightsGroups::moduleStringFollowsTheTicks()
{
    QFETCH(QString, column);
    QFETCH(int, position);
    QFETCH(QString, modules);
    RightsStrings s;
    if (!column.isEmpty()) {
        QString d = fullRights(column, false);
        // Positions count from 1 and characters from 0, so position 8 of kf_zwgl is the character
        // at index 7.
        d[position - 1] = u'2';
        s.insert(column, d);
    }
    // The empty code asks for a new group; the code it was given comes back in the result.
    const GroupSave r = saveGroup(m_db->db(), m_editor, {}, QStringLiteral("组"), s);
    QCOMPARE(r.kind, GroupSave::Saved);
    QCOMPARE(value(m_db->db(), "select czqx_fun from czqx where czqx_bh=:a1", {r.code}), modules);
}

void TestRightsGroups::savedStringsHaveTheMapsLengths()
{
    // Too short, too long and with other characters: stored full length, "1" or "2" only.
    const GroupSave r = saveGroup(m_db->db(), m_editor, {}, QStringLiteral("  前台  "),
                                  {{"kf_zwgl", "22"}, {"kf_ctcz", "2x2222222222"}});
    QCOMPARE(r.kind, GroupSave::Saved);
    // The blanks around the name are not stored.
    QCOMPARE(value(m_db->db(), "select czqx_mc from czqx where czqx_bh=:a1", {r.code}), QStringLiteral("前台"));
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("select * from czqx where czqx_bh='" + r.code + "'") && q.next());
    // Goes through the whole rights map and not just the two columns passed, so columns missing
    // from the save must be filled as well.
    for (const RightsColumn& c : rightsMap()) {
        const QString stored = q.value(c.column).toString();
        QCOMPARE(stored.size(), c.length());
        for (QChar ch : stored) QVERIFY(ch == u'1' || ch == u'2');
    }
    // 22 is filled up with 1 to the column's eight characters.
    QCOMPARE(q.value("kf_zwgl").toString(), QStringLiteral("22111111"));
    // Twelve characters are cut to eight and the x becomes 1, so 2x2222222222 is stored as
    // 21222222.
    QCOMPARE(q.value("kf_ctcz").toString(), QStringLiteral("21222222"));
}

void TestRightsGroups::namesAreUniqueAmongGroups()
{
    const GroupSave a = saveGroup(m_db->db(), m_editor, {}, QStringLiteral("前台"), {});
    const GroupSave b = saveGroup(m_db->db(), m_editor, {}, QStringLiteral("收银"), {});
    // The name is trimmed before it is compared, so a leading blank does not make it a new one.
    QCOMPARE(saveGroup(m_db->db(), m_editor, {}, QStringLiteral(" 前台"), {}).kind, GroupSave::DuplicateName);
    // The group is loaded just before saving, so only the name can be the reason for the refusal.
    QCOMPARE(saveGroup(m_db->db(), m_editor, b.code, QStringLiteral("前台"), {}, loadedGroup(m_db->db(), b.code)).message,
             QStringLiteral("此权限组名称已存在！"));
    // Its own name again is accepted.
    QCOMPARE(saveGroup(m_db->db(), m_editor, a.code, QStringLiteral("前台"), {}, loadedGroup(m_db->db(), a.code)).kind, GroupSave::Saved);
    QCOMPARE(saveGroup(m_db->db(), m_editor, {}, QStringLiteral("   "), {}).message,
             QStringLiteral("权限组名称不能为空！"));
    // The seeded system group and the two added here; no refused save left a row.
    QCOMPARE(value(m_db->db(), "select count(*) from czqx"), QStringLiteral("3"));
}

void TestRightsGroups::ownGroupCannotBeRaised()
{
    // The group needs the operators page, which is where groups are edited, and its only operator
    // is the one who will edit it.
    QVERIFY(insertGroup(m_db->db(), "g2", "主管", "2111111", {{"xtsz_jcsz", operatorsPageRights()}}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    const Editor self{QStringLiteral("0002"), QStringLiteral("1001")};
    // Taken before the attempt. The columns are joined so that one comparison shows whether any of
    // them changed.
    const QString before = value(m_db->db(), "select czqx_fun||xtsz_jcsz||kf_zwgl from czqx where czqx_bh='g2'");

    // Granting his own group another right is refused and nothing changes.
    RightsStrings raised = {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "00000002"}};
    // The new name is sent along with the added right. The save is refused as a whole, so the
    // harmless renaming must not go through either.
    GroupSave r = saveGroup(m_db->db(), self, QStringLiteral("g2"), QStringLiteral("主管二"), raised, loadedGroup(m_db->db(), "g2"));
    QCOMPARE(r.kind, GroupSave::OwnGroupRaised);
    QCOMPARE(value(m_db->db(), "select czqx_fun||xtsz_jcsz||kf_zwgl from czqx where czqx_bh='g2'"), before);
    QCOMPARE(value(m_db->db(), "select czqx_mc from czqx where czqx_bh='g2'"), QStringLiteral("主管"));

    // Lowering it, or renaming it, is his to do; another operator may raise it.
    QString lower = operatorsPageRights();
    // The settings rights passed are those the group already has, so nothing is raised and the new
    // name is accepted.
    QCOMPARE(saveGroup(m_db->db(), self, QStringLiteral("g2"), QStringLiteral("主管二"), {{"xtsz_jcsz", lower}},
                       loadedGroup(m_db->db(), "g2")).kind,
             GroupSave::Saved);
    // The same strings that were refused above, now saved by an operator of another group. The
    // group is loaded again because the renaming changed the row, and an older copy would be
    // answered as changed meanwhile.
    QCOMPARE(saveGroup(m_db->db(), m_editor, QStringLiteral("g2"), QStringLiteral("主管二"), raised, loadedGroup(m_db->db(), "g2")).kind,
             GroupSave::Saved);
    // The string was passed as 00000002: the zeros are stored as 1 and the granted eighth right
    // stays.
    QCOMPARE(value(m_db->db(), "select kf_zwgl from czqx where czqx_bh='g2'"), QStringLiteral("11111112"));
}

void TestRightsGroups::systemGroupIsNeitherEditedNorDeleted()
{
    const QString before = value(m_db->db(), "select czqx_mc||czqx_fun||kf_ctcz from czqx where czqx_bh='1001'");
    QCOMPARE(saveGroup(m_db->db(), m_editor, kSystemGroupCode, QStringLiteral("x"), {}).message,
             QStringLiteral("系统级权限组不能修改！"));
    QCOMPARE(deleteGroup(m_db->db(), m_editor, kSystemGroupCode, QStringLiteral("管理员权限")).message,
             QStringLiteral("系统级权限组不能删除！"));
    QCOMPARE(value(m_db->db(), "select czqx_mc||czqx_fun||kf_ctcz from czqx where czqx_bh='1001'"), before);

    // The page refuses before opening the editor or asking.
    ConnectionValues values;
    // The page takes its database and its operator from a session, so the test builds one around
    // the test database.
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    OperatorsPage page(session);
    QList<QWidget*> opened;
    // Collects the windows the page would open, so an editor that should not appear is seen
    // without being shown.
    page.opener = [&](QWidget* w) { opened << w; };
    page.groupGrid->selectRow(0);
    // The tests of the two buttons mean something only if the first row really is the system
    // group.
    QCOMPARE(page.currentGroupCode(), kSystemGroupCode);
    page.editGroupButton->click();
    page.deleteGroupButton->click();
    QVERIFY(opened.isEmpty());
    // Exactly two messages, one for each button: the delete button did not ask for confirmation
    // first.
    QCOMPARE(m_messages->texts(), QStringList({"系统级权限组不能修改！", "系统级权限组不能删除！"}));
    QCOMPARE(value(m_db->db(), "select count(*) from czqx where czqx_bh='1001'"), QStringLiteral("1"));
}

void TestRightsGroups::groupWithOperatorsIsNotDeleted()
{
    QVERIFY(insertGroup(m_db->db(), "g2", "前台", "1121111", {}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    // Two operators, so the number in the message below is a real count and not just a sign that
    // there are some.
    QVERIFY(insertOperator(m_db->db(), "0003", "g2"));
    const GroupDelete r = deleteGroup(m_db->db(), m_editor, "g2", "前台");
    QCOMPARE(r.kind, GroupDelete::HasOperators);
    QCOMPARE(r.message, QStringLiteral("目前有2个操作员属于此权限组，不能删除！"));
    QCOMPARE(value(m_db->db(), "select count(*) from czqx where czqx_bh='g2'"), QStringLiteral("1"));
    // A refused deletion is not logged.
    QCOMPARE(value(m_db->db(), "select count(*) from log"), QStringLiteral("0"));
}

void TestRightsGroups::deletionLogsAndIsAllOrNothing()
{
    QVERIFY(insertGroup(m_db->db(), "g2", "前台", "1121111", {}));
    QVERIFY(insertGroup(m_db->db(), "g3", "收银", "1121111", {}));
    QSqlQuery q(m_db->db());
    // A refused statement: the server rejects deleting g3.
    QVERIFY(q.exec("create function refuse_g3() returns trigger language plpgsql as "
                   "$$ begin if old.czqx_bh = 'g3' then raise exception 'refused'; end if; return old; end $$"));
    // The function raises an error only for g3 and returns the old row otherwise, which lets a
    // deletion go ahead in a before trigger. The later deletion of g2 therefore succeeds with the
    // trigger still in place.
    QVERIFY(q.exec("create trigger refuse_g3 before delete on czqx for each row execute function refuse_g3()"));
    GroupDelete r = deleteGroup(m_db->db(), m_editor, "g3", "收银");
    QCOMPARE(r.kind, GroupDelete::Failed);
    QCOMPARE(r.message, QStringLiteral("删除失败！"));
    QCOMPARE(value(m_db->db(), "select count(*) from czqx where czqx_bh='g3'"), QStringLiteral("1"));
    // The group's removal and its log entry belong together: when the server refuses the one, the
    // other must not remain.
    QCOMPARE(value(m_db->db(), "select count(*) from log"), QStringLiteral("0"));

    r = deleteGroup(m_db->db(), m_editor, "g2", "前台");
    QCOMPARE(r.kind, GroupDelete::Deleted);
    QCOMPARE(value(m_db->db(), "select count(*) from czqx where czqx_bh='g2'"), QStringLiteral("0"));
    // No where clause is needed, as the failed attempt left the log empty. The entry carries the
    // operator's code both in its own column and at the start of the text.
    QCOMPARE(value(m_db->db(), "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr||'|'||log_xtbj "
                               "from log"),
             QStringLiteral("888|删除操作|1001|系统设置|888删除了名称为\"前台\"的权限组.|N"));
}

void TestRightsGroups::lastHolderOfTheOperatorsPageKeepsIt()
{
    // Only g2's operator 0002 can open the operators page: the seeded
    // administrator is disabled.
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("update czy set czy_zt='N' where czy_bh='888'"));
    QVERIFY(insertGroup(m_db->db(), "g2", "主管", "2111111", {{"xtsz_jcsz", operatorsPageRights()}}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    const Editor self{QStringLiteral("0002"), QStringLiteral("1001")};
    QString stripped = operatorsPageRights();
    // Index 15 is position 16, the right that opens the operators page. Everything else in the
    // string stays granted as it was.
    stripped[15] = u'1';
    const GroupSave r = saveGroup(m_db->db(), self, "g2", "主管", {{"xtsz_jcsz", stripped}}, loadedGroup(m_db->db(), "g2"));
    // Taking a right away from one's own group is otherwise allowed, so this refusal comes from
    // the count of remaining holders alone.
    QCOMPARE(r.kind, GroupSave::LastAdministrator);
    QCOMPARE(value(m_db->db(), "select xtsz_jcsz from czqx where czqx_bh='g2'"), operatorsPageRights());

    // With the administrator usable again, the strip goes through.
    QVERIFY(q.exec("update czy set czy_zt='Y' where czy_bh='888'"));
    // The same save as before. Only the administrator's state has changed, and now somebody is
    // left who can open the page.
    QCOMPARE(saveGroup(m_db->db(), self, "g2", "主管", {{"xtsz_jcsz", stripped}}, loadedGroup(m_db->db(), "g2")).kind, GroupSave::Saved);
}

void TestRightsGroups::editorShowsShortStringsUntickedAndSavesThemFull()
{
    // A group stored before the strings grew: kf_zwgl 7 digits, kf_yycx 23.
    QVERIFY(insertGroup(m_db->db(), "g2", "旧组", "1121111",
                        {{"kf_zwgl", "2222222"}, {"kf_yycx", QString(23, u'2')}, {"cy_yycx", "2"}}));
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    RightsGroupEditor editor(session, "g2");
    QCOMPARE(editor.nameEdit->text(), QStringLiteral("旧组"));
    QTreeWidgetItem* zwgl = editor.columnNode("kf_zwgl");
    QVERIFY(zwgl);
    // The nodes come from the rights map and not from the stored string, so the eighth right
    // appears although only seven digits are stored.
    QCOMPARE(zwgl->childCount(), 8);
    // The seventh digit is there and is 2. The eighth is missing and must show as not granted,
    // which leaves the column's node partly ticked.
    QCOMPARE(zwgl->child(6)->checkState(0), Qt::Checked);
    QCOMPARE(zwgl->child(7)->checkState(0), Qt::Unchecked);
    QCOMPARE(zwgl->checkState(0), Qt::PartiallyChecked);
    // Catering queries show their ticks though the catering digit is "1".
    QCOMPARE(editor.columnNode("cy_yycx")->child(0)->checkState(0), Qt::Checked);
    editor.okButton->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // Each string gains one 1 at its end: seven digits become eight and 23 become 24. The catering
    // digit turns to 2 because the module string is worked out afresh from the ticks, and cy_yycx
    // has one.
    QCOMPARE(value(m_db->db(), "select kf_zwgl||'|'||kf_yycx||'|'||czqx_fun from czqx where czqx_bh='g2'"),
             QStringLiteral("22222221|") + QString(23, u'2') + QStringLiteral("1|1221111"));
}

// The editor fits a 1366×768 screen with every tab's caption whole and a
// long stretch of the rooms' tree in view.
void TestRightsGroups::editorFitsA1366x768Screen()
{
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    // Without a group code the editor opens for a new group, which is enough to measure the
    // window.
    RightsGroupEditor editor(session);
    editor.show();
    // Sizes and tab positions are settled only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The height may be 688 pixels at most, 80 less than the screen's.
    QVERIFY2(editor.width() <= 1366 && editor.height() <= 768 - 80,
             qPrintable(QStringLiteral("%1×%2").arg(editor.width()).arg(editor.height())));
    for (QTabBar* bar : editor.findChildren<QTabBar*>()) {
        // Bars on pages that are not in front are passed over.
        if (!bar->isVisible()) continue;
        // A caption that had to be scrolled to or was cut off would lie partly outside its bar.
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
    }
    auto* rooms = editor.findChild<QTreeWidget*>(QStringLiteral("lst6"));
    QVERIFY(rooms);
    // The tree sits on a tab page, and tab widgets may lie inside one another. Only the widget
    // that holds this page directly is switched; indexOf gives -1 for the others.
    for (QTabWidget* tabs : editor.findChildren<QTabWidget*>())
        if (tabs->indexOf(rooms->parentWidget()) >= 0) tabs->setCurrentWidget(rooms->parentWidget());
    // The page just brought to the front gets its layout while events are handled, so it is
    // measured after that.
    QApplication::processEvents();
    // The visible stretch is measured in rows of the tree's own height, so the check does not
    // depend on the font.
    const int rowHeight = rooms->visualItemRect(rooms->topLevelItem(0)).height();
    QVERIFY(rowHeight > 0);
    QVERIFY2(rooms->viewport()->height() >= 20 * rowHeight,
             qPrintable(QString::number(rooms->viewport()->height() / rowHeight)));
}

void TestRightsGroups::editorTicksAGroupNodeAsAWhole()
{
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    RightsGroupEditor editor(session);
    editor.nameEdit->setText(QStringLiteral("客房组"));
    auto* rooms = editor.findChild<QTreeWidget*>(QStringLiteral("lst6"));
    QVERIFY(rooms);
    QTreeWidgetItem* node = editor.columnNode("kf_skcz");
    QCOMPARE(node->treeWidget(), rooms);
    // Ticking the column's node must tick all the rights below it; the eleven 2s read back below
    // show that it did.
    node->setCheckState(0, Qt::Checked);
    QString saved;
    // The new group's code is generated during the save, and this signal hands it to the test.
    connect(&editor, &RightsGroupEditor::saved, this, [&](const QString& c) { saved = c; });
    // F9 saves just as the OK button does.
    QTest::keyClick(editor.nameEdit, Qt::Key_F9);
    QVERIFY(!saved.isEmpty());
    QCOMPARE(value(m_db->db(), "select kf_skcz||'|'||czqx_fun from czqx where czqx_bh=:a1", {saved}),
             QString(11, u'2') + QStringLiteral("|1121111"));
}

void TestRightsGroups::editorThatCouldNotLoadDoesNotSave()
{
    QVERIFY(insertGroup(m_db->db(), "g2", "前台", "1121111", {{"kf_zwgl", "22222222"}}));
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    QSqlQuery q(m_db->db());
    // With the table away, the editor's read of the group fails.
    QVERIFY(q.exec("alter table czqx rename to czqx_away"));
    RightsGroupEditor editor(session, "g2");
    // Put back before anything is pressed, so that a save which did get through would reach the
    // row and be seen.
    QVERIFY(q.exec("alter table czqx_away rename to czqx"));
    QCOMPARE(m_messages->texts(), QStringList({kReadFailed}));
    // Its unticked trees would strip the group: saving is off.
    QVERIFY(!editor.okButton->isEnabled());
    // The key is a second way to save, so switching off the button alone would not be enough.
    QTest::keyClick(editor.nameEdit, Qt::Key_F9);
    QCOMPARE(value(m_db->db(), "select kf_zwgl from czqx where czqx_bh='g2'"), QStringLiteral("22222222"));
}

void TestRightsGroups::groupGetsNoRightItsEditorLacks()
{
    // 0002 may administer operators and the rooms' accounts, nothing more;
    // g3 already grants the desk's check-in, which he lacks.
    QVERIFY(insertGroup(m_db->db(), "g2", "主管", "2121111",
                        {{"xtsz_jcsz", operatorsPageRights()}, {"kf_zwgl", "22222222"}}));
    // His own rights come from g2, and they set the limit for what he may give to others.
    QVERIFY(insertOperator(m_db->db(), "0002", "g2"));
    QVERIFY(insertGroup(m_db->db(), "g3", "前台", "1121111", {{"kf_ctcz", "21111111"}}));
    const Editor manager{QStringLiteral("0002"), QStringLiteral("1001")};

    // The single 2 stands for the first right of the column, and the rest counts as not granted.
    // The message has to name that right by column and title.
    GroupSave r = saveGroup(m_db->db(), manager, {}, QStringLiteral("新组"), {{"kf_skcz", "2"}});
    QCOMPARE(r.kind, GroupSave::RightNotHeld);
    QCOMPARE(r.message, kRightNotHeld + QStringLiteral("收款操作-收取押金！"));
    QString payments = fullRights(QStringLiteral("xtsz_jcsz"), false);
    // Starts from a string with nothing granted, so the first right is the only one the save would
    // add.
    payments[0] = u'2';
    // The check-in right in kf_ctcz is passed just as g3 already has it. The refusal must name the
    // payment right instead, which is the one being added.
    r = saveGroup(m_db->db(), manager, "g3", QStringLiteral("前台"), {{"kf_ctcz", "21111111"}, {"xtsz_jcsz", payments}},
                  loadedGroup(m_db->db(), "g3"));
    QCOMPARE(r.kind, GroupSave::RightNotHeld);
    QCOMPARE(r.message, kRightNotHeld + QStringLiteral("基础设置-付款方式！"));
    QCOMPARE(value(m_db->db(), "select count(*) from czqx where czqx_mc='新组'"), QStringLiteral("0"));
    // Neither the module string nor the settings column of g3 has changed.
    QCOMPARE(value(m_db->db(), "select czqx_fun||xtsz_jcsz from czqx where czqx_bh='g3'"),
             QStringLiteral("1121111") + fullRights(QStringLiteral("xtsz_jcsz"), false));

    // What he holds he may grant; what the group held already it keeps.
    r = saveGroup(m_db->db(), manager, "g3", QStringLiteral("前台夜班"), {{"kf_ctcz", "21111111"}, {"kf_zwgl", "2"}},
                  loadedGroup(m_db->db(), "g3"));
    QCOMPARE(r.kind, GroupSave::Saved);
    // Name and two strings joined: kf_ctcz keeps its 21111111 although he lacks that right, and
    // the 2 for kf_zwgl is stored as 21111111.
    QCOMPARE(value(m_db->db(), "select czqx_mc||kf_ctcz||kf_zwgl from czqx where czqx_bh='g3'"),
             QStringLiteral("前台夜班2111111121111111"));
}

void TestRightsGroups::twoStationsSavingOneGroup()
{
    QVERIFY(insertGroup(m_db->db(), "g2", "前台", "1121111", {{"kf_zwgl", "11111111"}}));
    // Either station may come first, so the race is run several times to give both orders a
    // chance.
    for (int round = 0; round < 5; ++round) {
        QSqlQuery q(m_db->db());
        // Undoes what the last round's winner stored, so every round starts from the same row.
        QVERIFY(q.exec("update czqx set kf_zwgl='11111111', czqx_mc='前台' where czqx_bh='g2'"));
        // Both editors loaded the group; each ticks another right and saves
        // at the same moment.
        const RightsGroup loaded = loadedGroup(m_db->db(), "g2");
        const QStringList ticks = {QStringLiteral("21111111"), QStringLiteral("12111111")};
        // Holds each station until the other has arrived. The count must equal the number of
        // stations, or the waiting ones would never be released.
        std::barrier both(2);
        GroupSave results[2];
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase db) {
            both.arrive_and_wait();
            // Each station has its own connection and writes only its own element, so the results
            // need no lock.
            results[i] = saveGroup(db, m_editor, "g2", QStringLiteral("前台"), {{"kf_zwgl", ticks[i]}}, loaded);
        }));
        // Exactly one save may succeed. Two would mean that one station had overwritten the
        // other's tick without anybody being told.
        QCOMPARE(int(results[0].kind == GroupSave::Saved) + int(results[1].kind == GroupSave::Saved), 1);
        const int winner = results[0].kind == GroupSave::Saved ? 0 : 1;
        QCOMPARE(results[1 - winner].kind, GroupSave::Changed);
        QCOMPARE(results[1 - winner].message, kGroupChanged);
        // The row holds the winner's string alone; the ticks of the two stations are not merged.
        QCOMPARE(value(m_db->db(), "select kf_zwgl from czqx where czqx_bh='g2'"), ticks[winner]);
    }
    // The one told reopens the editor and saves over what he now sees.
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    RightsGroupEditor first(session, "g2");
    // Both editors must have loaded the group before either one saves, or the second would already
    // see the first one's change.
    RightsGroupEditor second(session, "g2");
    // Positions count from 1 here, as substr does below.
    first.setGranted("kf_zwgl", 3, true);
    first.okButton->click();
    QCOMPARE(first.result(), int(QDialog::Accepted));
    second.setGranted("kf_zwgl", 4, true);
    second.okButton->click();
    QCOMPARE(m_messages->last(), kGroupChanged);
    // The second editor is told and not accepted, so its operator does not take his change for
    // stored.
    QVERIFY(second.result() != int(QDialog::Accepted));
    // Positions 3 and 4 read 21: the first editor's right was stored and the second one's was not.
    QCOMPARE(value(m_db->db(), "select substr(kf_zwgl,3,2) from czqx where czqx_bh='g2'"), QStringLiteral("21"));
}

void TestRightsGroups::editorTellsOfStringsItCannotRead()
{
    // A leading blank: whether it pushed the digits one place on or stands
    // for a lost first digit cannot be told.
    QVERIFY(insertGroup(m_db->db(), "g2", "前台", "1121111", {{"kf_zwgl", " 2222222"}, {"kf_ctcz", "2222  "}}));
    ConnectionValues values;
    SettingsSession session(m_db->db(), values);
    session.account.code = QStringLiteral("888");
    RightsGroupEditor editor(session, "g2");
    // Only kf_zwgl is named. The blanks in kf_ctcz stand after its digits and give no cause for a
    // message.
    QCOMPARE(m_messages->texts(), QStringList{kUnreadableGroup + QStringLiteral("账务管理(kf_zwgl)")});
    QTreeWidgetItem* accounts = editor.columnNode("kf_zwgl");
    // None of the seven 2s is shown as a tick, because nobody can say which rights they belong to.
    for (int i = 0; i < accounts->childCount(); ++i) QCOMPARE(accounts->child(i)->checkState(0), Qt::Unchecked);
    // Blanks after the digits are the column's padding: read as they stand.
    QCOMPARE(editor.columnNode("kf_ctcz")->child(3)->checkState(0), Qt::Checked);
    // The fifth character is already padding, so it counts as not granted.
    QCOMPARE(editor.columnNode("kf_ctcz")->child(4)->checkState(0), Qt::Unchecked);
    // The operators page counts its holders by the same reading.
    QSqlQuery q(m_db->db());
    // With the seeded administrator disabled, only the operator added below could still hold the
    // page.
    QVERIFY(q.exec("update czy set czy_zt='N' where czy_bh='888'"));
    // One blank, fourteen 1s and a 2 make sixteen characters, with the 2 exactly at position 16,
    // the operators page. Read as it stands it would count as held, but the leading blank makes
    // the string unreadable.
    QVERIFY(insertGroup(m_db->db(), "g3", "主管", "2111111", {{"xtsz_jcsz", u' ' + QString(14, u'1') + u'2'}}));
    QVERIFY(insertOperator(m_db->db(), "0002", "g3"));
    QVERIFY(!operatorsPageStillHeld(m_db->db()));
}

LUME_TEST_MAIN(TestRightsGroups)
#include "test_rightsgroups.moc"
