// The bad-input probe on an editor of its own with faults planted: a name
// stored as typed, a whole number rounded, a statement run past the data
// layer, and an item that is picked rather than typed and must be picked
// before anything saves. The probe has to get past the picker to the save
// and then catch the faults; the picked box is not typed into.
#include <QAbstractButton>
#include <QDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <cmath>

#include "foundation/base/messageservice.h"
#include "testsupport/badinput.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/windowwalk.h"

namespace {

// An item is picked from a list: its 确定 takes the current line.
QString pickItem(QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("ProbeItemPicker"));
    auto* layout = new QGridLayout(&d);
    auto* list = new QListWidget(&d);
    list->addItems({QStringLiteral("A1"), QStringLiteral("A2")});
    layout->addWidget(list, 0, 0);
    auto* ok = new QPushButton(QStringLiteral("确定"), &d);
    layout->addWidget(ok, 1, 0);
    QString picked;
    QObject::connect(ok, &QPushButton::clicked, &d, [&] {
        if (list->currentItem()) picked = list->currentItem()->text();
        d.accept();
    });
    d.exec();
    return picked;
}

class PlantedEditor : public QDialog {
public:
    PlantedEditor(QSqlDatabase db, QWidget* parent = nullptr) : QDialog(parent), m_db(db)
    {
        setObjectName(QStringLiteral("ProbePlanted"));
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(QStringLiteral("项目"), this), 0, 0);
        item = new QLineEdit(this);
        item->setObjectName(QStringLiteral("item"));
        item->installEventFilter(this);
        grid->addWidget(item, 0, 1);
        auto* pick = new QPushButton(QStringLiteral("..."), this);
        grid->addWidget(pick, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("名称"), this), 1, 0);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("name"));
        grid->addWidget(name, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("数量"), this), 2, 0);
        count = new QLineEdit(this);
        count->setObjectName(QStringLiteral("count"));
        count->setValidator(new QDoubleValidator(count));
        grid->addWidget(count, 2, 1);
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        grid->addWidget(ok, 3, 1);
        connect(pick, &QPushButton::clicked, this, [this] { item->setText(m_picked = pickItem(this)); });
        connect(ok, &QPushButton::clicked, this, &PlantedEditor::save);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // the item is picked, never typed: a key opens the picker
        if (watched == item && e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty()) {
            item->setText(m_picked = pickItem(this));
            return true;
        }
        return QDialog::eventFilter(watched, e);
    }

    void save()
    {
        if (item->text().isEmpty() || item->text() != m_picked) {
            lume::showWarning(QStringLiteral("请选择项目！"));
            return;
        }
        bool ok = false;
        const double n = count->text().toDouble(&ok);
        if (!ok) {
            lume::showWarning(QStringLiteral("数量有误！"));
            return;
        }
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("insert into probe_planted(item,name,count) values(?,?,?)"));
        q.addBindValue(item->text());
        q.addBindValue(name->text());   // planted: stored as typed
        q.addBindValue(int(std::lround(n)));   // planted: rounded
        if (q.exec()) accept();
    }

    QLineEdit* item = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* count = nullptr;

private:
    QSqlDatabase m_db;
    QString m_picked;
};

} // namespace

class TestBadInputProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsThePlantedFaultsPastThePicker();
};

void TestBadInputProbe::findsThePlantedFaultsPastThePicker()
{
    lume::test::TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("create table probe_planted(item varchar(10), name text, count integer)")));
    lume::test::FakeMessages messages;
    lume::test::BadInputProbe probe(t.db(), messages);
    lume::test::WindowWalker walker(std::ref(probe));
    walker.visitEveryOpening = true;
    // the probe alone gets past the picker, not the walk's own clicks
    walker.skip = [](QObject* control, const QString&) {
        auto* b = qobject_cast<QAbstractButton*>(control);
        return b && b->text() == u"...";
    };
    walker.walkOpening(QStringLiteral("planted"), [&t] {
        PlantedEditor e(t.db());
        e.exec();
    });
    const QString report = probe.report(true);
    const auto found = [&](const QString& box, const QString& typed) {
        for (const lume::test::ProbeFinding& f : probe.failures)
            if (f.box == box && f.typed == typed && f.problem.startsWith(QStringLiteral("stored"))) return true;
        return false;
    };
    QVERIFY2(found(QStringLiteral("name"), QStringLiteral("甲\t乙")), qPrintable(report));
    QVERIFY2(found(QStringLiteral("name"), QStringLiteral("甲\U0001F600乙")), qPrintable(report));
    QVERIFY2(found(QStringLiteral("count"), QStringLiteral("7.7")), qPrintable(report));
    // a statement run past the data layer that the server refused (the NUL
    // in the name) is seen in the server's log, where the test command
    // keeps one
    if (!qEnvironmentVariable("LUME_PG_LOG").isEmpty()) {
        bool seen = false;
        for (const lume::test::ProbeFinding& f : probe.failures)
            seen = seen || (f.box == u"name" && f.typed.contains(QChar(0)) && f.problem.contains(QStringLiteral("server log")));
        QVERIFY2(seen, qPrintable(report));
    }
    // the picked box is left to its picker, never typed into
    for (const lume::test::ProbeFinding& f : probe.failures) QVERIFY2(f.box != u"item", qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("item [项目] \"\": picked, not typed")), qPrintable(report));
}

LUME_TEST_MAIN(TestBadInputProbe)
#include "test_badinputprobe.moc"
