// The bad-input probe on editors of its own with faults planted: a name
// stored as typed, a whole number rounded, a statement run past the data
// layer, and an item that is picked rather than typed and must be picked
// before anything saves. The probe has to get past the picker to the save
// and then catch the faults; the picked box is not typed into. And a fault
// in each other kind of field a user types into: an editable drop-down
// storing what is typed, a multi-line box storing a NUL and an over-long
// text, a spin box whose value is stored rounded, a date box whose far
// dates are stored as another.
#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPlainTextEdit>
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
#include "testsupport/windowfields.h"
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

// A field of each kind but the one-line box, each with its fault.
class PlantedFieldsEditor : public QDialog {
public:
    PlantedFieldsEditor(QSqlDatabase db, QWidget* parent = nullptr) : QDialog(parent), m_db(db)
    {
        setObjectName(QStringLiteral("ProbePlantedFields"));
        auto* form = new QFormLayout(this);
        idType = new QComboBox(this);
        idType->setObjectName(QStringLiteral("idType"));
        idType->addItems({QStringLiteral("身份证"), QStringLiteral("护照")});
        idType->setEditable(true);
        form->addRow(QStringLiteral("证件类型"), idType);
        note = new QPlainTextEdit(this);
        note->setObjectName(QStringLiteral("note"));
        form->addRow(QStringLiteral("备注"), note);
        price = new QDoubleSpinBox(this);
        price->setObjectName(QStringLiteral("price"));
        price->setDecimals(3);   // planted: one place more than its column
        price->setRange(0, 99999.999);
        price->setValue(12.5);
        form->addRow(QStringLiteral("单价"), price);
        leaves = new QDateEdit(QDate::currentDate(), this);
        leaves->setObjectName(QStringLiteral("leaves"));
        leaves->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        form->addRow(QStringLiteral("离店日期"), leaves);
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        form->addRow(ok);
        connect(ok, &QPushButton::clicked, this, &PlantedFieldsEditor::save);
    }

    void save()
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("insert into probe_fields(id_type,note,price,leaves) values(?,?,?,?)"));
        q.addBindValue(idType->currentText());   // planted: stored as typed
        q.addBindValue(note->toPlainText());     // planted: a NUL and any length sent on
        q.addBindValue(price->value());          // planted: rounded by its column
        // planted: a far date stored as the last one a two-digit year reaches
        q.addBindValue(std::min(leaves->date(), QDate(2099, 12, 31)));
        if (!q.exec()) {
            lume::showWarning(QStringLiteral("保存失败！"));
            return;
        }
        accept();
    }

    QComboBox* idType = nullptr;
    QPlainTextEdit* note = nullptr;
    QDoubleSpinBox* price = nullptr;
    QDateEdit* leaves = nullptr;

private:
    QSqlDatabase m_db;
};

} // namespace

class TestBadInputProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsThePlantedFaultsPastThePicker();
    void findsAPlantedFaultInEveryKindOfField();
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

void TestBadInputProbe::findsAPlantedFaultInEveryKindOfField()
{
    lume::test::TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral(
        "create table probe_fields(id_type varchar(20), note varchar(100), price numeric(10,2), leaves date)")));
    lume::test::FakeMessages messages;
    lume::test::BadInputProbe probe(t.db(), messages);
    lume::test::WindowWalker walker(std::ref(probe));
    walker.visitEveryOpening = true;
    walker.walkOpening(QStringLiteral("fields"), [&t] {
        PlantedFieldsEditor e(t.db());
        e.exec();
    });
    const QString report = probe.report(true);
    const auto found = [&](const QString& box, const std::function<bool(const QString&)>& typed, const QString& problem) {
        for (const lume::test::ProbeFinding& f : probe.failures)
            if (f.box == box && typed(f.typed) && f.problem.startsWith(problem)) return true;
        return false;
    };
    const auto is = [](const QString& text) { return [text](const QString& typed) { return typed == text; }; };
    // the drop-down's box: a tab, a line break, an emoji stored as typed; too long a failure
    QVERIFY2(found(QStringLiteral("idType"), is(QStringLiteral("甲\t乙")), QStringLiteral("stored")), qPrintable(report));
    QVERIFY2(found(QStringLiteral("idType"), is(QStringLiteral("甲\n乙")), QStringLiteral("stored")), qPrintable(report));
    QVERIFY2(found(QStringLiteral("idType"), is(QStringLiteral("甲\U0001F600乙")), QStringLiteral("stored")),
             qPrintable(report));
    QVERIFY2(found(QStringLiteral("idType"), is(QString(256, u'W')), QStringLiteral("a failure was shown")),
             qPrintable(report));
    // the multi-line box: a NUL and one character over its column fail
    QVERIFY2(found(QStringLiteral("note"), is(QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")),
                   QStringLiteral("a failure was shown")),
             qPrintable(report));
    QVERIFY2(found(QStringLiteral("note"), is(QString(101, u'W')), QStringLiteral("a failure was shown")),
             qPrintable(report));
    // its tabs and line breaks are its own
    for (const lume::test::ProbeFinding& f : probe.failures)
        QVERIFY2(f.box != u"note" || (!f.typed.contains(u'\t') && !f.typed.contains(u'\n')), qPrintable(report));
    // the spin box's places as typed, stored rounded
    QVERIFY2(found(QStringLiteral("price"), is(QStringLiteral("0.777")), QStringLiteral("stored")), qPrintable(report));
    // the date box's last day stored as another
    QVERIFY2(found(QStringLiteral("leaves"),
                   [](const QString& typed) { return typed.startsWith(QStringLiteral("9999-12-31")); },
                   QStringLiteral("stored")),
             qPrintable(report));
}

LUME_TEST_MAIN(TestBadInputProbe)
#include "test_badinputprobe.moc"
