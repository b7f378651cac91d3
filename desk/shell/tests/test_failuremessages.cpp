// A database failure meeting a window shows the window's own message and
// never the driver's text.
#include <QSqlQuery>
#include <memory>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/guestservices/ui/addressbookwindow.h"
#include "desk/settlement/ui/hourlyconversionwindow.h"
#include "desk/settlement/ui/mergebillswindow.h"
#include "desk/settlement/ui/settlementwindow.h"
#include "desk/settlement/ui/splitbillswindow.h"
#include "foundation/db/failuremessage.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace lume::test;

namespace {

// Each value picks one constructor call in open(), and the data rows carry it as a column.
// Covering another window takes a value here, a case there and a row in the table.
enum class Window { MergeBills, SplitBills, HourlyConversion, AddressBook, Settlement };

// Opens the window as its command does; what it reads on opening fails.
void open(Window window, Session& session)
{
    const DeskServices services;
    switch (window) {
    case Window::MergeBills: MergeBillsWindow(session, {}); break;
    // The windows are unnamed temporaries, gone at the end of their statement, so the failing read
    // has to happen during construction to be noticed. The braces matter here:
    // SplitBillsWindow(session); would declare a variable called session instead of using the
    // parameter.
    case Window::SplitBills: SplitBillsWindow{session}; break;
    case Window::HourlyConversion: HourlyConversionWindow(session, services); break;
    case Window::AddressBook: {
        // The braces of this case end the scope of memory before the next case label, and memory
        // outlives the window built on it.
        AddressBookMemory memory;
        AddressBookWindow(session, services, memory);
        break;
    }
    case Window::Settlement: SettlementWindow(session, services, QStringLiteral("B301")); break;
    }
}

} // namespace

// Has to stand at global scope and ahead of the class, because addColumn and QFETCH need the enum
// known to the meta-type system.
Q_DECLARE_METATYPE(Window)

class FailureMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void windowShowsItsOwnMessage_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("brokenTable");
        QTest::addColumn<QString>("message");
        QTest::newRow("merge bills") << Window::MergeBills << "kfdjxx" << kReadFailed;
        QTest::newRow("split bills") << Window::SplitBills << "kfdjxx" << kReadFailed;
        QTest::newRow("hourly to whole day") << Window::HourlyConversion << "kfdjxx" << kReadFailed;
        QTest::newRow("address book") << Window::AddressBook << "phonelx" << kReadFailed;
        QTest::newRow("settlement") << Window::Settlement << "fkfs"
                                    << QStringLiteral("读取结账信息失败：请重试！");
    }

    void windowShowsItsOwnMessage()
    {
        QFETCH(Window, window);
        QFETCH(QString, brokenTable);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        StayOptions stay;
        stay.rooms = {StayRoom{.room = QStringLiteral("B301")}};
        QVERIFY(registerStay(t.db(), stay).ok);
        // The stay is registered before this, while the table still has its name. After the
        // rename, kfdjxx to kfdjxx_gone for example, a query naming the old table fails although
        // the connection still works.
        QVERIFY(exec(t.db(), QStringLiteral("alter table %1 rename to %1_gone").arg(brokenTable)));
        auto session = deskSession(t.db());
        FakeMessages messages;

        open(window, *session);

        QVERIFY2(messages.saw(message), qPrintable(messages.texts().join(u'|')));
        for (const QString& shown : messages.texts()) {
            QVERIFY2(!shown.contains(brokenTable, Qt::CaseInsensitive), qPrintable(shown));
            // PostgreSQL words a missing table as "ERROR: relation ... does not exist", so these
            // two words would betray driver text even if the table name had been cut out.
            QVERIFY2(!shown.contains(QStringLiteral("ERROR")) && !shown.contains(QStringLiteral("relation")),
                     qPrintable(shown));
        }
    }
};

LUME_TEST_MAIN(FailureMessagesTest)
#include "test_failuremessages.moc"
