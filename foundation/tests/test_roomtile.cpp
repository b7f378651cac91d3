// The room tile: text lines, background and overlay pictures, press look,
// clicks through the lines, dragging, and the board's picture lists.
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>

#include "testsupport/testmain.h"
#include "foundation/ui/roomtile.h"
#include "foundation/ui/tilepictures.h"

using lume::TBevelCut;
using lume::PictureList;
using lume::RoomTile;
using lume::CompactRoomTile;
using lume::TileTextLine;

namespace {

// Where the mouse goes: a tile, or a line of one, which the tile it sits on
// receives at the line's place. Points are within the tile or the line.
struct Spot {
    // Stays null when a line lookup failed, so a test that searches by name has to check it before
    // sending events.
    QWidget* widget = nullptr;
    QPoint origin;
    // Implicit on purpose of the callers: a plain tile pointer can be handed to tilePress() and
    // its companions. A TileTextLine pointer picks the other constructor, because adding const is
    // a closer match than converting to the base class.
    Spot(QWidget* w) : widget(w) {}
    // The line's position is read once, here. A line moved afterwards leaves the spot pointing at
    // the old place, so the tests place their lines before they build one.
    Spot(const TileTextLine* line) : widget(line ? line->tile() : nullptr), origin(line ? line->pos() : QPoint()) {}
};

// Sends one mouse event straight to the tile, with the line's origin added to the point. With a
// line at (30,30) and a point (5,5) the tile receives (35,35). Nothing is synthesized around it:
// press, move, release and double-click each have to be sent by the test, in the order Qt would
// deliver them.
void tileMouse(const Spot& w, QEvent::Type type, Qt::MouseButton button, const QPoint& pos,
           Qt::MouseButtons held = Qt::NoButton)
{
    const QPoint at = w.origin + pos;
    QMouseEvent e(type, QPointF(at), QPointF(w.widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    // sendEvent() returns after the handlers have run, so the tile's state and signals can be
    // checked on the next line without an event loop.
    QApplication::sendEvent(w.widget, &e);
}

void tilePress(const Spot& w, const QPoint& pos, Qt::MouseButton b = Qt::LeftButton)
{
    // The pressed button is also among the held ones, as in a real press event.
    tileMouse(w, QEvent::MouseButtonPress, b, pos, b);
}
void tileRelease(const Spot& w, const QPoint& pos, Qt::MouseButton b = Qt::LeftButton)
{
    // The held buttons stay empty, because Qt's release event no longer lists the button that was
    // let go.
    tileMouse(w, QEvent::MouseButtonRelease, b, pos);
}
// A move event carries no button of its own; the left button shows up among the held ones, which
// is what marks the move as a possible drag.
void tileMoveHeld(const Spot& w, const QPoint& pos) { tileMouse(w, QEvent::MouseMove, Qt::NoButton, pos, Qt::LeftButton); }

// One opaque colour over the whole picture lets a single pixel of a grabbed tile tell which
// picture was drawn there.
QPixmap solid(int w, int h, const QColor& c)
{
    QPixmap pm(w, h);
    pm.fill(c);
    return pm;
}

// What the owner of a tile hears, in order.
struct EventLog {
    QStringList entries;
    // The handlers write into this object but the connections last as long as the tile. The log
    // must therefore outlive the last mouse event sent to the tile, which holds in these tests:
    // the tile is deleted in cleanup() but gets no mouse events after the test function returns.
    void watch(RoomTile* tile)
    {
        QObject::connect(tile, &RoomTile::OnMouseDown, tile,
                         [this](RoomTile* s, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                             // An entry reads like "down Ct3 50,50 1", with the button as its Qt
                             // number: 1 for left, 2 for right.
                             entries << QStringLiteral("down %1 %2,%3 %4").arg(s->objectName()).arg(x).arg(y).arg(int(b));
                         });
        QObject::connect(tile, &RoomTile::OnMouseUp, tile,
                         [this](RoomTile* s, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                             entries << QStringLiteral("up %1 %2,%3 %4").arg(s->objectName()).arg(x).arg(y).arg(int(b));
                         });
        QObject::connect(tile, &RoomTile::OnClick, tile,
                         [this](RoomTile* s) { entries << QStringLiteral("click %1").arg(s->objectName()); });
        QObject::connect(tile, &RoomTile::OnDblClick, tile,
                         [this](RoomTile* s) { entries << QStringLiteral("dbl %1").arg(s->objectName()); });
    }
    // Cuts each entry at its first blank, so "click Ct3" becomes "click". Used where the order of
    // the events matters and the coordinates do not.
    QStringList kinds() const
    {
        QStringList k;
        for (const QString& e : entries) k << e.section(u' ', 0, 0);
        return k;
    }
};

// An event filter that counts the paint events of the widget it is installed on. It must return
// false, or the paint would be swallowed and the widget never drawn.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Waits until the paints widgets have scheduled so far have run: update()
// posts the window's update request at low priority, and posted events of
// one priority arrive in order, so a low-priority event posted now comes
// after it.
bool paintsDone()
{
    // Needs no Q_OBJECT, since it overrides a virtual function and has no signals or slots.
    struct Marker : QObject {
        bool seen = false;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User) return QObject::event(e);
            seen = true;
            return true;
        }
    } marker;
    // The event is allocated because postEvent() takes ownership of it. If the wait times out the
    // function returns false, and destroying the marker removes its pending event from the queue.
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    return QTest::qWaitFor([&] { return marker.seen; });
}

} // namespace

// Checks room tiles by sending them mouse, menu and paint events and comparing their state,
// signals and grabbed pixels. Qt Test calls init() and cleanup() around each test function and
// around each row of its _data table, so a test starts with an empty board and the tiles placed on
// that board are deleted with it. Tests that depend on real paints, immediate resizes or screen
// positions show the board themselves; the others work on a hidden one.
class TestRoomTile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newTileDefaults();
    void linesAsCreated_data();
    void linesAsCreated();
    void resizeWidensLines();
    void autoSizedLineFitsItsText();
    void backgroundIndexAndSize_data();
    void backgroundIndexAndSize();
    void overlaySlots_data();
    void overlaySlots();
    void repaintsOnlyOnChange_data();
    void repaintsOnlyOnChange();
    void freedListIsForgotten();
    void pressAndClick_data();
    void pressAndClick();
    void doubleClick_data();
    void doubleClick();
    void checkedLook();
    void dragRules_data();
    void dragRules();
    void dragOntoAnotherTile_data();
    void dragOntoAnotherTile();
    void popupMenuOverLine();
    void lineAssign();
    void setLabelCopiesLine();
    void picturesPerState();
    void iconList();

private:
    QWidget* m_board = nullptr;
};

void TestRoomTile::init()
{
    // Left hidden, so that tests which do not need a window run without waiting for one.
    m_board = new QWidget;
    m_board->resize(400, 300);
}

void TestRoomTile::cleanup()
{
    // Deletes the tiles too, as children of the board. This runs after the test function has
    // returned, so picture lists held in its local variables are already gone by then; the tile
    // has to cope with that order, which freedListIsForgotten() checks.
    delete m_board;
    m_board = nullptr;
}

void TestRoomTile::newTileDefaults()
{
    CompactRoomTile tile;
    QCOMPARE(tile.size(), QSize(80, 80));
    QCOMPARE(tile.BGImageIndex(), -1);
    // Overlay slots are numbered from 1 to 5. Index -1 means no picture.
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(tile.StateImageIndex(k), -1);
        QVERIFY(!tile.StateImages(k));
    }
    QCOMPARE(tile.BevelOuter(), TBevelCut::bvNone);
    QCOMPARE(tile.BevelInner(), TBevelCut::bvNone);
    QVERIFY(!tile.CanChecked());
    QVERIFY(!tile.CanDrap());
    QVERIFY(!tile.Moved());
    QVERIFY(!tile.DragArmed());
    // Setting the version is accepted but has no effect: the tile goes on reporting its fixed
    // text.
    tile.setVersion(QStringLiteral("anything"));
    QCOMPARE(tile.Version(), QStringLiteral("RwInfobox v1.4"));
    tile.setCaption(QStringLiteral("A101"));
    QCOMPARE(tile.Caption(), QStringLiteral("A101"));
    // The tests connect to signals declared in RoomTile, so the compact tile must be recognized as
    // one by Qt's meta-object system.
    QVERIFY(qobject_cast<RoomTile*>(&tile));
}

void TestRoomTile::linesAsCreated_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("autoSize");
    QTest::newRow("Label1") << 1 << "cy_rs" << true << true;
    QTest::newRow("Label2") << 2 << "cy_xfje" << true << true;
    QTest::newRow("Label3") << 3 << "cy_sph" << true << false;
    QTest::newRow("Label4") << 4 << "cy_ctzt" << true << false;
    QTest::newRow("Label5") << 5 << "Label5" << true << false;
    QTest::newRow("Label6") << 6 << "Label6" << false << true;
    QTest::newRow("Label7") << 7 << "Label7" << false << true;
}

void TestRoomTile::linesAsCreated()
{
    QFETCH(int, line);
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QFETCH(bool, autoSize);
    auto* tile = new CompactRoomTile(m_board);
    TileTextLine* l = tile->label(line);
    QVERIFY(l);
    QCOMPARE(l->objectName(), name);
    QCOMPARE(tile->findChild<TileTextLine*>(name), l);
    QCOMPARE(l->parentWidget(), tile);
    QCOMPARE(l->tile(), tile);
    // isHidden() tells whether the line itself was hidden. isVisible() would be false for all
    // lines here, because the board is not shown.
    QCOMPARE(!l->isHidden(), shown);
    QCOMPARE(l->AutoSize(), autoSize);
    QVERIFY(l->Transparent());
    QVERIFY(!l->autoFillBackground());
    QVERIFY(l->text().isEmpty());
    // The state line starts out as wide as the new tile, 80 pixels, and centred;
    // resizeWidensLines() shows that the first real resize changes both.
    if (line == 4) {
        QCOMPARE(l->fontColor(), QColor(128, 0, 128));
        QCOMPARE(l->width(), 80);
        QVERIFY(l->alignment() & Qt::AlignHCenter);
    }
}

void TestRoomTile::resizeWidensLines()
{
    auto* tile = new CompactRoomTile(m_board);
    // Widths that match neither the old tile width nor the new one, so a line that was stretched
    // by mistake is noticed.
    tile->Label5()->resize(40, 20);
    tile->Label6()->resize(30, 20);
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board));
    // showing alone keeps the centred state line
    QVERIFY(tile->Label4()->alignment() & Qt::AlignHCenter);

    QSignalSpy resized(tile, &RoomTile::OnResize);
    // The checks follow without an event loop. That works because the board is shown: for a hidden
    // widget Qt holds the resize event back until it becomes visible.
    tile->resize(100, 100);
    QVERIFY(!resized.isEmpty());
    for (TileTextLine* l : {tile->Label1(), tile->Label2(), tile->Label3(), tile->Label4(), tile->Label7()}) {
        QCOMPARE(l->width(), 100);
        QVERIFY(l->alignment() & Qt::AlignLeft);
    }
    QCOMPARE(tile->Label5()->width(), 40);
    QCOMPARE(tile->Label6()->width(), 30);
}

void TestRoomTile::autoSizedLineFitsItsText()
{
    auto* tile = new CompactRoomTile(m_board);
    TileTextLine* guest = tile->Label1();
    guest->move(6, 40);
    const QString text = QStringLiteral("张三 [男]");
    guest->setText(text);
    const QFontMetrics fm(guest->font());
    // Setting the text resizes the line to the text's advance width and the font's height, and
    // leaves its top left corner at (6,40).
    QCOMPARE(guest->geometry(), QRect(6, 40, fm.horizontalAdvance(text), fm.height()));
    // moved after the text, it keeps the text's size
    guest->setText(QStringLiteral("李四"));
    guest->move(8, 50);
    QCOMPARE(guest->geometry(), QRect(8, 50, fm.horizontalAdvance(QStringLiteral("李四")), fm.height()));
    // a larger font and then no text: one blank's width in that font
    QFont big = guest->font();
    big.setPointSize(big.pointSize() + 8);
    guest->setFont(big);
    guest->setText(QString());
    const QFontMetrics bigMetrics(big);
    // An empty auto-sized line keeps one blank's width, not zero, and still takes the height of
    // the new font.
    QCOMPARE(guest->size(), QSize(bigMetrics.horizontalAdvance(QStringLiteral(" ")), bigMetrics.height()));
    // a line that is not auto-sized keeps its bounds
    tile->Label3()->setText(text);
    // The size the tile gave this line on creation, since nothing in this test resizes it.
    QCOMPARE(tile->Label3()->size(), QSize(65, 17));
}

void TestRoomTile::backgroundIndexAndSize_data()
{
    // Index, count and side vary together: a picture is drawn for indexes 0 to count - 1, and then
    // the tile takes the picture's side. The last row uses index 7, which exists in a list of 12
    // but not in the compact list of 7.
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("first of the large list") << 100 << 12 << 0 << true;
    QTest::newRow("last of the large list") << 100 << 12 << 11 << true;
    QTest::newRow("index -1") << 100 << 12 << -1 << false;
    QTest::newRow("index equal to the count") << 100 << 12 << 12 << false;
    QTest::newRow("last of the compact list") << 78 << 7 << 6 << true;
    QTest::newRow("selected picture missing from the compact list") << 78 << 7 << 7 << false;
}

void TestRoomTile::backgroundIndexAndSize()
{
    QFETCH(int, side);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(bool, drawn);
    PictureList list(side, side);
    // Hue steps of 25 give each picture its own colour: the twelfth has 11 * 25 = 275, still
    // inside the hue range that ends at 359.
    for (int i = 0; i < count; ++i) list.add(solid(side, side, QColor::fromHsv(i * 25, 200, 200)));
    auto* tile = new CompactRoomTile(m_board);
    tile->setColor(Qt::white);
    tile->setBGImages(&list);
    tile->setBGImageIndex(index);
    QCOMPARE(tile->size(), QSize(80, 80));   // the size follows at the next paint
    // This grab runs the paint in which the tile adopts the picture's size. The picture is read
    // from a second grab, taken at the final size.
    tile->grab();
    QCOMPARE(tile->size(), drawn ? QSize(side, side) : QSize(80, 80));
    const QImage shot = tile->grab().toImage();
    // Without a valid index the tile shows its own colour and stays at 80 by 80.
    const QColor expected = drawn ? QColor::fromHsv(index * 25, 200, 200) : QColor(Qt::white);
    // Compared as RGB values, because QColor's own comparison also distinguishes an HSV colour
    // from an RGB one. The point (40,40) lies inside the tile at all three sizes.
    QCOMPARE(shot.pixelColor(40, 40).rgb(), expected.rgb());
}

void TestRoomTile::overlaySlots_data()
{
    QTest::addColumn<int>("iconWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<QList<int>>("lefts");   // per slot 1 … 5, -1 when not drawn
    QTest::newRow("16-pixel icons") << 16 << 100 << QList<int>{82, 64, 46, 28, 10};
    // Slots run from the right edge in steps of the icon width plus 2: on a tile 100 wide, slot k
    // starts at 100 - k * (width + 2). For 16 pixels that gives 82, 64, 46, 28, 10. For 20 pixels
    // slot 5 would start at 100 - 110 = -10, so it is left out.
    QTest::newRow("20-pixel icons leave out slot 5") << 20 << 100 << QList<int>{78, 56, 34, 12, -1};
    QTest::newRow("a taller tile keeps row 80") << 16 << 120 << QList<int>{82, 64, 46, 28, 10};
}

void TestRoomTile::overlaySlots()
{
    QFETCH(int, iconWidth);
    QFETCH(int, tileHeight);
    QFETCH(QList<int>, lefts);
    auto* tile = new CompactRoomTile(m_board);
    tile->resize(100, tileHeight);
    tile->setColor(Qt::white);
    QList<PictureList*> lists;
    for (int k = 1; k <= 5; ++k) {
        // Owned by the tile, so the lists stay valid for the grab and are freed together with it.
        auto* list = new PictureList(iconWidth, 16, tile);
        // Picture 0 is a black decoy. Index 1 is the one selected, so a slot that ignored its
        // index would show up as black.
        list->add(solid(iconWidth, 16, Qt::black));
        list->add(solid(iconWidth, 16, QColor::fromHsv(k * 60, 255, 255)));
        tile->setStateImages(k, list);
        tile->setStateImageIndex(k, 1);
        lists << list;
    }
    const QImage shot = tile->grab().toImage();
    for (int k = 1; k <= 5; ++k) {
        // Hues 60, 120, 180, 240 and 300 keep the five slots apart.
        const QRgb colour = QColor::fromHsv(k * 60, 255, 255).rgb();
        const int left = lefts.at(k - 1);
        if (left < 0) {
            // Row 88 runs through the middle of the icon band, which covers rows 80 to 95, so even
            // a partly drawn slot would be met.
            for (int x = 0; x < shot.width(); ++x) QVERIFY2(shot.pixel(x, 88) != colour, "slot drawn");
            continue;
        }
        // Two opposite corners of the icon must have its colour, and the pixels just left of it
        // and just above it must not. This pins the position exactly: slot 1 with 16-pixel icons
        // covers columns 82 to 97.
        QCOMPARE(shot.pixel(left, 80), colour);
        QCOMPARE(shot.pixel(left + iconWidth - 1, 95), colour);
        QVERIFY(shot.pixel(left - 1, 80) != colour);
        QVERIFY(shot.pixel(left, 79) != colour);
    }
}

void TestRoomTile::repaintsOnlyOnChange_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("repaints");
    QTest::newRow("same background index") << "bg same" << false;
    QTest::newRow("other background index") << "bg other" << true;
    QTest::newRow("same overlay index") << "overlay same" << false;
    QTest::newRow("other overlay index") << "overlay other" << true;
    // Assigning another list keeps what is on the screen until something else causes a paint,
    // while clearing a list with null repaints at once. Callers that swap lists rely on a later
    // index change or update.
    QTest::newRow("assign a list") << "list assign" << false;
    QTest::newRow("clear a list") << "list clear" << true;
    QTest::newRow("set the picture") << "picture" << true;
    QTest::newRow("set the caption") << "caption" << false;
    QTest::newRow("same line text") << "text same" << false;
    QTest::newRow("other line text") << "text other" << true;
    QTest::newRow("text of a hidden line") << "text hidden" << false;
    QTest::newRow("move a line") << "line move" << true;
}

void TestRoomTile::repaintsOnlyOnChange()
{
    QFETCH(QString, action);
    QFETCH(bool, repaints);
    // Serves both as background and as the list of overlay slot 3, so the index rows can switch
    // between two existing pictures in either role.
    PictureList list(100, 100);
    list.add(solid(100, 100, Qt::red));
    list.add(solid(100, 100, Qt::blue));
    PictureList other(100, 100);
    auto* tile = new CompactRoomTile(m_board);
    tile->setBGImages(&list);
    tile->setBGImageIndex(0);
    tile->setStateImages(3, &list);
    tile->setStateImageIndex(3, 0);
    tile->Label5()->setText(QStringLiteral("A101"));
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board));
    // Showing the board causes paints of its own. They must be over before the counter is
    // installed, or the rows that expect none would count them.
    QVERIFY(paintsDone());
    PaintCounter counter;
    tile->installEventFilter(&counter);

    if (action == "bg same") tile->setBGImageIndex(0);
    else if (action == "bg other") tile->setBGImageIndex(1);
    else if (action == "overlay same") tile->setStateImageIndex(3, 0);
    else if (action == "overlay other") tile->setStateImageIndex(3, 1);
    else if (action == "list assign") tile->setBGImages(&other);
    else if (action == "list clear") tile->setStateImages(3, nullptr);
    else if (action == "picture") tile->setPicture(solid(10, 10, Qt::green));
    else if (action == "caption") tile->setCaption(QStringLiteral("x"));
    else if (action == "text same") tile->Label5()->setText(QStringLiteral("A101"));
    else if (action == "text other") tile->Label5()->setText(QStringLiteral("A102"));
    else if (action == "text hidden") tile->Label6()->setText(QStringLiteral("1"));
    else if (action == "line move") tile->Label5()->move(6, 6);
    // A paint caused by the action comes later, through the event loop. Waiting for it is what
    // gives a count of zero its meaning.
    QVERIFY(paintsDone());
    // Only whether a paint came is compared, because the window system may split or merge paints.
    QCOMPARE(counter.paints > 0, repaints);
}

void TestRoomTile::freedListIsForgotten()
{
    auto* tile = new CompactRoomTile(m_board);
    auto* list = lume::createImageList1();
    auto* icons = lume::createImageListTree();
    tile->setBGImages(list);
    // Both indexes point at existing pictures, so the first grab draws from the lists before they
    // are deleted.
    tile->setBGImageIndex(2);
    tile->setStateImages(1, icons);
    tile->setStateImageIndex(1, 5);
    tile->grab();
    delete list;
    delete icons;
    // The tile clears its own references when a list is destroyed; a kept pointer would dangle at
    // the next paint.
    QVERIFY(!tile->BGImages());
    QVERIFY(!tile->StateImages(1));
    tile->grab();   // draws without them
}

void TestRoomTile::pressAndClick_data()
{
    // An empty name stands for the tile itself. The point is relative to whichever of the two is
    // named.
    QTest::addColumn<QString>("where");   // the tile or a line's name
    QTest::addColumn<QPoint>("at");
    QTest::newRow("tile") << "" << QPoint(50, 50);
    QTest::newRow("room number line") << "Label5" << QPoint(3, 4);
    QTest::newRow("guest line") << "cy_rs" << QPoint(1, 2);
    QTest::newRow("amount line") << "cy_xfje" << QPoint(2, 1);
    QTest::newRow("room type line") << "cy_sph" << QPoint(5, 5);
}

void TestRoomTile::pressAndClick()
{
    QFETCH(QString, where);
    QFETCH(QPoint, at);
    auto* tile = new CompactRoomTile(m_board);
    tile->setObjectName(QStringLiteral("Ct3"));
    tile->resize(100, 100);
    // The lines share one place, so the point gives the same line coordinates whichever of them
    // the tile finds there. The text gives the auto-sized ones an area to press on.
    for (TileTextLine* l : {tile->Label1(), tile->Label2(), tile->Label3(), tile->Label5()}) {
        l->setText(QStringLiteral("A101 标准间"));
        l->move(6, 30);
    }
    const Spot target = where.isEmpty() ? Spot(tile) : Spot(tile->findChild<TileTextLine*>(where));
    // A misspelled line name leaves the widget null; stopping here keeps the event helpers from
    // using it.
    QVERIFY(target.widget);
    EventLog log;
    log.watch(tile);

    tilePress(target, at);
    // Pressed means a lowered outer bevel with no inner one. The checked look in checkedLook()
    // lowers both.
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvLowered);
    QCOMPARE(tile->BevelInner(), TBevelCut::bvNone);
    tileRelease(target, at);
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvNone);
    // The tile reports the coordinates of the line, not its own. A press at (3,4) of Label5
    // arrives at the tile as (9,34), since the line sits at (6,30), and is expected in the log as
    // "3,4" again.
    const QString coords = QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
    // The click is reported before the mouse-up, so a handler of OnClick runs while the owner has
    // not yet heard of the release.
    QCOMPARE(log.entries, (QStringList{
                              QStringLiteral("down Ct3 %1 %2").arg(coords).arg(int(Qt::LeftButton)),
                              QStringLiteral("click Ct3"),
                              QStringLiteral("up Ct3 %1 %2").arg(coords).arg(int(Qt::LeftButton)),
                          }));

    // a right press reports the button but neither looks pressed nor clicks
    log.entries.clear();
    tilePress(target, at, Qt::RightButton);
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvNone);
    tileRelease(target, at, Qt::RightButton);
    QCOMPARE(log.kinds(), (QStringList{"down", "up"}));
    QVERIFY(log.entries.first().endsWith(QString::number(int(Qt::RightButton))));

    // released outside: no click
    log.entries.clear();
    tilePress(target, at);
    // From the tile this is (-30,-30), from a line at (6,30) it is (-24,0). Both lie left of the
    // tile's edge.
    tileRelease(target, QPoint(-30, -30));
    QCOMPARE(log.kinds(), (QStringList{"down", "up"}));
}

void TestRoomTile::doubleClick_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("tile") << "";
    QTest::newRow("room number line") << "Label5";
}

void TestRoomTile::doubleClick()
{
    QFETCH(QString, where);
    auto* tile = new CompactRoomTile(m_board);
    tile->setObjectName(QStringLiteral("Ct0"));
    tile->Label5()->setText(QStringLiteral("A101"));
    const Spot target = where.isEmpty() ? Spot(tile) : Spot(tile->findChild<TileTextLine*>(where));
    EventLog log;
    log.watch(tile);
    // on the tile, below the lines that a new tile keeps at its top
    const QPoint at = where.isEmpty() ? QPoint(2, 50) : QPoint(2, 2);

    tilePress(target, at);
    tileRelease(target, at);
    // Qt sends a double-click event in place of the second press, so no separate press belongs
    // before it.
    tileMouse(target, QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    // the press that comes with the double-click does not sink the tile
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvNone);
    tileRelease(target, at);
    // The double-click is reported as "dbl" followed by a "down" of its own. Its release gives an
    // "up" but no second click.
    QCOMPARE(log.kinds(), (QStringList{"down", "click", "up", "dbl", "down", "up"}));
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvNone);
    QCOMPARE(tile->BevelInner(), TBevelCut::bvNone);

    // the next ordinary press looks pressed again
    tilePress(target, at);
    // The double-click must leave no state behind that suppresses the look of later presses.
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvLowered);
    tileRelease(target, at);
}

void TestRoomTile::checkedLook()
{
    auto* tile = new CompactRoomTile(m_board);
    tile->setCanChecked(true);
    QSignalSpy clicks(tile, &RoomTile::OnClick);
    // With checking on, the look changes on the click, thus on release, and not on the press.
    tilePress(tile, QPoint(10, 50));
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvNone);   // no pressed look
    tileRelease(tile, QPoint(10, 50));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvLowered);
    QCOMPARE(tile->BevelInner(), TBevelCut::bvLowered);
    // the checked look stays through further presses until a double-click
    tilePress(tile->Label5(), QPoint(1, 1));
    // A press on a line counts as one on the tile here too; it must not toggle the checked look
    // off.
    tileRelease(tile->Label5(), QPoint(1, 1));
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvLowered);
    tileMouse(tile, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(10, 50), Qt::LeftButton);
    QCOMPARE(tile->BevelOuter(), TBevelCut::bvNone);
    QCOMPARE(tile->BevelInner(), TBevelCut::bvNone);
    tileRelease(tile, QPoint(10, 50));
}

void TestRoomTile::dragRules_data()
{
    QTest::addColumn<bool>("canDrap");
    QTest::addColumn<bool>("onLine");
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("dragging");
    // Two thresholds are pinned from both sides. Up to 5 pixels the gesture is still a click; from
    // 6 it counts as moved and the click is lost; from 21 it is a drag. With dragging switched
    // off, even 30 pixels each way leave a click, because the release at (35,80) is still within
    // the tile.
    QTest::newRow("no move") << true << false << QPoint(0, 0) << true << false << false;
    QTest::newRow("5 pixels") << true << false << QPoint(5, 0) << true << false << false;
    QTest::newRow("6 pixels") << true << false << QPoint(6, 0) << false << true << false;
    QTest::newRow("20 pixels") << true << false << QPoint(0, 20) << false << true << false;
    QTest::newRow("21 pixels") << true << false << QPoint(0, 21) << false << true << true;
    QTest::newRow("6 pixels on a line") << true << true << QPoint(-6, 0) << false << true << false;
    QTest::newRow("21 pixels on a line") << true << true << QPoint(21, 0) << false << true << true;
    QTest::newRow("dragging off") << false << false << QPoint(30, 30) << true << false << false;
}

void TestRoomTile::dragRules()
{
    QFETCH(bool, canDrap);
    QFETCH(bool, onLine);
    QFETCH(QPoint, moveBy);
    QFETCH(bool, clicked);
    QFETCH(bool, moved);
    QFETCH(bool, dragging);
    auto* tile = new CompactRoomTile(m_board);
    tile->setGeometry(10, 10, 100, 100);
    tile->setCanDrap(canDrap);
    tile->Label5()->setText(QStringLiteral("A101"));
    // Set off from the tile's corner, so that mixing up line and tile coordinates would change the
    // result: the start (5,5) on the line is (35,35) on the tile.
    tile->Label5()->move(30, 30);
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board));
    const Spot target = onLine ? Spot(tile->Label5()) : Spot(tile);
    QSignalSpy clicks(tile, &RoomTile::OnClick);
    QSignalSpy ends(tile, &RoomTile::OnEndDrag);

    // on the tile, below the lines that a new tile keeps at its top
    const QPoint start = onLine ? QPoint(5, 5) : QPoint(5, 50);
    tilePress(target, start);
    // The press alone arms the drag, and only when dragging is allowed.
    QCOMPARE(tile->DragArmed(), canDrap);
    // A single jump of 21 pixels has to pass both thresholds in one event; there are no
    // intermediate moves.
    tileMoveHeld(target, start + moveBy);
    QCOMPARE(tile->Moved(), moved);
    QCOMPARE(tile->Dragging(), dragging);
    // a release within the tile: a click unless the pointer travelled
    tileRelease(target, start + moveBy);
    QCOMPARE(clicks.count(), clicked ? 1 : 0);
    QVERIFY(!tile->Dragging());
    QVERIFY(!tile->DragArmed());
    // Ending a drag also clears the moved flag. For a move that never became a drag the test
    // leaves the flag after release open.
    if (dragging) QVERIFY(!tile->Moved());
    // ended on its own tile, which takes no drop: a drag from the tile reports
    // nothing, a drag from a line ends as the line's own, without a target
    if (dragging && onLine) {
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.at(0).at(0).value<QObject*>(), tile->Label5());
        QCOMPARE(ends.at(0).at(1).value<QObject*>(), nullptr);
    } else {
        QVERIFY(ends.isEmpty());
    }
}

void TestRoomTile::dragOntoAnotherTile_data()
{
    QTest::addColumn<bool>("fromLine");
    QTest::addColumn<bool>("accept");
    QTest::newRow("tile onto an accepting tile") << false << true;
    QTest::newRow("line onto an accepting tile") << true << true;
    QTest::newRow("tile onto a refusing tile") << false << false;
}

void TestRoomTile::dragOntoAnotherTile()
{
    QFETCH(bool, fromLine);
    QFETCH(bool, accept);
    auto* a = new CompactRoomTile(m_board);
    a->setObjectName(QStringLiteral("Ct0"));
    // The first tile covers columns 18 to 117 of the board and the second 124 to 223, so they do
    // not overlap and a point belongs to one of them at most.
    a->setGeometry(18, 18, 100, 100);
    a->setCanDrap(true);
    a->Label5()->setText(QStringLiteral("A101"));
    a->Label5()->move(6, 30);   // clear of the state line at the top
    auto* b = new CompactRoomTile(m_board);
    b->setObjectName(QStringLiteral("Ct1"));
    b->setGeometry(124, 18, 100, 100);
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board));

    QList<QObject*> overs;
    // The receiver answers through the bool pointer while the signal is being emitted. That takes
    // a direct connection; a queued one would answer too late.
    connect(b, &RoomTile::OnDragOver, b, [&](RoomTile*, QObject* source, int, int, bool* ok) {
        overs << source;
        *ok = accept;
    });
    QSignalSpy drops(b, &RoomTile::OnDragDrop);
    QSignalSpy ends(a, &RoomTile::OnEndDrag);
    QSignalSpy clicks(a, &RoomTile::OnClick);

    // A drag that starts on a line names the line as its source, not the tile beneath it.
    QObject* source = fromLine ? static_cast<QObject*>(a->Label5()) : a;
    const Spot from = fromLine ? Spot(a->Label5()) : Spot(a);
    const QPoint start = fromLine ? QPoint(3, 3) : QPoint(3, 50);
    tilePress(from, start);
    // The board point (170,60) is (152,42) for the first tile and (46,42) for the second. The
    // origin is subtracted because tileMouse() adds it again: for the line at (6,30) the point
    // becomes (146,12). The events still go to the first tile, which holds the mouse during a
    // drag.
    const QPoint overB = from.widget->mapFrom(m_board, QPoint(170, 60)) - from.origin;
    tileMoveHeld(from, overB);
    QVERIFY(a->Dragging());
    QVERIFY(!overs.isEmpty());
    QCOMPARE(overs.last(), source);
    tileRelease(from, overB);

    QCOMPARE(clicks.count(), 0);
    QVERIFY(!a->Dragging());
    QVERIFY(!a->Moved());
    // The answer given to the last drag-over decides whether the release drops.
    QCOMPARE(drops.count(), accept ? 1 : 0);
    if (accept) {
        QCOMPARE(ends.count(), 1);
        // After an accepted drop the end is reported for the tile, even when a line was dragged.
        // In dragRules() a line's drag without a target reports the line instead.
        QCOMPARE(ends.at(0).at(0).value<QObject*>(), a);
        QCOMPARE(ends.at(0).at(1).value<QObject*>(), b);
        QCOMPARE(drops.at(0).at(1).value<QObject*>(), source);
    } else {
        // A refused drop ends silently: neither the target nor the dragged tile reports anything.
        QCOMPARE(ends.count(), 0);
    }
}

void TestRoomTile::popupMenuOverLine()
{
    auto* tile = new CompactRoomTile(m_board);
    auto* menu = new QMenu(m_board);
    menu->addAction(QStringLiteral("宾客开房"));
    tile->setPopupMenu(menu);
    tile->Label5()->setText(QStringLiteral("A101"));
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board));
    // the line's place on the tile
    const QPoint onLine = tile->Label5()->pos() + QPoint(2, 2);
    QContextMenuEvent e(QContextMenuEvent::Mouse, onLine, tile->mapToGlobal(onLine));
    QApplication::sendEvent(tile, &e);
    // The menu is open as soon as sendEvent() returns, so the tile must show it without blocking;
    // a menu run in its own loop would hold the test here.
    QVERIFY(menu->isVisible());
    menu->close();

    // without a menu the event goes on to the board
    tile->setPopupMenu(nullptr);
    QContextMenuEvent e2(QContextMenuEvent::Mouse, QPoint(2, 2), tile->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(tile, &e2);
    // An ignored event is what makes Qt offer it to the parent widget.
    QVERIFY(!e2.isAccepted());
}

void TestRoomTile::lineAssign()
{
    TileTextLine source(m_board);
    source.setText(QStringLiteral("张三 [男]"));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(20);
    f.setBold(true);
    f.setUnderline(true);
    source.setFont(f);
    source.setColor(QColor(1, 2, 3));
    source.setFontColor(Qt::red);
    source.setAlignment(Qt::AlignRight | Qt::AlignTop);
    source.setAutoSize(false);
    // A fixed size on both lines keeps the copied bounds from being replaced by the size of the
    // text.
    source.setGeometry(7, 8, 90, 21);
    source.hide();
    int clicks = 0;
    source.OnClick = [&](TileTextLine*) { ++clicks; };

    // from a plain label nothing is copied
    TileTextLine line(m_board);
    // Differs from the source's red, to show below that Assign() leaves the font colour alone.
    line.setFontColor(Qt::green);
    QLabel plain(QStringLiteral("plain"));
    // Neither another kind of label nor null changes the line: it keeps its empty text and stays
    // shown.
    line.Assign(&plain);
    QVERIFY(line.text().isEmpty());
    QVERIFY(!line.isHidden());
    line.Assign(nullptr);
    QVERIFY(line.text().isEmpty());

    line.setAutoSize(false);
    line.Assign(&source);
    QCOMPARE(line.text(), source.text());
    QVERIFY(line.font().bold());
    QVERIFY(line.font().underline());
    QVERIFY(!line.font().italic());
    QVERIFY(line.font().pointSize() != 20);   // the size is not part of the style
    QCOMPARE(line.Color(), QColor(1, 2, 3));
    QCOMPARE(line.fontColor(), QColor(Qt::green));
    QCOMPARE(line.alignment(), Qt::AlignRight | Qt::AlignTop);
    QCOMPARE(line.geometry(), QRect(7, 8, 90, 21));
    QVERIFY(line.isHidden());
    // The click handler is copied as well. Calling the copy raises the counter captured by the
    // source's handler.
    QVERIFY(line.OnClick);
    line.OnClick(&line);
    QCOMPARE(clicks, 1);
}

void TestRoomTile::setLabelCopiesLine()
{
    auto* tile = new CompactRoomTile(m_board);
    TileTextLine source;
    source.setAutoSize(false);
    source.setText(QStringLiteral("预订 李四"));
    source.setGeometry(6, 70, 88, 14);
    // Copies the content into the tile's existing line. The source stays the test's own object,
    // and the line keeps its name, so lookups by name go on working.
    tile->setLabel(7, &source);
    QCOMPARE(tile->Label7()->text(), QStringLiteral("预订 李四"));
    QCOMPARE(tile->Label7()->geometry(), QRect(6, 70, 88, 14));
    QCOMPARE(tile->Label7()->objectName(), QStringLiteral("Label7"));
}

void TestRoomTile::picturesPerState()
{
    // The create functions hand over ownership of a new list, so the caller has to free it.
    std::unique_ptr<PictureList> large(lume::createImageList1());
    std::unique_ptr<PictureList> compact(lume::createImageList2());
    QCOMPARE(large->objectName(), QStringLiteral("ImageList1"));
    QCOMPARE(compact->objectName(), QStringLiteral("ImageList2"));
    QCOMPARE(large->count(), 12);
    QCOMPARE(large->width(), 100);
    QCOMPARE(large->height(), 100);
    QCOMPARE(compact->count(), 7);
    QCOMPARE(compact->width(), 78);
    QCOMPARE(compact->height(), 78);

    QList<QImage> shots;
    for (int i = 0; i < large->count(); ++i) {
        const QImage img = large->picture(i).toImage();
        QCOMPARE(img.size(), QSize(100, 100));
        // Compares each picture with all earlier ones, so that no two states can look the same.
        for (const QImage& other : shots) QVERIFY2(img != other, qPrintable(QString::number(i)));
        shots << img;
    }
    // the five plain states differ in colour where the text lines stand
    QSet<QRgb> colours;
    // The plain states stand at the even indexes 0, 2, 4, 6 and 8.
    for (int state = 0; state < 5; ++state) colours << shots.at(state * 2).pixel(20, 50);
    QCOMPARE(colours.size(), 5);
    // the compact list holds the same pictures, smaller
    for (int i = 0; i < compact->count(); ++i) {
        QCOMPARE(compact->picture(i).size(), QSize(78, 78));
        const QRgb big = shots.at(i).pixel(20, 50);
        // The same spot after scaling from 100 to 78 pixels: 20 becomes 15.6 and 50 becomes 39,
        // read at (15,39). The tolerance of 24 per channel leaves room for the smoothing of a
        // smaller picture.
        const QRgb small = compact->picture(i).toImage().pixel(15, 39);
        QVERIFY(qAbs(qRed(big) - qRed(small)) < 24 && qAbs(qGreen(big) - qGreen(small)) < 24);
    }

    // a tile per state as the board shows it
    auto* tile = new CompactRoomTile(m_board);
    tile->setBGImages(large.get());
    QSet<QRgb> tileColours;
    for (int index : {0, 2, 4, 6, 8, 10}) {
        tile->setBGImageIndex(index);
        // Paints once so that the tile takes the picture's size before the pixel is read from the
        // next grab.
        tile->grab();
        QCOMPARE(tile->size(), QSize(100, 100));
        tileColours << tile->grab().toImage().pixel(20, 50);
    }
    QCOMPARE(tileColours.size(), 6);
}

void TestRoomTile::iconList()
{
    std::unique_ptr<PictureList> icons(lume::createImageListTree());
    QCOMPARE(icons->objectName(), QStringLiteral("ImageListTree"));
    QCOMPARE(icons->count(), 12);
    QList<QImage> seen;
    for (int i = 0; i < icons->count(); ++i) {
        const QImage img = icons->picture(i).toImage();
        QCOMPARE(img.size(), QSize(16, 16));
        for (const QImage& other : seen) QVERIFY(img != other);
        seen << img;
    }
    // Index 12 is one past the last icon and gives a null pixmap.
    QVERIFY(icons->picture(12).isNull());
}

LUME_TEST_MAIN(TestRoomTile)
#include "test_roomtile.moc"
