// The customer window through its controls: the dialog's save with F9 and its
// phone check, the blacklist tab, a deletion refused without the right, and
// the export of the tab in view.
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "foundation/base/clock.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/customers/ui/customerswindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::FakeMessages;
using lume::test::scalar;
using lume::test::TestDatabase;

// Drives one CustomersWindow through a single long scenario in which each step starts from the
// rows the step before left behind, so the order of the blocks matters. Message boxes are replaced
// by FakeMessages: answers are queued before the call that asks, and the last text shown can be
// read afterwards. Row counts of the window's models show whether each action reached the lists.
class CustomersWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void throughTheWindow()
    {
        TestDatabase t;
        FakeMessages messages;
        // Not const, because the rights are changed further down while the window stays open.
        RunValues run = runOn(t.db(), "2222222221222");
        CustomersWindow w(run);
        w.show();
        QCOMPARE(w.customers().rowCount(), 0);

        // the dialog: a second customer with a taken phone is refused, then saved with its own
        for (const QString& phone : {QStringLiteral("13900000001"), QStringLiteral("13900000001"), QStringLiteral("13900000002")}) {
            w.addCustomer();
            auto* dialog = w.findChild<CustomerDialog*>();
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>("EdtLxdh")->setText(phone);
            // The names become 客1, 客1 and 客2, from the last digit of the phone.
            dialog->findChild<QLineEdit*>("EdtKhxm")->setText(QStringLiteral("客") + phone.right(1));
            QTest::keyClick(dialog, Qt::Key_F9);
            // Still visible after F9 means the save was refused, which happens in the second round
            // only; the dialog is then closed by hand.
            if (dialog->isVisible()) {
                QCOMPARE(messages.last(), QStringLiteral("联系电话已存在,请更换其它联系电话"));
                dialog->reject();
            }
            // The closed dialog disappears only once events are processed. Without this wait, the
            // next round's findChild() could return the old one.
            QTRY_VERIFY(!w.findChild<CustomerDialog*>());
        }
        // Three attempts leave two customers, since the repeated phone was refused.
        QCOMPARE(w.customers().rowCount(), 2);

        // onto the blacklist and off it again
        w.customerGrid()->selectRow(0);
        messages.queueAnswers({MsgYes});
        w.blacklistSelected();
        // The blacklisted customer leaves the first list, so 2 becomes 1, and turns up in the list
        // of the second tab.
        QCOMPARE(w.customers().rowCount(), 1);
        w.tabs()->setCurrentIndex(1);
        QCOMPARE(w.blacklist().rowCount(), 1);
        QTemporaryDir out;
        // Takes the place of a file dialog: the offered name is kept, its extension becomes .xlsx
        // and the folder is the temporary one, removed at the end of the test.
        w.exportFileChooser = [&](const QString& offered) {
            return out.filePath(QFileInfo(offered).completeBaseName() + QStringLiteral(".xlsx"));
        };
        w.exportTab();
        QVERIFY(QFileInfo::exists(out.filePath("黑名单信息.xlsx")));
        w.blacklistGrid()->selectRow(0);
        messages.queueAnswers({MsgYes});
        w.unblacklistSelected();
        QCOMPARE(w.blacklist().rowCount(), 0);
        w.tabs()->setCurrentIndex(0);
        QCOMPARE(w.customers().rowCount(), 2);

        // deleting needs its right
        w.customerGrid()->selectRow(0);
        // The question is answered with yes, so the refusal that follows comes from the missing
        // right and not from the user.
        messages.queueAnswers({MsgYes});
        w.deleteSelected();
        QCOMPARE(messages.last(), QStringLiteral("您无此操作权限"));
        QCOMPARE(w.customers().rowCount(), 2);
        // The same window must accept the deletion now, which shows that it looks at the current
        // rights instead of those it was opened with.
        run.rights = QStringLiteral("2222222222222");
        w.customerGrid()->selectRow(0);
        messages.queueAnswers({MsgYes});
        w.deleteSelected();
        QCOMPARE(w.customers().rowCount(), 1);
        // Confirms in the table what the list shows: one of two customers is left.
        QCOMPARE(scalar(t.db(), "select count(*) from cust"), QStringLiteral("1"));
    }
};

LUME_TEST_MAIN(CustomersWindowTest)
#include "test_customerswindow.moc"
