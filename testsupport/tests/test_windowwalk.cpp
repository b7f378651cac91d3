// The window walker on a small program of its own: a window whose buttons
// open a modal dialog, a dialog from that dialog, a window shown without
// being modal and a pop-up menu; a tab page's button; a button that closes
// its dialog; controls with nothing behind them.
#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "testsupport/fakemessages.h"
#include "testsupport/testmain.h"
#include "testsupport/windowwalk.h"

using lume::test::WalkStop;
using lume::test::WindowWalker;

namespace {

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(QString::fromLatin1(name), parent);
    b->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(b);
    return b;
}

// A dialog with a button opening a dialog of its own, a button that does
// nothing, and 确定 that closes it.
void openOuter(QWidget* parent, int* opened)
{
    ++*opened;
    QDialog d(parent);
    d.setObjectName(QStringLiteral("Outer"));
    new QHBoxLayout(&d);
    QObject::connect(button(&d, "inner"), &QPushButton::clicked, &d, [&d] {
        QDialog inner(&d);
        inner.setObjectName(QStringLiteral("Inner"));
        new QHBoxLayout(&inner);
        button(&inner, "innerInert");
        inner.exec();
    });
    button(&d, "outerInert");
    QObject::connect(button(&d, "ok"), &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(button(&d, "after"), &QPushButton::clicked, &d, [] {});
    d.exec();
}

} // namespace

class TestWindowWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walksEveryWindowAndCatchesInertControls();
    void stopsAtItsDepth();
};

void TestWindowWalk::walksEveryWindowAndCatchesInertControls()
{
    lume::test::FakeMessages messages;
    QWidget main;
    main.setObjectName(QStringLiteral("Main"));
    auto* lay = new QHBoxLayout(&main);
    int outerOpened = 0;
    QObject::connect(button(&main, "outer"), &QPushButton::clicked, &main, [&] { openOuter(&main, &outerOpened); });
    // a window shown, not modal, deleted when closed
    QObject::connect(button(&main, "shown"), &QPushButton::clicked, &main, [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("Shown"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        new QHBoxLayout(w);
        button(w, "shownInert");
        w->show();
    });
    // a pop-up menu whose item opens a dialog
    QMenu popup(&main);
    QAction* item = popup.addAction(QStringLiteral("item"));
    item->setObjectName(QStringLiteral("popupItem"));
    int itemDialogs = 0;
    QObject::connect(item, &QAction::triggered, &main, [&] {
        ++itemDialogs;
        QDialog d(&main);
        d.setObjectName(QStringLiteral("FromItem"));
        d.exec();
    });
    QObject::connect(button(&main, "pops"), &QPushButton::clicked, &main,
                     [&] { popup.exec(main.mapToGlobal(QPoint(0, 0))); });
    // a tab page's button, and a button explicitly hidden
    auto* tabs = new QTabWidget(&main);
    lay->addWidget(tabs);
    tabs->addTab(new QWidget, QStringLiteral("first"));
    auto* second = new QWidget;
    second->setLayout(new QHBoxLayout);
    button(second, "secondInert");
    tabs->addTab(second, QStringLiteral("second"));
    button(&main, "hiddenInert")->hide();
    auto* disabled = button(&main, "disabledInert");
    disabled->setEnabled(false);
    main.show();

    QStringList inert;
    QStringList stops;
    WindowWalker walker([&](const WalkStop& stop) {
        stops << QString::number(stop.kind) + u':' + stop.widget->objectName();
        for (QObject* c : WindowWalker::controlsOf(stop.widget))
            if (WindowWalker::isEnabled(c) && WindowWalker::reachable(c, stop.widget->window())
                && !WindowWalker::hasEffect(c) && !inert.contains(c->objectName()))
                inert << c->objectName();
    });
    walker.maxDepth = 3;
    walker.walkWindow(&main, QStringLiteral("main"));

    QVERIFY2(walker.problems().isEmpty(), qPrintable(walker.problems().join(u'\n')));
    inert.sort();
    QCOMPARE(inert, QStringList({"innerInert", "outerInert", "secondInert", "shownInert"}));
    // Outer once, and again after 确定 closed it with buttons still to click
    QCOMPARE(outerOpened, 2);
    QCOMPARE(itemDialogs, 1);
    for (const QString& s : {QStringLiteral("0:Main"), QStringLiteral("2:"), QStringLiteral("1:Outer"),
                             QStringLiteral("1:Inner"), QStringLiteral("0:Shown"), QStringLiteral("1:FromItem")})
        QVERIFY2(stops.contains(s), qPrintable(s + u'|' + stops.join(u',')));
    QVERIFY2(walker.visited().contains(
                 QStringLiteral("main > outer \"outer\" QPushButton > inner \"inner\" QPushButton")),
             qPrintable(walker.visited().join(u'\n')));
    // every window it opened is closed again
    QVERIFY(!QApplication::activeModalWidget());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(w == &main || !w->isVisible(), qPrintable(w->objectName()));
}

void TestWindowWalk::stopsAtItsDepth()
{
    lume::test::FakeMessages messages;
    QWidget main;
    new QHBoxLayout(&main);
    int outerOpened = 0;
    QObject::connect(button(&main, "outer"), &QPushButton::clicked, &main, [&] { openOuter(&main, &outerOpened); });
    main.show();
    QStringList stops;
    WindowWalker walker([&](const WalkStop& stop) { stops << stop.widget->objectName(); });
    walker.maxDepth = 1;   // the dialog is visited, its buttons not clicked
    walker.walkWindow(&main, QStringLiteral("main"));
    QCOMPARE(outerOpened, 1);
    QCOMPARE(stops, QStringList({QString(), QStringLiteral("Outer")}));
}

LUME_TEST_MAIN(TestWindowWalk)
#include "test_windowwalk.moc"
