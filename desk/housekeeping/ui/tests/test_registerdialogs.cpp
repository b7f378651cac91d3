// The registration dialogs as a clerk uses them: a record opened for a
// change and confirmed untouched is written back as it was, column by
// column; the required fields are asked for in the form's order; Enter
// walks the fields a clerk types into.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeEdit>

#include "desk/domain/session.h"
#include "desk/housekeeping/registers.h"
#include "desk/housekeeping/ui/registerdialogs.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::housekeeping;
using namespace lume::test;

// Runs the housekeeping register dialogs against a test database and checks them from outside,
// through their widgets, their saved() signal and the rows left in the tables. init() builds the
// database, the session and the message recorder anew for each test row, and cleanup() drops them,
// so a count of 0 or 1 rows in a table holds whatever ran before. Most tests are table-driven: a
// _data slot lists the cases and the slot of the same name plays one. Two free helpers read a
// stored row and turn it into texts that can be compared.
Q_DECLARE_METATYPE(lume::desk::housekeeping::Register)

namespace {

// The clock is set to this moment for the whole class. The dates in the stored rows all differ
// from it, such as 09:15:30 against 10:00:00 on the same day, so a dialog that wrote the present
// time over a stored one would be caught.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 0, 0));

// Table and column names cannot be bound in SQL, so they are put into the text and only the key is
// bound. A failed query or an absent row gives an empty record. valuesOf() then yields "column="
// without a value, so a vanished row still fails the comparison.
QSqlRecord recordOf(const QSqlDatabase& db, const QString& table, const QString& keyColumn, const QString& key)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from %1 where %2=:k").arg(table, keyColumn));
    q.bindValue(QStringLiteral(":k"), key);
    // record() carries field values only while the query stands on a row, hence next() before it.
    if (!q.exec() || !q.next()) return {};
    return q.record();
}

// The columns' values of a row, as "column=value" texts.
QStringList valuesOf(const QSqlRecord& r, const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns) {
        const QVariant v = r.value(c);
        // The column name goes into each text so that a failed comparison tells which column
        // changed. ISODate stops at whole seconds, as in "fjql_qldatetime=2024-03-05T09:15:30", so
        // a difference in milliseconds does not count.
        out << c + u'=' + (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate) : v.toString());
    }
    return out;
}

} // namespace

class RegisterDialogsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<FakeMessages> m_messages;
    // Stands in for "#id" in the stored rows; init() chooses it afresh from the ID types of the
    // new database.
    QString m_idType;
    QSqlDatabase db() const { return m_t->db(); }

private slots:
    void initTestCase()
    {
        // Set before the first init(), so code that reads LUME_HOME during the tests finds the
        // temporary directory, which is removed along with the test object.
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(kNow, true);
    }
    void cleanupTestCase() { Clock::reset(); }
    void init()
    {
        m_t = std::make_unique<TestDatabase>();
        QVERIFY2(m_t->isValid(), qPrintable(m_t->error()));
        m_session = deskSession(db());
        m_session->account.code = QStringLiteral("888");
        m_messages = std::make_unique<FakeMessages>();
        QVERIFY(insertRow(db(), "cardtype", {{"cardtype_bh", "T2"}, {"cardtype_mc", "护照"}, {"cardtype_mr", "N"}}));
        const QStringList types = idTypes(db());
        QVERIFY(types.size() >= 2);
        // Were the stored row to use the first type, a dialog that ignored the stored value and
        // kept its default would write back the same text and pass unnoticed.
        m_idType = types[1];   // not the one a new form offers first
    }
    void cleanup()
    {
        // The reverse of the order in init(): the session was made from the database's connection,
        // so the database goes last.
        m_messages.reset();
        m_session.reset();
        m_t.reset();
    }

    // The registers offer the ID types in the order the settings program
    // gives them, as the check-in window does: "9" before "10".
    void idTypesInTheirDisplayOrder()
    {
        // "10" goes in first and with the lower code, and as text it also sorts before "9". Order
        // of insertion, of code or of text would each put this type first; only comparing the
        // values as numbers passes.
        QVERIFY(insertRow(db(), "cardtype", {{"cardtype_bh", "T3"}, {"cardtype_mc", "军官证"}, {"cardtype_mr", "N"},
                                             {"cardtype_bz", "10"}}));
        QVERIFY(insertRow(db(), "cardtype", {{"cardtype_bh", "T4"}, {"cardtype_mc", "港澳通行证"}, {"cardtype_mr", "N"},
                                             {"cardtype_bz", "9"}}));
        const QStringList types = idTypes(db());
        // indexOf() gives -1 for an absent type, which would count as lying before the other one,
        // so presence is checked first.
        QVERIFY(types.indexOf(QStringLiteral("港澳通行证")) >= 0);
        QVERIFY2(types.indexOf(QStringLiteral("港澳通行证")) < types.indexOf(QStringLiteral("军官证")),
                 qPrintable(types.join(u',')));
    }

    void unchangedRecordIsWrittenBackAsItWas_data()
    {
        QTest::addColumn<Register>("kind");
        QTest::addColumn<QString>("table");
        // the row as stored: column, value
        QTest::addColumn<QStringList>("row");
        QTest::newRow("cleaning") << Register::Cleaning << "fjql"
                                  << QStringList{"fjql_fjh", "B303", "fjql_lx", "离店清理", "fjql_ygmc", "小王",
                                                 "fjql_ygbh", "Y01", "fjql_bz", "换床单",
                                                 "fjql_qldatetime", "2024-03-05T09:15:30"};
        QTest::newRow("matters") << Register::Matters << "sxgl"
                                 << QStringList{"sxgl_sxlx", "客人意见", "sxgl_sxzt", "已处理", "sxgl_fjh", "B304",
                                                "sxgl_ygxm", "小李", "sxgl_ygbh", "Y02", "sxgl_nr", "空调太吵"};
        QTest::newRow("lost property")
            << Register::LostProperty << "lostxx"
            << QStringList{"lostxx_fjh", "B305", "lostxx_zdh", "ZD01", "lostxx_zjlx", "#id", "lostxx_zjbh", "110101",
                           "lostxx_bkxm", "张三", "lostxx_lxdh", "13900000000", "lostxx_ygxm", "小王", "lostxx_ygbh", "Y01",
                           "lostxx_date", "2024-03-04", "lostxx_info", "黑色钱包"};
        QTest::newRow("lending") << Register::Lending << "loan"
                                 << QStringList{"loan_jclx", "内部借用", "loan_fjh", "客房部", "loan_zjlx", "#id",
                                                "loan_zjbh", "220202", "loan_bkxm", "李四", "loan_lxdh", "13800000000",
                                                "loan_ygxm", "小李", "loan_ygbh", "Y02", "loan_wpmc", "充电器",
                                                "loan_jcdate", "2024-03-01", "loan_yhdate", "2024-03-08",
                                                "loan_bz", "白色"};
        QTest::newRow("self-use") << Register::SelfUse << "zydj"
                                  << QStringList{"zydj_dh", "ZY-1", "zydj_fjh", "B306", "zydj_yy", "经理休息",
                                                 "zydj_bz", "两晚"};
        QTest::newRow("maintenance") << Register::Maintenance << "wxdj"
                                     << QStringList{"wxdj_dh", "WX-1", "wxdj_fjh", "B307", "wxdj_yg", "小赵",
                                                    "wxdj_wxtime", "2024-03-04T16:20:00", "wxdj_yy", "漏水",
                                                    "wxdj_bz", "卫生间"};
    }
    void unchangedRecordIsWrittenBackAsItWas()
    {
        QFETCH(Register, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, row);
        // Each table's key column is its name with "_bh", so fjql gives fjql_bh.
        const QString keyColumn = table + QStringLiteral("_bh");
        Columns columns{{keyColumn, QStringLiteral("K1")}};
        QStringList names;
        // Takes the list in pairs: i = 0 gives fjql_fjh and B303, i = 2 the next column. Only the
        // columns named here are compared later.
        for (int i = 0; i + 1 < row.size(); i += 2) {
            columns << qMakePair(row[i], row[i + 1] == u"#id" ? m_idType : row[i + 1]);
            names << row[i];
        }
        QVERIFY(insertRow(db(), table, columns));
        // Read back instead of using the inserted texts, so both sides of the comparison have
        // passed through the database's own column types.
        const QSqlRecord before = recordOf(db(), table, keyColumn, QStringLiteral("K1"));
        QVERIFY(!before.isEmpty());

        // Made without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<RecordDialog> d(newRecordDialog(*m_session, kind, nullptr));
        d->presetFrom(before);
        QCOMPARE(d->mode, 2);
        QCOMPARE(d->key, QStringLiteral("K1"));
        QString saved;
        // Connected before the click, since a signal sent earlier would be lost.
        connect(d.get(), &RecordDialog::saved, this, [&](const QString& key) { saved = key; });
        // click() runs the connected slots before it returns, so the checks below need no waiting.
        d->confirmButton->click();
        QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->texts().join(u'\n')));
        QCOMPARE(saved, QStringLiteral("K1"));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(valuesOf(recordOf(db(), table, keyColumn, QStringLiteral("K1")), names), valuesOf(before, names));
        // A confirmed change must update the row. Had it inserted a second one, K1 would still
        // compare equal and only this count would show it.
        QCOMPARE(scalar(db(), QStringLiteral("select count(*) from %1").arg(table)), QStringLiteral("1"));
    }

    // The first empty required field, in the form's order, is named and
    // nothing is written.
    void requiredFieldsInTheirOrder_data()
    {
        QTest::addColumn<Register>("kind");
        // Pairs again, here the object name of a widget and the text to put in it. What a case
        // leaves out stays as the new form has it.
        QTest::addColumn<QStringList>("typed");   // field, text
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("cleaning: room") << Register::Cleaning << QStringList{"exm", "小王"} << "房间编号不能为空!" << "lfjh";
        QTest::newRow("cleaning: staff") << Register::Cleaning << QStringList{"lfjh", "B303"} << "清理员工不能为空!" << "exm";
        QTest::newRow("matters: text") << Register::Matters << QStringList{"lfjh", "B303"} << "事件信息不能为空!" << "ebz";
        QTest::newRow("lost: id") << Register::LostProperty << QStringList{"lfjh", "B303"} << "证件编号不能为空!" << "ezjbh";
        QTest::newRow("lending: staff")
            << Register::Lending << QStringList{"lfjh", "B303", "ezjbh", "1", "ewpmc", "伞"} << "经手员工不能为空!"
            << "eygxm";
        QTest::newRow("lending: item")
            << Register::Lending << QStringList{"lfjh", "B303", "ezjbh", "1", "eygxm", "小王"} << "物品名称不能为空!"
            << "ewpmc";
        // Three spaces must count as empty, although the field does hold text.
        QTest::newRow("self-use: blank reason")
            << Register::SelfUse << QStringList{"edh", "1", "efjh", "B303", "eyy", "   "} << "自用原因不能为空!" << "eyy";
        QTest::newRow("maintenance: number") << Register::Maintenance << QStringList{"efjh", "B303", "eyy", "漏水"}
                                             << "登记单号不能为空!" << "edh";
    }
    void requiredFieldsInTheirOrder()
    {
        QFETCH(Register, kind);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        std::unique_ptr<RecordDialog> d(newRecordDialog(*m_session, kind, nullptr));
        d->show();
        // focusWidget() reports only a widget of the active window, so the focus check below
        // depends on the dialog being active.
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        for (int i = 0; i + 1 < typed.size(); i += 2) d->setValue(typed[i].toLatin1().constData(), typed[i + 1]);
        QVERIFY(!d->save());
        // The whole list is compared: a second message about a later empty field would fail too.
        QCOMPARE(m_messages->texts(), QStringList{message});
        // The focus may sit in an inner editor of a compound widget, so climb to the dialog's
        // direct child, which bears the name. The result is null when the focus lies outside the
        // dialog.
        QWidget* f = QApplication::focusWidget();
        while (f && f->parentWidget() != d.get()) f = f->parentWidget();
        QVERIFY(f);
        QCOMPARE(f->objectName(), focused);
        QCOMPARE(d->result(), 0);
        // Looks at all six registers, so a row written to the wrong table is noticed as well.
        for (const char* t : {"fjql", "sxgl", "lostxx", "loan", "zydj", "wxdj"})
            QCOMPARE(scalar(db(), QStringLiteral("select count(*) from ") + QLatin1String(t)), QStringLiteral("0"));
    }

    // The staff picker's button sits beside the staff field, right of it,
    // and covers no other field nor caption.
    void staffButtonBesideItsField_data()
    {
        QTest::addColumn<Register>("kind");
        QTest::addColumn<QString>("staffField");
        QTest::newRow("lost property") << Register::LostProperty << "eygxm";
        QTest::newRow("cleaning") << Register::Cleaning << "exm";
        QTest::newRow("matters") << Register::Matters << "exm";
        QTest::newRow("lending") << Register::Lending << "eygxm";
    }
    void staffButtonBesideItsField()
    {
        QFETCH(Register, kind);
        QFETCH(QString, staffField);
        std::unique_ptr<RecordDialog> d(newRecordDialog(*m_session, kind, nullptr));
        d->show();
        // Positions are final only once the window is shown. Being exposed is enough here, as no
        // focus is involved.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QVERIFY(d->picker);
        QPushButton* button = d->picker->openButton;
        auto* field = d->findChild<QLineEdit*>(staffField);
        QVERIFY(field);
        // Both rectangles are taken in the dialog's coordinates, since plain positions are
        // relative to each widget's own parent.
        const QRect at(button->mapTo(d.get(), QPoint()), button->size());
        const QRect fieldAt(field->mapTo(d.get(), QPoint()), field->size());
        QVERIFY(button->isVisible());
        // QRect::right() is the last pixel inside: a field at x 100, 80 wide, ends at 179, so a
        // button from 179 on passes. The centres may differ by up to 4 pixels, which allows for
        // unequal heights.
        QVERIFY2(at.left() >= fieldAt.right() && qAbs(at.center().y() - fieldAt.center().y()) <= 4,
                 qPrintable(QStringLiteral("button %1,%2 field %3,%4")
                                .arg(at.x()).arg(at.y()).arg(fieldAt.x()).arg(fieldAt.y())));
        for (QWidget* w : d->findChildren<QWidget*>()) {
            // findChildren() goes down through all levels; only direct children count, which
            // leaves out parts such as the line edit inside a combo box.
            if (w == button || w == field || !w->isVisible() || w->parentWidget() != d.get()) continue;
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
            const QRect other(w->mapTo(d.get(), QPoint()), w->size());
            const auto* label = qobject_cast<QLabel*>(w);
            QVERIFY2(!at.intersects(other), qPrintable(label ? label->text() : w->objectName()));
        }
    }

    // Enter moves from each field to the next the clerk types into, the
    // last one to 确定; fields shown for reading only are passed over.
    void enterWalksTheTypedFields_data()
    {
        // Picks the dialog in the switch below; a Register value would not do, as some of these
        // dialogs are classes of their own.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("walk");
        QTest::newRow("claim") << 0 << QStringList{"elx", "ezjbh", "ebkxm", "edh", "eygxm", "date1"};
        QTest::newRow("return") << 1 << QStringList{"eygxm", "date1"};
        QTest::newRow("maintenance") << 2 << QStringList{"edh", "efjh", "eyg", "eyy", "ebz"};
        // The one case that includes the step from the last field to the button.
        QTest::newRow("repair done") << 3 << QStringList{"eyy", "BtnOK"};
    }
    void enterWalksTheTypedFields()
    {
        QFETCH(int, which);
        QFETCH(QStringList, walk);
        std::unique_ptr<RecordDialog> d;
        switch (which) {
        case 0: d.reset(new ClaimDialog(*m_session)); break;
        case 1: d.reset(new ReturnDialog(*m_session)); break;
        case 2: d.reset(new RoomRecordDialog(*m_session, Register::Maintenance)); break;
        default: d.reset(new RepairDoneDialog(*m_session)); break;
        }
        d->show();
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // the field holding the focus (a date box's focus is in its inner editor)
        const auto focusedField = [&d] {
            QWidget* w = QApplication::focusWidget();
            while (w && w->parentWidget() != d.get()) w = w->parentWidget();
            return w;
        };
        auto* first = d->findChild<QWidget*>(walk.first());
        QVERIFY(first);
        first->setFocus();
        QStringList walked{focusedField()->objectName()};
        // The first field got its focus directly, so a walk of n names takes n - 1 key presses.
        // The walk stops on reaching BtnOK and never presses Return there, so nothing is
        // confirmed.
        for (int i = 1; i < walk.size(); ++i) {
            QTest::keyClick(focusedField(), Qt::Key_Return);
            walked << focusedField()->objectName();
        }
        QCOMPARE(walked, walk);
        // Nothing was typed into the fields, so a message here would mean that Enter had done more
        // than move the focus.
        QVERIFY(m_messages->shown().isEmpty());
    }
};

// The .moc file is included below because a Q_OBJECT class declared in a .cpp needs its generated
// code in the same translation unit.
LUME_TEST_MAIN(RegisterDialogsTest)
#include "test_registerdialogs.moc"
