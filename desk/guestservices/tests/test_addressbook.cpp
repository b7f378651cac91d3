// The address book: the category rules of the two-level tree, contacts
// added, modified, found and deleted, and names cut on whole characters.
#include <stdexcept>

#include "desk/guestservices/addressbook.h"
#include "foundation/base/gbk.h"
#include "testsupport/desksession.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::guestservices;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Root "-"; first level 酒店 (k1) with 前台 (k11) under it, and 供应商 (k2).
bool seedCategories(const QSqlDatabase& db)
{
    // Adds three rows. With the root row "-" that the test database already holds, phonelx has 4
    // rows afterwards, the figure that later counts start from.
    return test::exec(db, "insert into phonelx(phonelx_bh,phonelx_mc,phonelx_flbh) values "
                          "('k1','酒店','-'),('k11','前台','k1'),('k2','供应商','-')");
}

// Leaves company, position and the remaining text fields unset, so a test sets just those it is
// about. The key and its parent key are both passed in because a contact stores both, and searches
// on a first-level category depend on the parent.
Contact contact(const char* person, const char* mobile, const char* categoryKey, const char* parent,
                const char* category)
{
    Contact c;
    c.person = QString::fromUtf8(person);
    c.mobile = QString::fromUtf8(mobile);
    c.categoryKey = QString::fromUtf8(categoryKey);
    c.categoryParent = QString::fromUtf8(parent);
    c.category = QString::fromUtf8(category);
    c.sex = QStringLiteral("男");
    c.birthDate = QDate(1990, 1, 2);
    return c;
}

// Sorted, so the comparisons don't depend on the order in which the database returns rows. The
// order is by character code, which is why the expected lists read 丙 (4E19), 乙 (4E59), 甲 (7532).
QStringList people(const QList<Contact>& contacts)
{
    QStringList out;
    for (const Contact& c : contacts) out << c.person;
    out.sort();
    return out;
}

} // namespace

// Each test that needs data builds its own TestDatabase, so rows never carry over from one test or
// data row to the next. The slots ending in _data feed the slot of the same name, which Qt Test
// runs once per row.
class AddressBookTest : public QObject {
    Q_OBJECT

private slots:
    void editorRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("message");
        // The modes travel as int, a type that QFETCH can read without registering the enum as a
        // metatype; editorRules casts them back.
        const int sibling = int(CategoryEdit::AddSibling), child = int(CategoryEdit::AddChild);
        QTest::newRow("sibling of nothing") << sibling << "" << "" << addressMsg::NoSiblingOfRoot;
        QTest::newRow("sibling of the root") << sibling << "-" << "" << addressMsg::NoSiblingOfRoot;
        QTest::newRow("sibling of a first level") << sibling << "k1" << "-" << "";
        // A sibling of k11 goes under k1 as well, so it stays on the second level and is allowed.
        // A child of k11 would start a third level, which the last row expects to be refused.
        QTest::newRow("sibling of a second level") << sibling << "k11" << "k1" << "";
        QTest::newRow("child of nothing") << child << "" << "" << addressMsg::ChooseParent;
        QTest::newRow("child of the root") << child << "-" << "" << "";
        QTest::newRow("child of a first level") << child << "k1" << "-" << "";
        QTest::newRow("child of a second level") << child << "k11" << "k1" << addressMsg::TwoLevelsOnly;
    }
    void editorRules()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(QString, parent);
        QFETCH(QString, message);
        // The rule needs just the mode and the chosen key and parent, so no database is opened
        // here. An empty message means that the edit may go ahead.
        QCOMPARE(categoryEditRefusal(CategoryEdit(mode), {key, parent}), message);
    }

    // Adding under each parent, a name taken anywhere refused, a rename.
    void categoriesAddedAndRenamed()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        QVERIFY(seedCategories(t.db()));
        // The blanks around the name must be gone when it is stored, or the query below for
        // exactly '客户' would find no row. A sibling of k1 takes over k1's own parent, "-".
        CategoryResult r = saveCategory(t.db(), CategoryEdit::AddSibling, QStringLiteral(" 客户 "), {"k1", "-"});
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(scalar(t.db(), "select phonelx_flbh from phonelx where phonelx_mc='客户'"), QStringLiteral("-"));
        r = saveCategory(t.db(), CategoryEdit::AddChild, QStringLiteral("餐饮"), {"k1", "-"});
        QVERIFY(r.ok);
        // A child takes the chosen key as its parent, where a sibling takes the chosen parent. The
        // result carries the new key too, and the next line uses it to look up the stored row.
        QCOMPARE(r.parent, QStringLiteral("k1"));
        QCOMPARE(scalar(t.db(), "select phonelx_flbh from phonelx where phonelx_bh=:a1", {r.key}), QStringLiteral("k1"));

        // a name in use under another parent, also by a rename
        for (CategoryEdit mode : {CategoryEdit::AddSibling, CategoryEdit::AddChild, CategoryEdit::Rename}) {
            // 前台 sits under k1 while k2 is the chosen category. A check among the new node's
            // siblings alone would miss the clash in all three modes, so the name has to be unique
            // in the whole tree.
            r = saveCategory(t.db(), mode, QStringLiteral("前台"), {"k2", "-"});
            QVERIFY(!r.ok);
            QCOMPARE(r.message, addressMsg::NameTaken);
        }
        // A name of blanks alone counts as empty once trimmed.
        r = saveCategory(t.db(), CategoryEdit::AddChild, QStringLiteral("  "), {"k2", "-"});
        QCOMPARE(r.message, addressMsg::NameEmpty);
        // The 4 rows at the start plus 客户 and 餐饮 make 6, so none of the four refused edits left a
        // row behind.
        QCOMPARE(scalar(t.db(), "select count(*) from phonelx"), QStringLiteral("6"));

        r = saveCategory(t.db(), CategoryEdit::Rename, QStringLiteral("厂商"), {"k2", "-"});
        QVERIFY(r.ok);
        QCOMPARE(scalar(t.db(), "select phonelx_mc from phonelx where phonelx_bh='k2'"), QStringLiteral("厂商"));
        // renaming to its own name is no clash
        QVERIFY(saveCategory(t.db(), CategoryEdit::Rename, QStringLiteral("厂商"), {"k2", "-"}).ok);
        // the root is never renamed
        QVERIFY(!saveCategory(t.db(), CategoryEdit::Rename, QStringLiteral("全部"), {"-", ""}).ok);
        // The root's name comes with the test database, not from seedCategories, and must be the
        // same after the refused rename.
        QCOMPARE(scalar(t.db(), "select phonelx_mc from phonelx where phonelx_bh='-'"), QStringLiteral("所有分类"));
    }

    void categoryDeletion_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("left");
        // The last column is the number of phonelx rows left: the root and the three seeded ones
        // make 4, and just the successful deletion brings it to 3.
        QTest::newRow("nothing chosen") << "" << "" << true << addressMsg::ChooseToDelete << 4;
        QTest::newRow("the root") << "-" << "" << true << addressMsg::RootStays << 4;
        QTest::newRow("with sub-categories") << "k1" << "-" << true << addressMsg::HasChildren << 4;
        QTest::newRow("with contacts") << "k11" << "k1" << true << addressMsg::InUse << 4;
        // Answering No is not an error: the message stays empty, yet the result is not ok. A
        // caller has to look at ok to know whether the category is gone.
        QTest::newRow("answered No") << "k2" << "-" << false << "" << 4;
        QTest::newRow("deleted") << "k2" << "-" << true << "" << 3;
    }
    void categoryDeletion()
    {
        QFETCH(QString, key);
        QFETCH(QString, parent);
        QFETCH(bool, yes);
        QFETCH(QString, message);
        QFETCH(int, left);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedCategories(t.db()));
        auto s = test::deskSession(t.db());
        // Puts one contact into k11, which is what makes the "with contacts" row refuse. k2 stays
        // without contacts or sub-categories, so it is the one that can be deleted.
        QVERIFY(saveContact(*s, ContactEdit::Add, contact("王五", "139", "k11", "k1", "前台")).ok);
        int asked = 0;
        // The question is passed in as a callback, so the test can answer it and count how often
        // it is put.
        const CategoryResult r = deleteCategory(t.db(), {key, parent}, [&] {
            ++asked;
            return yes;
        });
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok, message.isEmpty() && yes);
        // A refusal must come before the question: the user is not asked to confirm a deletion
        // that cannot happen. Where nothing stands in the way, the question is put exactly once.
        QCOMPARE(asked, message.isEmpty() ? 1 : 0);
        QCOMPARE(scalar(t.db(), "select count(*) from phonelx"), QString::number(left));
        // nothing logged for a category
        QCOMPARE(scalar(t.db(), "select count(*) from log"), QStringLiteral("0"));
    }

    // A first-level category lists its own and its sub-categories' contacts;
    // the root every one; a search text overrides the category.
    void contactsByCategoryAndSearch()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedCategories(t.db()));
        auto s = test::deskSession(t.db());
        // 阳光 is placed in the company of 甲 and in the address of 丙, so one search text has to
        // match in two different columns.
        Contact a = contact("甲", "1391", "k1", "-", "酒店");
        a.company = QStringLiteral("阳光公司");
        QVERIFY(saveContact(*s, ContactEdit::Add, a).ok);
        QVERIFY(saveContact(*s, ContactEdit::Add, contact("乙", "1392", "k11", "k1", "前台")).ok);
        Contact c = contact("丙", "1393", "k2", "-", "供应商");
        c.address = QStringLiteral("阳光路1号");
        QVERIFY(saveContact(*s, ContactEdit::Add, c).ok);

        QCOMPARE(people(searchContacts(t.db(), {}, {})), QStringList({"丙", "乙", "甲"}));
        QCOMPARE(people(searchContacts(t.db(), {}, {"-", ""})), QStringList({"丙", "乙", "甲"}));
        // 甲 is listed by its own key k1, and 乙 because its parent key is k1. With k11 chosen, 乙
        // alone remains.
        QCOMPARE(people(searchContacts(t.db(), {}, {"k1", "-"})), QStringList({"乙", "甲"}));
        QCOMPARE(people(searchContacts(t.db(), {}, {"k11", "k1"})), QStringList({"乙"}));
        // k11 holds neither 甲 nor 丙, so this list would be empty if the category still applied
        // beside the text. The blanks around the text must be trimmed for it to match at all.
        QCOMPARE(people(searchContacts(t.db(), QStringLiteral(" 阳光 "), {"k11", "k1"})), QStringList({"丙", "甲"}));
        QCOMPARE(people(searchContacts(t.db(), QStringLiteral("1392"), {"k2", "-"})), QStringList({"乙"}));
        // typed text is a value, never SQL
        QCOMPARE(people(searchContacts(t.db(), QStringLiteral("' or 1=1 --"), {})), QStringList());
    }

    // Every column as the editor gives it, trimmed, "无" for an empty company
    // and position; a modify changes the row in place.
    void contactAddedAndModified()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedCategories(t.db()));
        auto s = test::deskSession(t.db());
        // Blanks are put around several fields, the company is blanks alone and the position is
        // left unset. The stored row must show the first group trimmed and the last two as 无.
        Contact c = contact(" 赵六 ", " 13900001111 ", "k11", "k1", " 前台 ");
        c.company = QStringLiteral("  ");
        c.phone = QStringLiteral(" 0571-1 ");
        c.fax = QStringLiteral("0571-2");
        c.web = QStringLiteral("w.cn");
        c.qq = QStringLiteral("12345");
        c.email = QStringLiteral("a@b.cn");
        c.address = QStringLiteral("西湖");
        c.remark = QStringLiteral("常客");
        c.sex = QStringLiteral("女");
        ContactResult r = saveContact(*s, ContactEdit::Add, c);
        QVERIFY2(r.ok, qPrintable(r.message));
        // concat_ws skips nulls, so a column left null would drop out of the joined text and make
        // the comparison fail, just as a wrong value would.
        const char* row = "select concat_ws('|',phone_lx,phone_lxbh,phone_gsmc,phone_lxr,phone_xb,phone_csrq,phone_zw,"
                          "phone_sj,phone_dh,phone_cz,phone_wz,phone_qq,phone_email,phone_dz,phone_bz,phone_flbh) "
                          "from phone where phone_bh=:a1";
        // The chosen category is stored three times over: its name in phone_lx, its key in
        // phone_lxbh and its parent's key in phone_flbh.
        QCOMPARE(scalar(t.db(), row, {r.key}),
                 QStringLiteral("前台|k11|无|赵六|女|1990-01-02|无|13900001111|0571-1|0571-2|w.cn|12345|a@b.cn|西湖|常客|k1"));

        // A modify finds its row by this key, so the one returned by the add has to be put into
        // the contact first.
        c.key = r.key;
        c.company = QStringLiteral("新公司");
        c.position = QStringLiteral("经理");
        c.category = QStringLiteral("供应商");
        c.categoryKey = QStringLiteral("k2");
        c.categoryParent = QStringLiteral("-");
        QVERIFY(saveContact(*s, ContactEdit::Modify, c).ok);
        // Still one row, so the modify updated it and did not insert a second. All three category
        // columns must move together, from 前台, k11, k1 to 供应商, k2, "-".
        QCOMPARE(scalar(t.db(), "select count(*) from phone"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select phone_lx||phone_lxbh||phone_gsmc||phone_zw||phone_flbh from phone"),
                 QStringLiteral("供应商k2新公司经理-"));

        // a contact deleted at another station meanwhile: nothing saved
        QVERIFY(test::exec(t.db(), "delete from phone"));
        // The key now matches no row. A modify that changes nothing has to be reported as failed
        // and must not bring the deleted contact back as a new row.
        r = saveContact(*s, ContactEdit::Modify, c);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, addressMsg::Failed);
        QCOMPARE(scalar(t.db(), "select count(*) from phone"), QStringLiteral("0"));
    }

    void contactRefusals_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Each row leaves exactly one of the three fields empty, so the message and the field name
        // returned can come from that field alone. A single blank counts as empty.
        QTest::newRow("no category") << " " << "甲" << "1" << addressMsg::CategoryEmpty << "elx";
        QTest::newRow("no person") << "酒店" << " " << "1" << addressMsg::PersonEmpty << "elxr";
        QTest::newRow("no mobile") << "酒店" << "甲" << "" << addressMsg::MobileEmpty << "esj";
    }
    void contactRefusals()
    {
        QFETCH(QString, category);
        QFETCH(QString, person);
        QFETCH(QString, mobile);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        Contact c = contact("", "", "k1", "-", "");
        c.category = category;
        c.person = person;
        c.mobile = mobile;
        const ContactResult r = saveContact(*s, ContactEdit::Add, c);
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        QCOMPARE(scalar(t.db(), "select count(*) from phone"), QStringLiteral("0"));
    }

    // The deletion and its log row, together.
    void contactDeletedWithItsLog()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedCategories(t.db()));
        auto s = test::deskSession(t.db());
        // Set before the deletion because the log row records this account code as the operator,
        // in log_czy.
        s->account.code = QStringLiteral("007");
        const ContactResult r = saveContact(*s, ContactEdit::Add, contact("钱七", "1", "k1", "-", "酒店"));
        Contact c;
        // The key and the person's name are all this deletion is given: the key picks the row, and
        // the name is the one expected in the log text.
        c.key = r.key;
        c.person = QStringLiteral("钱七");
        QVERIFY(deleteContact(*s, c).ok);
        QCOMPARE(scalar(t.db(), "select count(*) from phone"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select concat_ws('|',log_czy,log_lx,log_czd,log_soft,log_nr,log_xtbj) from log"),
                 QStringLiteral("007|删除操作|1001|客房前台|删除了联系人为钱七的信息！|N"));
        // gone already: refused, and no second log row
        QVERIFY(!deleteContact(*s, c).ok);
        QCOMPARE(scalar(t.db(), "select count(*) from log"), QStringLiteral("1"));
    }

    void namesCutOnWholeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // 中 takes two bytes in GBK, so 25 of them fill the limit of 50 exactly.
        const QString han25 = QString(25, QChar(0x4e2d));   // 50 bytes
        QTest::newRow("fits") << han25 << han25;
        // 1 + 50 makes 51 bytes. A cut at byte 50 would split the last 中, so it goes as a whole
        // and 1 + 48 = 49 bytes remain. The next row gets there from 49 single bytes plus one 中.
        QTest::newRow("one byte over") << QStringLiteral("a") + han25 << QStringLiteral("a") + QString(24, QChar(0x4e2d));
        QTest::newRow("half a character at the cut") << QString(49, u'x') + QChar(0x4e2d) << QString(49, u'x');
    }
    // The trees show at most 50 bytes, never half a character; the category
    // is still found by its key.
    void namesCutOnWholeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        TestDatabase t;
        QVERIFY(t.isValid());
        // Written straight into the table, so the full name is stored and any shortening seen
        // below was done by loadCategories. The values follow the table's column order: key, name,
        // parent.
        QVERIFY(test::exec(t.db(), "insert into phonelx values('k9',:a1,'-')", {name}));
        auto s = test::deskSession(t.db());
        QVERIFY(saveContact(*s, ContactEdit::Add, contact("甲", "1", "k9", "-", "x")).ok);
        for (const ContactCategory& c : loadCategories(t.db())) {
            if (c.key != u"k9") continue;
            QCOMPARE(c.name, shown);
            QVERIFY(gbk::byteWidth(c.name) <= kCategoryNameBytes);
            // The contact was saved with the category name "x", so only the key can link it to k9.
            // A shortened name therefore does not affect the search.
            QCOMPARE(searchContacts(t.db(), {}, {c.key, c.parent}).size(), 1);
        }
    }
};

// Q_OBJECT is used in a class declared in a .cpp file, so the moc output has to be included here,
// after the class, for its meta-object code to be compiled.
LUME_TEST_MAIN(AddressBookTest)
#include "test_addressbook.moc"
