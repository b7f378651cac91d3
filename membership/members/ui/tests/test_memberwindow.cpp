// The member management window driven through its controls: the rights
// string's buttons and pages, adding a member through the editor with its
// level, password, count card, photo and adviser, the refusals it shows, the
// advanced query and the balance list working on the one member list.
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include "foundation/auth/passworddigest.h"
#include "hotel/members/membermoney.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/advancedquery.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/carddialogs.h"
#include "membership/members/ui/membereditor.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/members/ui/staffpicker.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Fills the QLineEdit with this object name. setText replaces the whole text and works on a
// disabled box too, so tests that care about a closed box check isEnabled themselves. A failed
// QVERIFY2 leaves this helper and not the test that called it.
void type(QWidget* parent, const char* name, const QString& text)
{
    auto* e = parent->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY2(e, name);
    e->setText(text);
}

// Picks a combo box entry by its text, matched exactly and with case. A text that is not listed
// gives index -1, which setCurrentIndex would take as "select nothing", so it is checked first.
void choose(QWidget* parent, const char* name, const QString& text)
{
    auto* c = parent->findChild<QComboBox*>(QString::fromLatin1(name));
    QVERIFY2(c, name);
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
}

// Presses the button with this object name. QPushButton::click does nothing on a disabled button,
// so the enabled check turns a press that would be lost into a failure. The button's directly
// connected slots have run when this returns, including the opener callbacks the tests install.
void click(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// A button that does not exist counts the same as a disabled one, so callers can read false as
// "the command is not offered".
bool enabled(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    return b && b->isEnabled();
}

// Reads one field of the current row through the column's field name, so the tests do not depend
// on column order. With no current row (a negative index) it gives an empty string. The const_cast
// is there because members() is called on a window taken by const reference.
QString shown(const MemberWindow& w, const char* field)
{
    const RowsModel& m = const_cast<MemberWindow&>(w).members();
    const int row = w.currentRow();
    return row < 0 ? QString() : m.text(row, m.columnOf(QString::fromLatin1(field)));
}

// Encodes a 6×6 blue picture in memory. Each call builds the same image with the same settings, so
// tests compare the bytes of separate calls instead of keeping one copy.
QByteArray jpeg()
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

// Each test builds its own database, session and window. Dialogs are handed to the callback given
// to setOpener, which plays the user's part, so a click on the window's button covers the whole
// exchange and its outcome can be checked on the next line. A failed check inside such a callback
// leaves the callback alone; the test body then goes on.
class MemberWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after every test function and every data row, also
    // after a failed one. The fixed clock makes the dates written and searched for the same on
    // each run, and the reset keeps it from reaching the next test.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // Each position of the rights string enables its command only when it
    // holds "2"; printing the list stays disabled; position
    // 12 brings the balance list.
    void rights_data()
    {
        QTest::addColumn<QString>("rights");
        // One digit per button, in the order in which rights() walks its button names; the two
        // orders must be changed together.
        QTest::addColumn<QString>("enabled");   // add,modify,delete,loss,clear password as 0/1
        QTest::addColumn<bool>("balanceList");
        QTest::addColumn<QString>("money");   // top-up, renewal, password, transfer, card change as 0/1
        QTest::newRow("everything") << "222222222222" << "11111" << true << "11111";
        QTest::newRow("ones refuse") << "111111111111" << "00000" << false << "00000";
        // Positions past the end of the string grant nothing: with three characters the first
        // three commands are open, while everything further on, the balance list at position 12
        // included, is refused.
        QTest::newRow("short string") << "222" << "11100" << false << "00000";
        // Positions 1 and 5 hold "1" and position 7 holds "0", and both count as refused. Position
        // 1 closes adding, positions 2 and 3 keep modify and delete open, and position 12 still
        // brings the balance list.
        QTest::newRow("mixed") << "122212022222" << "01100" << true << "11011";
    }
    void rights()
    {
        QFETCH(QString, rights);
        // No member is seeded, so the buttons are judged with an empty list: the "everything" row
        // shows that having no current member does not disable them.
        TestDatabase t;
        const MemberSession s = session(t.db(), rights);
        MemberWindow w(s);
        QString got;
        // The states are gathered into one string such as "01100", so a failure prints the whole
        // pattern at once and not just the first button that differs.
        for (const char* b : {"butadd", "butedit", "butdel", "butgs", "butzkmm"}) got += enabled(&w, b) ? u'1' : u'0';
        QTEST(got, "enabled");
        QString money;
        for (const char* b : {"butcz", "butjcxf", "butmm", "butzz", "buthk"}) money += enabled(&w, b) ? u'1' : u'0';
        QTEST(money, "money");
        // Without its right the balance list is not created at all: the accessor returns null, so
        // callers have to test it before use.
        QTEST(w.balanceList() != nullptr, "balanceList");
    }

    // Add a stored-value member through the editor: level, password, count
    // card, photo and adviser picked from the staff; the list comes back on
    // the new member with its balance.
    void addThroughTheEditor()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        bool edited = false;
        // The callback runs twice, one call inside the other: first for the editor, then for the
        // staff picker that the editor's adviser button opens. That is why it tests for the picker
        // first and returns before the editor's steps.
        w.setOpener([&](QWidget* dialog) {
            if (auto* picker = qobject_cast<StaffPicker*>(dialog)) {
                // Row 1 is the second person on the staff list, stored below as E02. Both the
                // selection and the current index are put on that row, so the two agree when OK is
                // pressed.
                picker->grid()->selectRow(1);
                picker->grid()->setCurrentIndex(picker->grid()->model()->index(1, 0));
                click(picker, "butok");
                return;
            }
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            // Read before anything is typed or chosen, so this is the amount the editor opens
            // with.
            QCOMPARE(editor->findChild<QLineEdit*>("eje")->text(), QStringLiteral("500"));   // the level's opening amount
            type(editor, "ebh", QStringLiteral("M300"));
            type(editor, "emc", QStringLiteral("刘洋"));
            choose(editor, "clx", kStoredValueCard);
            choose(editor, "cjb", QStringLiteral("银卡"));
            // Typed after the level is chosen, so 300 is the last value put in the box in place of
            // a level's opening amount. The balance and the payment lines checked further down
            // both have to come to 300.00.
            type(editor, "eje", QStringLiteral("300"));
            type(editor, "emm", QStringLiteral("246810"));
            type(editor, "emm1", QStringLiteral("246810"));
            choose(editor, "eck", QStringLiteral("足浴十次卡"));
            // Choosing the count card lists its three items at once, before the save; the same
            // three must be found in hyjcmx afterwards.
            QCOMPARE(editor->findChild<QTableView*>("gridck")->model()->rowCount(), 3);
            editor->setPhoto(jpeg());
            click(editor, "butgw");
            QCOMPARE(editor->findChild<QLineEdit*>("egw")->text(), QStringLiteral("李四"));
            click(editor, "butok");
            // Set as the last step, so it stays false when the opener is not called or when a
            // check above leaves the callback early.
            edited = true;
        });
        click(&w, "butadd");
        QVERIFY(edited);
        // A message that was not expected is printed with the failure, which tells why the save
        // was refused.
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(shown(w, "hy_bh"), QStringLiteral("M300"));
        QCOMPARE(shown(w, "hy_kye"), QStringLiteral("300.00"));
        QCOMPARE(shown(w, "hy_jb"), QStringLiteral("银卡"));
        // One string covers three columns. In SQL a null in any of them makes the whole
        // concatenation null, so a column left unset fails the comparison too. The password is
        // stored as its digest and not as typed.
        QCOMPARE(one(t.db(), "select hy_mm||'|'||hy_gwbh||'|'||hy_ckbh from hy"),
                 PasswordDigest(QStringLiteral("246810")) + QStringLiteral("|E02|C1"));
        QCOMPARE(one(t.db(), "select count(*) from hyjcmx where hyjcmx_hybh='M300'"), QStringLiteral("3"));
        // What is stored is what acceptedPhoto makes of the picture, so the expected value goes
        // through the same function instead of using the raw bytes.
        QCOMPARE(memberPhoto(t.db(), QStringLiteral("M300")), acceptedPhoto(jpeg()).bytes);
        // The opening amount is also booked as payment lines for the member, whose sum must equal
        // the balance on the card.
        QCOMPARE(one(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_hybh='M300'"), QStringLiteral("300.00"));
    }

    // A photo file is taken only when it is a picture the editor can show,
    // scaled to the stored size; a file far larger than any such picture
    // is not read; each refusal says so and keeps the picture shown.
    void photoFromAFile()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("huge.jpg"));
        const QString text = dir.filePath(QStringLiteral("notes.jpg"));
        const QString large = dir.filePath(QStringLiteral("large.jpg"));
        {
            // The block closes both QFile objects before the editor reads the files, so what was
            // written has reached the disk by then.
            QFile f(big);
            // Resizing gives the file a length of 52,428,800 bytes without writing a picture into
            // it.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(50LL * 1024 * 1024));
            QFile n(text);
            // The name ends in .jpg but the content is plain text, so the refusal has to come from
            // the content and not from the extension.
            QVERIFY(n.open(QIODevice::WriteOnly) && n.write("not a picture") > 0);
            QImage image(1200, 1500, QImage::Format_RGB32);
            // A new QImage has undefined pixels until it is filled.
            image.fill(Qt::gray);
            QVERIFY(image.save(large, "JPG"));
        }
        bool edited = false;
        w.setOpener([&](QWidget* dialog) {
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            // Gives the editor a known picture first, so the loop can tell "kept the old one" from
            // "was empty before and after".
            editor->setPhoto(jpeg());
            for (const QString& refused : {big, text}) {
                editor->choosePhotoFile(refused);
                QCOMPARE(messages.last(), memberMsg::BadPhoto);
                QCOMPARE(editor->photo(), jpeg());
            }
            editor->choosePhotoFile(large);
            QImage kept;
            QVERIFY(kept.loadFromData(editor->photo(), "JPG"));
            // The 1200×1500 source must come out at exactly the stored width and height, and must
            // still decode as a JPEG.
            QCOMPARE(kept.size(), QSize(kPhotoWidth, kPhotoHeight));
            // Two messages for the two refused files: the accepted one added none.
            QCOMPARE(messages.texts().size(), 2);
            edited = true;
        });
        click(&w, "butadd");
        QVERIFY(edited);
    }

    // The editor fits a 1366×768 screen and its photo caption shows whole
    // within the picture's frame.
    void editorFitsA1366x768ScreenWithItsPhotoCaptionWhole()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        bool seen = false;
        w.setOpener([&](QWidget* dialog) {
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            editor->show();
            // The frame around a window is known once the window system has shown it, so
            // frameGeometry is read after the wait.
            QVERIFY(QTest::qWaitForWindowExposed(editor));
            // The height limit is 768 − 40 = 728 pixels, which leaves 40 rows of the screen free.
            // Both measures include the window's title bar and borders.
            QVERIFY2(editor->frameGeometry().width() <= 1366 && editor->frameGeometry().height() <= 768 - 40,
                     qPrintable(QStringLiteral("%1×%2").arg(editor->width()).arg(editor->height())));
            auto* picture = editor->findChild<QLabel*>(QStringLiteral("Image1"));
            QVERIFY(picture);
            QCOMPARE(picture->text(), QStringLiteral("会员照片(鼠标单击操作)"));
            // contentsRect leaves out the label's frame, so a caption running under the border
            // counts as cut off.
            const QRect inside = picture->contentsRect();
            // The text is measured with the label's own alignment and wrapping flags. A caption
            // that wraps onto more lines than fit gives a rectangle taller than the frame, and the
            // containment check below then fails.
            const QRect needed = picture->fontMetrics().boundingRect(
                inside, int(picture->alignment()) | (picture->wordWrap() ? Qt::TextWordWrap : 0), picture->text());
            QVERIFY2(inside.contains(needed), qPrintable(QStringLiteral("%1×%2 in %3×%4")
                                                             .arg(needed.width())
                                                             .arg(needed.height())
                                                             .arg(inside.width())
                                                             .arg(inside.height())));
            seen = true;
        });
        click(&w, "butadd");
        QVERIFY(seen);
    }

    // A refused save keeps the editor open with the message; without any
    // level the editor does not open.
    void refusedAdds()
    {
        TestDatabase t;
        FakeMessages messages;
        // The database is left without levels on purpose: the first click has to stop before a
        // dialog is made, so the counter in the opener stays at 0.
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        int opened = 0;
        w.setOpener([&](QWidget*) { ++opened; });
        click(&w, "butadd");
        QCOMPARE(opened, 0);
        QCOMPARE(messages.last(), memberMsg::NoLevel);

        // The levels are added after the window was built, and the next click must find them
        // without a new window.
        QVERIFY(seedLevelsAndCards(t.db()));
        w.setOpener([&](QWidget* dialog) {
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            // The number is the one box filled in, so the save gets past it and is refused for the
            // empty name.
            type(editor, "ebh", QStringLiteral("M1"));
            click(editor, "butok");
            QCOMPARE(messages.last(), memberMsg::NameEmpty);
            // A widget takes the keyboard focus when its window is shown and active. The opener
            // receives the editor without having to show it, so the focus is demanded only when
            // the editor is visible.
            QVERIFY(editor->findChild<QLineEdit*>("emc")->hasFocus() || !editor->isVisible());
            // A QDialog's result is 0 until it is accepted, so this shows that the refused save
            // did not close the editor with success.
            QCOMPARE(editor->result(), 0);
        });
        click(&w, "butadd");
        QCOMPARE(one(t.db(), "select count(*) from hy"), QStringLiteral("0"));
    }

    // Deleting the selected member with money on the card is refused and
    // the list still shows it; the loss button follows the row and toggles.
    void deleteAndLoss()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(addMember(session(t.db()), draft(QStringLiteral("M1"))).saved);
        // The balance is set directly in the table, so the refusal tested next depends on the
        // money alone and not on how it was paid in.
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=20"));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QCOMPARE(w.currentNumber(), QStringLiteral("M1"));
        click(&w, "butdel");
        // The order matters: the question comes first, and the balance is checked after it has
        // been answered with yes.
        QCOMPARE(messages.texts(), QStringList({memberMsg::AskDelete, memberMsg::HasBalance}));
        QCOMPARE(w.members().rowCount(), 1);
        QCOMPARE(one(t.db(), "select count(*) from hy"), QStringLiteral("1"));

        QCOMPARE(w.findChild<QPushButton*>("butgs")->text(), QStringLiteral("挂失"));
        click(&w, "butgs");
        QCOMPARE(one(t.db(), "select hy_zt from hy"), QStringLiteral("挂失"));
        // The list is read again after the change, and the same member must stay current, since
        // the button's caption below follows the current row.
        QCOMPARE(w.currentNumber(), QStringLiteral("M1"));
        QCOMPARE(w.findChild<QPushButton*>("butgs")->text(), QStringLiteral("撤消挂失"));
    }

    // In a chain the window lists the head office's members, also one of a
    // level the branch does not know, with their balances there; a transfer
    // and a loss report change them there and the list shows it, the
    // branch's own copy of the member standing as it was; count cards are
    // not offered.
    void inAChain()
    {
        TestDatabase t;
        TestDatabase office(QStringLiteral("member office"));
        QVERIFY(office.isValid());
        QVERIFY(seedLevelsAndCards(t.db()));
        QVERIFY(addMember(session(t.db()), draft(QStringLiteral("M1"))).saved);
        // The branch's copy holds 20 and the head office's 345.67, so a value read from or written
        // to the wrong database shows up at once.
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=20"));
        // the head office's own levels, G7 among them
        QVERIFY(lume::test::exec(office.db(), "insert into hyjb (hyjb_bh,hyjb_mc) values ('G1','金卡'),('G7','集团卡')"));
        QVERIFY(lume::test::exec(office.db(), "insert into hy (hy_bh,hy_mc,hy_lxbh,hy_zt,hy_jb,hy_jbbh,hy_kye,hy_mm) "
                                              "values ('M1','周会员','cz','正常','金卡','G1',345.67,' '),"
                                              "('M2','吴会员','cz','正常','集团卡','G7',12,' ')"));
        FakeMessages messages;
        MemberSession s = chainSession(t.db(), office);
        QVERIFY(s.db.isOpen());
        {
            // The window lives in its own block so that it is destroyed before endChainSession
            // ends the session it works on.
            MemberWindow w(s);
            QCOMPARE(w.members().rowCount(), 2);
            QCOMPARE(w.currentNumber(), QStringLiteral("M1"));
            QCOMPARE(shown(w, "hy_kye"), QStringLiteral("345.67"));
            auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pages"));
            // The count-card page still exists in a chain, with its tab hidden. The renewal button
            // stays enabled and answers with a message instead.
            QVERIFY(!pages->isTabVisible(pages->indexOf(w.countBalances())));
            click(&w, "butjcxf");
            QCOMPARE(messages.last(), hotel::members::moneyMsg::ChainCountCards);

            w.setOpener([&](QWidget* dialog) {
                auto* transfer = qobject_cast<TransferDialog*>(dialog);
                QVERIFY(transfer);
                // 345.67 − 45.67 leaves 300.00 on M1, and 12 + 45.67 gives 57.67 on M2; both are
                // checked below in the head office's table.
                type(transfer, "eje", QStringLiteral("45.67"));
                type(transfer, "ekh", QStringLiteral("M2"));
                QVERIFY(transfer->confirm());
            });
            click(&w, "butzz");
            QCOMPARE(one(office.db(), "select string_agg(hy_bh||':'||hy_kye,',' order by hy_bh) from hy"),
                     QStringLiteral("M1:300.00,M2:57.67"));
            // One transfer writes two rows to hyzz.
            QCOMPARE(one(office.db(), "select count(*) from hyzz"), QStringLiteral("2"));
            QCOMPARE(shown(w, "hy_kye"), QStringLiteral("300.00"));
            click(&w, "butgs");
            QCOMPARE(one(office.db(), "select hy_zt from hy where hy_bh='M1'"), QStringLiteral("挂失"));
            QCOMPARE(w.findChild<QPushButton*>("butgs")->text(), QStringLiteral("撤消挂失"));
            // The branch's row must show neither the transfer nor the loss report: still 正常, still
            // 20.00, and no rows in its own hyzz.
            QCOMPARE(one(t.db(), "select hy_bh||':'||hy_zt||':'||hy_kye||'/'||(select count(*) from hyzz) from hy"),
                     QStringLiteral("M1:正常:20.00/0"));

            // a member of a level the branch does not know keeps it when changed here
            w.grid()->setCurrentIndex(w.members().index(1, 0));
            QCOMPARE(w.currentNumber(), QStringLiteral("M2"));
            w.setOpener([&](QWidget* dialog) {
                auto* editor = qobject_cast<MemberEditor*>(dialog);
                QVERIFY(editor);
                // G7 exists in the head office's levels alone, so the editor must offer the
                // member's own level even though the branch's table lacks it. Otherwise saving the
                // name would move the member to another level.
                QCOMPARE(editor->findChild<QComboBox*>("cjb")->currentText(), QStringLiteral("集团卡"));
                type(editor, "emc", QStringLiteral("吴会员改"));
                QVERIFY(editor->save());
            });
            click(&w, "butedit");
            QCOMPARE(one(office.db(), "select hy_mc||':'||hy_jb||':'||hy_jbbh from hy where hy_bh='M2'"),
                     QStringLiteral("吴会员改:集团卡:G7"));
        }
        endChainSession(s);
    }

    // The advanced query and the balance list fill the one member list.
    void queriesShareTheList()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft a = draft(QStringLiteral("M1"));
        a.phone = QStringLiteral("0571-1");
        // 800 puts M1 outside the 0 to 100 balance range used further down, which leaves M2 as the
        // one match.
        a.amount = QStringLiteral("800");
        QVERIFY(addMember(session(t.db()), a).saved);
        QVERIFY(addMember(session(t.db()), draft(QStringLiteral("M2"))).saved);
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QCOMPARE(w.members().rowCount(), 2);
        w.setOpener([&](QWidget* dialog) {
            auto* query = qobject_cast<AdvancedQueryDialog*>(dialog);
            QVERIFY(query);
            type(query, "edh", QStringLiteral("0571-1"));
            click(query, "butok");
        });
        click(&w, "butgjcx");
        QCOMPARE(w.members().rowCount(), 1);
        QCOMPARE(shown(w, "hy_bh"), QStringLiteral("M1"));
        // a range it cannot read is named, and the list stays as it was
        w.setOpener([&](QWidget* dialog) {
            auto* query = qobject_cast<AdvancedQueryDialog*>(dialog);
            QVERIFY(query);
            query->findChild<QCheckBox*>("Check_jf")->setChecked(true);
            // The lower bound can be read and the upper one cannot, so a single bad end is enough
            // to refuse the range.
            type(query, "ejf1", QStringLiteral("0"));
            type(query, "ejf2", QStringLiteral("十"));
            click(query, "butok");
            QCOMPARE(messages.last(), QStringLiteral("会员积分的数值有误，请重新输入！"));
        });
        click(&w, "butgjcx");
        QCOMPARE(w.members().rowCount(), 1);

        BalanceList* list = w.balanceList();
        QVERIFY(list);
        list->findChild<QCheckBox*>("check_ye")->setChecked(true);
        type(list, "eje1", QStringLiteral("0"));
        type(list, "eje2", QStringLiteral("100"));
        click(list, "butzygw");
        // The list held M1 alone before this search and holds M2 alone after it, so a search
        // starts from all members and does not narrow the rows already listed.
        QCOMPARE(w.members().rowCount(), 1);
        QCOMPARE(shown(w, "hy_bh"), QStringLiteral("M2"));
        // With the box ticked, an empty bound is an error and does not mean "no limit"; the rows
        // found before stay listed.
        type(list, "eje2", QString());
        click(list, "butzygw");
        QCOMPARE(messages.last(), QStringLiteral("金额有误!"));
        QCOMPARE(shown(w, "hy_bh"), QStringLiteral("M2"));
    }

    // Modify fills the editor from the selected member and keeps the card
    // number, card type, opening date (a change never writes it), chip id
    // and passwords closed.
    void modifyFillsTheEditor()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft(QStringLiteral("M7"));
        d.mobile = QStringLiteral("13900000000");
        QVERIFY(addMember(session(t.db()), d).saved);
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        w.setOpener([&](QWidget* dialog) {
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            QCOMPARE(editor->findChild<QLineEdit*>("ebh")->text(), QStringLiteral("M7"));
            QCOMPARE(editor->findChild<QLineEdit*>("esj")->text(), QStringLiteral("13900000000"));
            for (const char* name : {"ebh", "eid", "emm", "emm1"})
                QVERIFY2(!editor->findChild<QLineEdit*>(name)->isEnabled(), name);
            QVERIFY(!editor->findChild<QComboBox*>("clx")->isEnabled());
            QVERIFY(!editor->findChild<QDateEdit*>("edate1")->isEnabled());
            // The mobile number is left open for changes. It is checked below in the table and
            // again in the list, which must have been read anew after the save.
            type(editor, "esj", QStringLiteral("13911111111"));
            click(editor, "butok");
        });
        click(&w, "butedit");
        QCOMPARE(one(t.db(), "select hy_sj from hy"), QStringLiteral("13911111111"));
        QCOMPARE(shown(w, "hy_sj"), QStringLiteral("13911111111"));
    }

    // The record pages: a top-up found within its days (the last day whole),
    // count-card balances by item, a member's bill and its lines; the
    // rights string removes the top-up page.
    void recordPages()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft(QStringLiteral("M5"));
        d.amount = QStringLiteral("120");
        d.countCard = QStringLiteral("C1");
        QVERIFY(addMember(session(t.db()), d).saved);
        // The bill is put straight into the table with a closing time of 22:00 on 5 March, late
        // enough to be missed if the end date meant the start of that day.
        QVERIFY(lume::test::insertRow(t.db(), "zdjlkf",
                                      {{"zdjl_zdh", "ZD01"}, {"zdjl_hybh", "M5"}, {"zdjl_xfje", "88"},
                                       {"zdjl_ldsj", "2024-03-05 22:00:00"}}));
        // The line belongs to the bill through its number: Xfxx_jzdh here equals zdjl_zdh above.
        QVERIFY(lume::test::insertRow(t.db(), "xfxxedkf",
                                      {{"Xfxx_xh", "L1"}, {"Xfxx_jzdh", "ZD01"}, {"Xfxx_xmmc", "中药足浴"}, {"Xfxx_xfje", "88"}}));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        RecordPage* topUps = w.topUps();
        QVERIFY(topUps);
        topUps->findChild<QDateEdit*>("date2")->setDate(QDate(2024, 3, 5));
        topUps->search();
        // The row found is the opening amount of 120, which adding the member booked as a top-up.
        // Moving the end date back to 4 March must lose it.
        QCOMPARE(topUps->rows().rowCount(), 1);
        QCOMPARE(topUps->rows().text(0, topUps->rows().columnOf("hycz_czje")), QStringLiteral("120.00"));
        topUps->findChild<QDateEdit*>("date2")->setDate(QDate(2024, 3, 4));
        topUps->search();
        QCOMPARE(topUps->rows().rowCount(), 0);

        w.findChild<QLineEdit*>("exmmc")->setText(QStringLiteral("足浴"));
        w.countBalances()->search();
        // The box takes part of an item's name, and one item on the member's count card matches.
        QCOMPARE(w.countBalances()->rows().rowCount(), 1);

        w.bills()->findChild<QDateEdit*>("date8")->setDate(QDate(2024, 3, 5));
        w.bills()->searchBox()->setText(QStringLiteral("M5"));
        w.bills()->search();
        QCOMPARE(w.bills()->rows().rowCount(), 1);
        w.showBillLines(0);
        QCOMPARE(w.billLines().rowCount(), 1);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'|')));

        // Position 9 holds "1" here. The top-up page is then not created and its accessor returns
        // null, while the transfer page stays.
        const MemberSession noTopUps = session(t.db(), QStringLiteral("222222221222"));
        MemberWindow without(noTopUps);
        QVERIFY(!without.topUps());
        QVERIFY(without.transfers());
    }

    // The desk settles with a member card meanwhile: the window brought to
    // the front, or a record page opened, shows the balance and points as
    // they are now, the list's order and the current member kept; a member
    // deleted meanwhile leaves the list.
    // A header click orders by the column's type: a text column as texts
    // however its cells read, an amount column by value, a date by time.
    void sortingFollowsTheColumnsType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("descending");
        // Compared as texts, "1x" comes before "100" in descending order because x sorts above 0,
        // and "09" comes last. Compared as numbers, 100 would have led.
        QTest::newRow("text holding numbers") << "hy_dh" << QStringList({"20", "1x", "100", "09"});
        // Compared as texts, 9.50 would stand above 20.00 and 100.00.
        QTest::newRow("amount") << "hy_kye" << QStringList({"100.00", "20.00", "9.50", "0.00"});
        // The missing date counts as the earliest one, so it ends the descending order and opens
        // the ascending one.
        QTest::newRow("date") << "hy_sr" << QStringList({"2001-01-02", "1999-12-31", "1990-06-01", ""});
    }
    void sortingFollowsTheColumnsType()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, descending);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        // Each row holds the member number, phone, balance and birthday. The empty birthday is
        // inserted as null, since an empty string is not a valid date.
        const char* rows[][4] = {{"M1", "20", "20", "1999-12-31"}, {"M2", "1x", "9.5", "2001-01-02"},
                                 {"M3", "100", "100", ""}, {"M4", "09", "0", "1990-06-01"}};
        for (const auto& r : rows)
            QVERIFY(lume::test::exec(t.db(), QStringLiteral("insert into hy (hy_bh,hy_mc,hy_jbbh,hy_jb,hy_dh,hy_kye,hy_sr) values "
                                                            "('%1','会员','G1','金卡','%2',%3,%4)")
                                                 .arg(QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2]),
                                                      *r[3] ? QStringLiteral("'%1'").arg(QLatin1String(r[3]))
                                                            : QStringLiteral("null"))));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        const int column = w.members().columnOf(field);
        // Reads the column from the model on each call, so the same lambda shows the order before
        // and after a sort.
        const auto listed = [&w, column] {
            QStringList out;
            for (int i = 0; i < w.members().rowCount(); ++i) out << w.members().text(i, column);
            return out;
        };
        w.sortBy(w.members(), column);
        QCOMPARE(listed(), descending);
        // A second sort on the same column turns the direction round. The four values differ from
        // each other, so the ascending order is exactly the reverse of the descending one.
        w.sortBy(w.members(), column);
        QStringList ascending = descending;
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(listed(), ascending);
    }

    void listReadAgainWhenBroughtToTheFront()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        for (const char* number : {"M5", "M6", "M7"}) {
            MemberDraft d = draft(QString::fromLatin1(number));
            d.amount = QStringLiteral("120");
            QVERIFY(addMember(session(t.db()), d).saved);
        }
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        w.sortBy(w.members(), w.members().columnOf("hy_bh"));   // descending: M7, M6, M5
        const auto listed = [&w] {
            QStringList out;
            for (int i = 0; i < w.members().rowCount(); ++i)
                out << w.members().text(i, w.members().columnOf("hy_bh"));
            return out;
        };
        QCOMPARE(listed(), QStringList({"M7", "M6", "M5"}));
        // The member chosen sits in the middle row. When M7 is deleted later it moves from row 1
        // to row 0, so the window has to find it again by its number and not by its row.
        w.grid()->setCurrentIndex(w.members().index(1, 0));
        QCOMPARE(w.currentNumber(), QStringLiteral("M6"));
        // Another window is made active first, so that bringing the member window forward is a
        // real change of activation.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.show();

        // Writes the balance and points directly to the table, past the window, as another station
        // would.
        const auto settle = [&t](const char* balance, const char* points) {
            QVERIFY(lume::test::exec(t.db(), QStringLiteral("update hy set hy_kye=%1,hy_jf=%2 where hy_bh='M6'")
                                                 .arg(QLatin1String(balance), QLatin1String(points))));
        };
        settle("20.50", "35");
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Activation arrives through the event loop, so the comparison is repeated until it holds
        // or times out. The values after it need no waiting, because the same reading brought
        // them.
        QTRY_COMPARE(shown(w, "hy_kye"), QStringLiteral("20.50"));
        QCOMPARE(shown(w, "hy_jf"), QStringLiteral("35.00"));
        QCOMPARE(w.currentNumber(), QStringLiteral("M6"));
        QCOMPARE(listed(), QStringList({"M7", "M6", "M5"}));

        settle("7.00", "40");
        QVERIFY(lume::test::exec(t.db(), "delete from hy where hy_bh='M7'"));
        auto* pages = w.findChild<QTabWidget*>("pages");
        QVERIFY(pages);
        // The window is already active here, so the change of page is what has to read the list
        // again. It does so within the call, and the plain comparisons below rely on that.
        pages->setCurrentWidget(w.topUps());
        QCOMPARE(shown(w, "hy_kye"), QStringLiteral("7.00"));
        QCOMPARE(shown(w, "hy_jf"), QStringLiteral("40.00"));
        QCOMPARE(listed(), QStringList({"M6", "M5"}));
        QCOMPARE(w.currentNumber(), QStringLiteral("M6"));
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'|')));
    }

    // A level the settings program adds, or a name it changes, shows in the
    // level trees and the count page's box when the window comes to the
    // front or on F5, the level chosen kept; every name fits its tree. A
    // top-up made at the desk meanwhile shows on the top-up page searched.
    void levelsAndTopUpsReadAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("brought to the front") << "front";
        QTest::newRow("F5") << "F5";
    }
    void levelsAndTopUpsReadAgain()
    {
        QFETCH(QString, how);
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        MemberDraft d = draft(QStringLiteral("M5"));
        d.amount = QStringLiteral("120");
        QVERIFY(addMember(session(t.db()), d).saved);
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        // A fixed size gives the level tree a known width for the check of the names at the end.
        w.resize(1366, 700);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.show();
        // Lists the names under the tree's first top-level item, in the order shown; a tree
        // without that item gives an empty list.
        const auto levels = [](QTreeWidget* tree) {
            QStringList out;
            QTreeWidgetItem* root = tree->topLevelItem(0);
            for (int i = 0; root && i < root->childCount(); ++i) out << root->child(i)->text(0);
            return out;
        };
        QTreeWidget* tree = w.levelTree();
        QCOMPARE(levels(tree), QStringList({"金卡", "银卡"}));
        // Chooses the second level. It has to be current again after the tree has been filled
        // anew.
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        auto* pages = w.findChild<QTabWidget*>("pages");
        pages->setCurrentWidget(w.topUps());
        w.topUps()->search();
        QCOMPARE(w.topUps()->rows().rowCount(), 1);   // the opening balance
        pages->setCurrentIndex(0);

        QVERIFY(lume::test::exec(t.db(), "insert into hyjb(hyjb_bh,hyjb_mc,hyjb_je) values ('G3','年度至尊钻石贵宾会员卡',0)"));
        QVERIFY(lume::test::exec(t.db(), "update hyjb set hyjb_mc='白金卡' where hyjb_bh='G1'"));
        // The top-up page is opened before the new top-up is booked, so opening it cannot be what
        // shows the second row. That has to come from the activation or from F5.
        pages->setCurrentWidget(w.topUps());
        using namespace lume::hotel::members;
        QVERIFY(topUpMember(t.db(), TopUpRequest{"M5", Money::parse("50"), Money::parse("50"), QStringLiteral("现金"),
                                                 QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow})
                    .done);
        // Both ways must lead to the same result, so everything after this branch is shared by the
        // two data rows.
        if (how == u"F5") {
            QTest::keyClick(&w, Qt::Key_F5);
        } else {
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
        }
        QTRY_COMPARE(levels(tree), QStringList({"白金卡", "银卡", "年度至尊钻石贵宾会员卡"}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("银卡"));
        QCOMPARE(levels(w.balanceList()->levelTree()), levels(tree));
        auto* box = w.countBalances()->findChild<QComboBox*>("cjb");
        QStringList boxed;
        for (int i = 0; i < box->count(); ++i) boxed << box->itemText(i);
        // The box starts with an entry for all types, followed by the same levels in the same
        // order as the tree.
        QCOMPARE(boxed, QStringList({"所有类型", "白金卡", "银卡", "年度至尊钻石贵宾会员卡"}));
        // The opening 120 and the 50 just booked. The page had been searched before, and that
        // search is repeated without a click.
        QCOMPARE(w.topUps()->rows().rowCount(), 2);
        // Back on the first page, with pending events handled, so the tree has its final layout
        // before its rows are measured.
        pages->setCurrentIndex(0);
        QCoreApplication::processEvents();
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(0)->child(i);
            const QRect r = tree->visualItemRect(item);
            // The left edge of the item's rectangle includes the tree's indentation, and the
            // viewport leaves out frame and scroll bar, so the sum tells whether the name shows in
            // full.
            QVERIFY2(r.left() + tree->fontMetrics().horizontalAdvance(item->text(0)) <= tree->viewport()->width(),
                     qPrintable(item->text(0)));
        }
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'|')));
    }

    // The footer counts and sums the list; header clicks share one direction
    // over the grids, descending first, amounts sorting as numbers; the
    // member list exports to a spreadsheet.
    void sortingAndExport()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        for (const char* number : {"M1", "M2", "M3"}) QVERIFY(addMember(session(t.db()), draft(QString::fromLatin1(number))).saved);
        // 90 + 1000 + 200 gives the 1290.00 in the footer. The values also tell the two ways of
        // sorting apart: as texts 90 would stand above 1000.
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=case hy_bh when 'M1' then 90 when 'M2' then 1000 else 200 end"));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        // The label is looked up inside the first page, so a label of the same name on another
        // page cannot be picked instead.
        auto* footer = w.findChild<QTabWidget*>("pages")->widget(0)->findChild<QLabel*>("labsum");
        QVERIFY(footer);
        QVERIFY2(footer->text().startsWith(QStringLiteral("共3条记录    卡内余额：1290.00")), qPrintable(footer->text()));
        const int balance = w.members().columnOf(QStringLiteral("hy_kye"));
        // The header's signal is emitted directly, which works without showing the window or
        // aiming the mouse at a section.
        w.grid()->horizontalHeader()->sectionClicked(balance);
        QCOMPARE(w.members().text(0, balance), QStringLiteral("1000.00"));
        QCOMPARE(w.members().text(2, balance), QStringLiteral("90.00"));
        // This is the first click on the balance list's own header, yet it turns the order to
        // ascending: the direction is shared, and both grids show the same rows.
        w.balanceList()->grid()->horizontalHeader()->sectionClicked(balance);
        QCOMPARE(w.members().text(0, balance), QStringLiteral("90.00"));

        QTemporaryDir dir;
        w.setExportChooser([&](const QString& offered) {
            // A failing QCOMPARE runs a plain return, which does not compile in a lambda that
            // returns a string. The inner lambda returns nothing, so the check can stand there.
            [&] { QCOMPARE(offered, QStringLiteral("会员资料.xls")); }();
            return dir.filePath(offered);
        });
        click(w.findChild<QTabWidget*>("pages")->widget(0), "butexport");
        // The name offered ends in .xls, but the file written ends in .xlsx: the export settles
        // the extension itself, so the path chosen is not the exact path of the result.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("会员资料.xlsx"))));
    }

    // The staff picker hands back "无" for an empty staff list; a cancel
    // keeps the earlier choice.
    void staffPicker()
    {
        TestDatabase t;
        const MemberSession s = session(t.db());
        // The picker works on this variable by reference. It starts with an earlier choice, so the
        // cancel below has something to leave alone.
        PickedStaff picked{QStringLiteral("E9"), QStringLiteral("旧人")};
        {
            StaffPicker p(s, picked);
            click(&p, "butcancel");
        }
        QCOMPARE(picked.name, QStringLiteral("旧人"));
        {
            StaffPicker p(s, picked);
            click(&p, "butok");
        }
        // Both the code and the name become 无, which joined give 无无; the earlier choice is
        // replaced and not kept when OK is pressed on an empty list.
        QCOMPARE(picked.code + picked.name, QStringLiteral("无无"));
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included after the
// class, which the next line does.
LUME_TEST_MAIN(MemberWindowTest)
#include "test_memberwindow.moc"
