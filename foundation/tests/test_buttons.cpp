// The transparent glyph button and the picture button: glyph cells and the
// pictures made from them, frames, placement, press, hover and accelerators.
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include "testsupport/testmain.h"
#include "foundation/ui/picturebutton.h"
#include "foundation/ui/transparentbutton.h"

using lume::PictureButton;
using lume::TransparentButton;

namespace {

// Five different colours, one for each palette role set below, so that a single pixel tells which
// role painted it. The ink is blue to stand apart from the red glyphs.
const QColor kFace(200, 200, 200);
const QColor kLight(250, 250, 250);
const QColor kShadow(128, 128, 128);
const QColor kDark(64, 64, 64);
const QColor kInk(0, 0, 255);

// Sets the same colours for all three groups, so the expected pixels hold whether the button is
// active, inactive or disabled.
void usePalette(QWidget* w)
{
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Button, kFace);
        pal.setColor(group, QPalette::Light, kLight);
        pal.setColor(group, QPalette::Dark, kShadow);
        pal.setColor(group, QPalette::Shadow, kDark);
        pal.setColor(group, QPalette::WindowText, kInk);
    }
    w->setPalette(pal);
}

// The button as drawn over an empty parent: untouched pixels stay see-through.
QImage shot(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Empty render flags leave out the window background that the default flags would paint, which
    // would hide whether the button itself drew a pixel.
    w->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// Sends the event straight to the widget and returns after its handler has run. No hit test takes
// place, so positions outside the widget reach it too, as they do while a button is held.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, const QPoint& pos, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// Qt reports the held buttons as they stand after the event: a press includes its own button, the
// release of the last one includes none, and a move names no button but lists those held.
void press(QWidget* w, const QPoint& p, Qt::MouseButton b = Qt::LeftButton) { mouse(w, QEvent::MouseButtonPress, b, p, b); }
void release(QWidget* w, const QPoint& p, Qt::MouseButton b = Qt::LeftButton) { mouse(w, QEvent::MouseButtonRelease, b, p, Qt::NoButton); }
void moveHeld(QWidget* w, const QPoint& p) { mouse(w, QEvent::MouseMove, Qt::NoButton, p, Qt::LeftButton); }
// Hover is set by hand-made enter and leave events, so the tests do not depend on where the real
// pointer is.
void enter(QWidget* w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A 4 x 4 cell: magenta ground (also its top-left), red, green and blue ink,
// one white pixel and a white bottom-left pixel as the see-through colour.
QImage sampleCell()
{
    const QRgb M = qRgb(255, 0, 255), R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255),
               W = qRgb(255, 255, 255);
    // The rows are listed from top to bottom, so px[y][x] is the pixel at (x, y). The white at (2,
    // 2) has the same colour as the bottom-left pixel at (0, 3).
    const QRgb px[4][4] = {{M, M, M, M}, {M, R, G, M}, {M, B, W, M}, {W, M, M, M}};
    // RGB32 has no transparency of its own, so any see-through pixel in the results was made by
    // the button.
    QImage img(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, px[y][x]);
    return img;
}

// A strip of solid cells with white bottom-left pixels.
QImage strip(const QList<QColor>& colours, int side)
{
    // Cell i covers the columns from i * side on. The white corner keeps the fill visible: the
    // bottom-left colour becomes see-through, and in a wholly solid cell that would be the fill
    // itself.
    QImage img(side * int(colours.size()), side, QImage::Format_RGB32);
    for (int i = 0; i < colours.size(); ++i)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.setPixel(i * side + x, y, (x == 0 && y == side - 1) ? qRgb(255, 255, 255) : colours.at(i).rgb());
    return img;
}

// The smallest rectangle around all pixels that match. It starts as a null rectangle, which a
// union ignores, so with no match the result is empty.
QRect inkBox(const QImage& img, const std::function<bool(QRgb)>& match)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (match(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

bool isRed(QRgb c) { return qAlpha(c) == 255 && qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
// Accepts partly transparent pixels, so the smoothed edges of the letters count as ink too. isRed
// wants full opacity, as the glyph has hard edges.
bool isInk(QRgb c) { return qAlpha(c) > 60 && qBlue(c) > 150 && qRed(c) < 100; }

} // namespace

// Drives the two button types with hand-made mouse, hover and key events, then checks the drawn
// pixels, the state getters and the signals sent. Most tests build a button with make(), which
// fixes its palette and size, set its properties, send events and look at a picture from shot().
// The slots ending in _data supply rows to the test of the same name. No state passes from one run
// to the next, because init() and cleanup() renew the parent around each of them.
class TestButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newButton();
    void glyphCells_data();
    void glyphCells();
    void greyAndDisabledPictures();
    void frames_data();
    void frames();
    void layout_data();
    void layout();
    void pressedShift_data();
    void pressedShift();
    void cellByState_data();
    void cellByState();
    void disabledLook();
    void autoGray();
    void clickOrder();
    void pressMoveOutRelease();
    void downStaysPressed();
    void secondPressIgnored();
    void movable();
    void hoverAndDisable();
    void popupMenuEndsPress();
    void accelerator();
    void imgBtnPictures_data();
    void imgBtnPictures();
    void imgBtnSetters();

private:
    // Owns the buttons and menus a test creates under it; valid from init() to cleanup().
    QWidget* m_parent = nullptr;
    TransparentButton* make(int w = 40, int h = 30);
};

// Qt Test calls this before each test and before each data row, so a row never sees a button left
// by another.
void TestButtons::init()
{
    m_parent = new QWidget;
    m_parent->resize(300, 200);
}

// Deleting the parent also deletes its child buttons, which is why the tests do not free what
// make() returns.
void TestButtons::cleanup()
{
    delete m_parent;
    m_parent = nullptr;
}

// The button belongs to m_parent. It sits at (10, 10), so its own coordinates differ from those of
// the parent.
TransparentButton* TestButtons::make(int w, int h)
{
    auto* b = new TransparentButton(m_parent);
    usePalette(b);
    b->setGeometry(10, 10, w, h);
    return b;
}

void TestButtons::newButton()
{
    // Built directly and not with make(), which would change the palette and the size before the
    // defaults are read.
    TransparentButton b;
    QCOMPARE(b.size(), QSize(55, 55));
    QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!b.autoFillBackground());
    QCOMPARE(b.FrameStyle(), TransparentButton::fsExplorer);
    QCOMPARE(b.TextAlign(), TransparentButton::ttaBottom);
    QCOMPARE(b.BorderWidth(), 1);
    QCOMPARE(b.NumGlyphs(), 1);
    QCOMPARE(b.Spacing(), 2);
    QVERIFY(b.ShowPressed());
    QVERIFY(b.Transparent());
    QVERIFY(!b.AutoGray());
    QVERIFY(!b.Down());
    QVERIFY(!b.WordWrap());
    QVERIFY(!b.Movable());
    QVERIFY(b.Caption().isEmpty());
    QVERIFY(b.Glyph().isNull());
}

void TestButtons::glyphCells_data()
{
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The count is the width divided by the height when that is whole and at most four: 64 / 16
    // gives 4.
    QTest::newRow("64 x 16: four cells") << QSize(64, 16) << 1 << 4;
    // 80 / 16 is whole but above four, so the count falls to 1 and the 2 set before is lost.
    QTest::newRow("80 x 16: five is too many") << QSize(80, 16) << 2 << 1;
    // 40 / 16 is not whole, so nothing can be told from the size and the count set before stands,
    // here 1 and in the next row 2.
    QTest::newRow("40 x 16 keeps one") << QSize(40, 16) << 1 << 1;
    QTest::newRow("40 x 16 keeps two") << QSize(40, 16) << 2 << 2;
    QTest::newRow("32 x 16: two") << QSize(32, 16) << 1 << 2;
    QTest::newRow("48 x 16: three") << QSize(48, 16) << 1 << 3;
    QTest::newRow("square: one") << QSize(16, 16) << 3 << 1;
}

void TestButtons::glyphCells()
{
    QFETCH(QSize, glyph);
    QFETCH(int, before);
    QFETCH(int, after);
    TransparentButton* b = make();
    // The count has to be set first, because setGlyph may replace it with the one it works out
    // from the picture.
    b->setNumGlyphs(before);
    QImage img(glyph, QImage::Format_RGB32);
    img.fill(Qt::red);
    b->setGlyph(img);
    QCOMPARE(b->NumGlyphs(), after);
    // The list holds the cells and then two made pictures, the grey one and the disabled one.
    QCOMPARE(b->GlyphImages().size(), after + 2);
    // A cell is an equal share of the width: 40 x 16 kept at two cells gives two of 20 x 16.
    for (const QImage& cell : b->GlyphImages()) QCOMPARE(cell.size(), QSize(glyph.width() / after, glyph.height()));
}

void TestButtons::greyAndDisabledPictures()
{
    TransparentButton* b = make();
    // A 4 x 4 picture is one cell, so the list is the cell at 0, the grey picture at 1 and the
    // disabled one at 2.
    b->setGlyph(sampleCell());
    const QList<QImage>& images = b->GlyphImages();
    QCOMPARE(images.size(), 3);

    const QImage& cell = images.at(0);
    QCOMPARE(qAlpha(cell.pixel(0, 3)), 0);   // the bottom-left colour is see-through
    // This pixel lies inside the drawing, yet it is white like the bottom-left one. See-through
    // goes by colour, not by place.
    QCOMPARE(qAlpha(cell.pixel(2, 2)), 0);
    QCOMPARE(cell.pixel(1, 1), qRgb(255, 0, 0));

    const QImage& grey = images.at(1);
    // The greys fit weights of 30, 59 and 11 percent with the fraction cut off: red 76.5 gives 76,
    // green 150.45 gives 150, blue 28.05 gives 28, and magenta, red plus blue, 104.55 gives 104.
    QCOMPARE(grey.pixel(1, 1), qRgb(76, 76, 76));     // red
    QCOMPARE(grey.pixel(2, 1), qRgb(150, 150, 150));  // green
    QCOMPARE(grey.pixel(1, 2), qRgb(28, 28, 28));     // blue
    QCOMPARE(grey.pixel(0, 0), qRgb(104, 104, 104));  // magenta
    QCOMPARE(qAlpha(grey.pixel(0, 3)), 0);

    // ink embossed: highlight one pixel down and right, shadow in place,
    // the ground (white and the top-left colour) see-through
    const QImage& off = images.at(2);
    // Red, green and blue are the ink, so these three places take the shadow colour.
    QCOMPARE(off.pixel(1, 1), kShadow.rgb());
    QCOMPARE(off.pixel(2, 1), kShadow.rgb());
    QCOMPARE(off.pixel(1, 2), kShadow.rgb());
    // The highlights of the three ink pixels, each moved by (1, 1): from (1, 1) to (2, 2), from
    // (2, 1) to (3, 2) and from (1, 2) to (2, 3). They show because no ink lies there.
    QCOMPARE(off.pixel(2, 2), kLight.rgb());
    QCOMPARE(off.pixel(3, 2), kLight.rgb());
    QCOMPARE(off.pixel(2, 3), kLight.rgb());
    QCOMPARE(qAlpha(off.pixel(0, 0)), 0);
    // Only the white pixel at (2, 2) could throw a highlight here, and it counts as ground.
    QCOMPARE(qAlpha(off.pixel(3, 3)), 0);
}

void TestButtons::frames_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("state");   // none, hot, down, press
    QTest::addColumn<bool>("showPressed");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("borderWidth");
    // pixels (0,0), (1,1), (W-1,H-1), (W-2,H-2); invalid = see-through
    QTest::addColumn<QList<QColor>>("corners");
    // A default QColor is invalid, which the test reads as "nothing may be drawn here".
    const QColor T;
    const QColor K(Qt::black), F = kFace, L = kLight, S = kShadow, D = kDark;
    using B = TransparentButton;
    QTest::newRow("regular") << int(B::fsRegular) << "none" << true << true << 1 << QList<QColor>{L, F, K, S};
    QTest::newRow("regular pressed") << int(B::fsRegular) << "down" << true << true << 1 << QList<QColor>{K, S, L, F};
    // Without the pressed look a held regular button gets a plain black outline, one pixel wide,
    // in place of the sunken edge.
    QTest::newRow("regular pressed, no pressed frame") << int(B::fsRegular) << "down" << false << true << 1 << QList<QColor>{T, K, K, T};
    QTest::newRow("indent") << int(B::fsIndent) << "none" << true << true << 1 << QList<QColor>{S, L, L, S};
    QTest::newRow("indent pressed") << int(B::fsIndent) << "down" << true << true << 1 << QList<QColor>{K, S, L, F};
    QTest::newRow("explorer") << int(B::fsExplorer) << "none" << true << true << 1 << QList<QColor>{T, T, T, T};
    QTest::newRow("explorer hot") << int(B::fsExplorer) << "hot" << true << true << 1 << QList<QColor>{L, T, S, T};
    // With a border of 2 the inner points (1, 1) and (W-2, H-2) are painted as well; with a border
    // of 1 they stay see-through.
    QTest::newRow("explorer hot, wide border") << int(B::fsExplorer) << "hot" << true << true << 2 << QList<QColor>{L, L, S, S};
    QTest::newRow("explorer down") << int(B::fsExplorer) << "down" << true << true << 1 << QList<QColor>{S, T, L, T};
    QTest::newRow("explorer down, no pressed frame") << int(B::fsExplorer) << "down" << false << true << 1 << QList<QColor>{L, T, S, T};
    // A press alone draws no explorer frame without an enter event before it, whereas
    // setDown(true) in the rows above does.
    QTest::newRow("explorer pressed without hover") << int(B::fsExplorer) << "press" << true << true << 1 << QList<QColor>{T, T, T, T};
    QTest::newRow("none pressed") << int(B::fsNone) << "down" << true << true << 1 << QList<QColor>{T, T, T, T};
    // The border width of 3 is deliberate: the inner points stay see-through, so this style keeps
    // to one pixel.
    QTest::newRow("light") << int(B::fsLight) << "none" << true << true << 3 << QList<QColor>{L, T, S, T};
    QTest::newRow("light pressed") << int(B::fsLight) << "down" << true << true << 1 << QList<QColor>{S, T, L, T};
    QTest::newRow("light pressed, no pressed frame") << int(B::fsLight) << "down" << false << true << 1 << QList<QColor>{T, T, T, T};
    QTest::newRow("dark") << int(B::fsDark) << "none" << true << true << 1 << QList<QColor>{F, T, D, T};
    QTest::newRow("dark pressed") << int(B::fsDark) << "down" << true << true << 1 << QList<QColor>{D, T, F, T};
    QTest::newRow("mono") << int(B::fsMono) << "none" << true << true << 1 << QList<QColor>{L, T, D, T};
    QTest::newRow("mono pressed") << int(B::fsMono) << "down" << true << true << 1 << QList<QColor>{D, T, L, T};
    // An opaque button fills itself with the face colour, and a frame, as in the next row, is
    // drawn over that.
    QTest::newRow("opaque none") << int(B::fsNone) << "none" << true << false << 1 << QList<QColor>{F, F, F, F};
    QTest::newRow("opaque explorer hot") << int(B::fsExplorer) << "hot" << true << false << 1 << QList<QColor>{L, F, S, F};
}

void TestButtons::frames()
{
    QFETCH(int, style);
    QFETCH(QString, state);
    QFETCH(bool, showPressed);
    QFETCH(bool, transparent);
    QFETCH(int, borderWidth);
    QFETCH(QList<QColor>, corners);
    TransparentButton* b = make(40, 30);
    b->setFrameStyle(TransparentButton::TFrameStyle(style));
    b->setShowPressed(showPressed);
    b->setTransparent(transparent);
    b->setBorderWidth(borderWidth);
    // The state "none" matches no branch and leaves the button untouched.
    if (state == "hot") enter(b);
    else if (state == "down") b->setDown(true);
    else if (state == "press") press(b, QPoint(5, 5));
    const QImage img = shot(b);
    // The same order as the colours in the corners column, worked out for a button of 40 x 30.
    const QList<QPoint> points{{0, 0}, {1, 1}, {39, 29}, {38, 28}};
    for (int i = 0; i < points.size(); ++i) {
        const QRgb got = img.pixel(points.at(i));
        const QColor want = corners.at(i);
        // A see-through point is judged by its alpha alone; a painted one must match its colour
        // exactly.
        if (!want.isValid()) QVERIFY2(qAlpha(got) == 0, qPrintable(QStringLiteral("pixel %1 drawn").arg(i)));
        else QVERIFY2(got == want.rgb(), qPrintable(QStringLiteral("pixel %1: %2").arg(i).arg(got, 8, 16)));
    }
}

void TestButtons::layout_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QPoint>("glyphAt");
    using B = TransparentButton;
    // button 55 x 55, glyph 10 x 10, spacing 2
    QTest::newRow("top left") << int(B::ttaTopLeft) << QPoint(22, 43);
    QTest::newRow("top") << int(B::ttaTop) << QPoint(22, 43);
    QTest::newRow("top right") << int(B::ttaTopRight) << QPoint(22, 43);
    QTest::newRow("right") << int(B::ttaRight) << QPoint(2, 22);
    QTest::newRow("bottom right") << int(B::ttaBottomRight) << QPoint(22, 2);
    QTest::newRow("bottom") << int(B::ttaBottom) << QPoint(22, 2);
    QTest::newRow("bottom left") << int(B::ttaBottomLeft) << QPoint(22, 2);
    QTest::newRow("left") << int(B::ttaLeft) << QPoint(43, 22);
    // The caption and the glyph are both centred here, so they overlap.
    QTest::newRow("centre") << int(B::ttaCenter) << QPoint(22, 22);
}

void TestButtons::layout()
{
    QFETCH(int, align);
    QFETCH(QPoint, glyphAt);
    TransparentButton* b = make(55, 55);
    b->setFrameStyle(TransparentButton::fsNone);
    b->setTextAlign(TransparentButton::TTextAlign(align));
    b->setGlyph(strip({Qt::red}, 10));
    QFont f = b->font();
    // A fixed pixel size, and the same font is used below to measure the caption.
    f.setPixelSize(12);
    b->setFont(f);
    b->setCaption(QStringLiteral("&Ok"));
    const QImage img = shot(b);

    const QRect glyph = inkBox(img, isRed);
    // The strip's see-through corner does not shrink the box, because other red pixels still reach
    // its first column and last row.
    QCOMPARE(glyph, QRect(glyphAt, QSize(10, 10)));

    // the caption's extent, placed as the alignment says around the glyph
    const QFontMetrics fm(f);
    // Measured with the mnemonic flag, so the "&" adds no width, just as it is not drawn.
    const QSize ext = fm.boundingRect(QRect(), Qt::TextShowMnemonic, QStringLiteral("&Ok")).size();
    const int W = 55, H = 55, S = 2, tw = ext.width(), th = ext.height();
    QPoint at;
    switch (TransparentButton::TTextAlign(align)) {
    case TransparentButton::ttaTopLeft: at = {S, glyph.top() - th - S}; break;
    case TransparentButton::ttaTop: at = {W / 2 - tw / 2, glyph.top() - th - S}; break;
    case TransparentButton::ttaTopRight: at = {W - tw - S, glyph.top() - th - S}; break;
    case TransparentButton::ttaRight: at = {W - tw - S, H / 2 - th / 2}; break;
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below the glyph before the spacing.
    case TransparentButton::ttaBottomRight: at = {W - tw - S, glyph.bottom() + 1 + S}; break;
    case TransparentButton::ttaBottom: at = {W / 2 - tw / 2, glyph.bottom() + 1 + S}; break;
    case TransparentButton::ttaBottomLeft: at = {S, glyph.bottom() + 1 + S}; break;
    case TransparentButton::ttaLeft: at = {S, H / 2 - th / 2}; break;
    case TransparentButton::ttaCenter: at = {W / 2 - tw / 2, H / 2 - th / 2}; break;
    }
    const QRect extent(at, ext);
    const QRect ink = inkBox(img, isInk);
    QVERIFY(!ink.isEmpty());
    // The ink only has to lie inside the measured extent, which may hold blank space around the
    // letters. One pixel of slack on each side allows for smoothed edges.
    QVERIFY2(extent.adjusted(-1, -1, 1, 1).contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside %5,%6 %7x%8")
                            .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                            .arg(extent.x()).arg(extent.y()).arg(extent.width()).arg(extent.height())));
}

void TestButtons::pressedShift_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("showPressed");
    QTest::addColumn<int>("shift");
    // The pressed look moves the content one pixel right and down, with or without a frame.
    QTest::newRow("no frame, pressed look") << int(TransparentButton::fsNone) << true << 1;
    QTest::newRow("regular, pressed look") << int(TransparentButton::fsRegular) << true << 1;
    QTest::newRow("without the pressed look") << int(TransparentButton::fsNone) << false << 0;
}

void TestButtons::pressedShift()
{
    QFETCH(int, style);
    QFETCH(bool, showPressed);
    QFETCH(int, shift);
    TransparentButton* b = make(55, 55);
    b->setFrameStyle(TransparentButton::TFrameStyle(style));
    b->setShowPressed(showPressed);
    b->setTextAlign(TransparentButton::ttaBottom);
    b->setGlyph(strip({Qt::red}, 10));
    b->setCaption(QStringLiteral("Go"));
    // The unpressed picture is the reference, so the test needs no font measurements of its own.
    const QImage before = shot(b);
    press(b, QPoint(20, 20));
    QVERIFY(b->PressedLook());
    const QImage pressed = shot(b);
    // The glyph and the caption must move together; with a shift of 0 both must stay where they
    // were.
    QCOMPARE(inkBox(pressed, isRed), inkBox(before, isRed).translated(shift, shift));
    QCOMPARE(inkBox(pressed, isInk), inkBox(before, isInk).translated(shift, shift));
    // With no frame style, the first and the last pixel must stay see-through even while the
    // button is held.
    if (style == TransparentButton::fsNone) {
        for (const QImage& img : {before, pressed}) {
            QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(img.pixel(54, 54)), 0);
        }
    }
    release(b, QPoint(20, 20));
    QCOMPARE(inkBox(shot(b), isRed), inkBox(before, isRed));
}

void TestButtons::cellByState_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("shownCell");
    // Cell 0 is the normal picture, cell 1 the disabled one and cell 2 the pressed one. With two
    // cells there is none for pressed, so cell 0 is shown.
    QTest::newRow("two cells, normal") << 2 << "normal" << 0;
    QTest::newRow("two cells, disabled") << 2 << "disabled" << 1;
    QTest::newRow("two cells, pressed") << 2 << "pressed" << 0;
    QTest::newRow("three cells, normal") << 3 << "normal" << 0;
    QTest::newRow("three cells, disabled") << 3 << "disabled" << 1;
    QTest::newRow("three cells, pressed") << 3 << "pressed" << 2;
    QTest::newRow("four cells, pressed") << 4 << "pressed" << 2;
}

void TestButtons::cellByState()
{
    QFETCH(int, cells);
    QFETCH(QString, state);
    QFETCH(int, shownCell);
    // The place in the list is the number of the cell, so the colour found tells which cell was
    // drawn.
    const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 160), QColor(160, 160, 0)};
    TransparentButton* b = make(30, 30);
    b->setFrameStyle(TransparentButton::fsNone);
    // Turned off so that a press changes only the cell and does not also shift it.
    b->setShowPressed(false);
    b->setTextAlign(TransparentButton::ttaCenter);
    b->setGlyph(strip(colours.mid(0, cells), 10));
    QCOMPARE(b->NumGlyphs(), cells);
    if (state == "disabled") b->setEnabled(false);
    if (state == "pressed") press(b, QPoint(3, 3));
    // The centred 10 x 10 cell covers 10 to 19 both ways, so this point is well inside it and away
    // from the see-through corner at (10, 19).
    QCOMPARE(shot(b).pixel(15, 15), colours.at(shownCell).rgb());
}

void TestButtons::disabledLook()
{
    TransparentButton* b = make(20, 40);
    b->setFrameStyle(TransparentButton::fsNone);
    b->setTextAlign(TransparentButton::ttaBottom);
    b->setGlyph(sampleCell());
    QFont f = b->font();
    f.setPixelSize(16);
    // Large bold letters give strokes wide enough to hold unblended pixels, which the exact colour
    // comparisons below look for.
    f.setBold(true);
    b->setFont(f);
    b->setCaption(QStringLiteral("W"));
    // The glyph has a single cell and so none for disabled; the made embossed picture is used in
    // its place.
    b->setEnabled(false);
    const QImage img = shot(b);
    // glyph at ((20 - 4) / 2, 2): the embossed picture
    QCOMPARE(img.pixel(8 + 1, 2 + 1), kShadow.rgb());
    QCOMPARE(img.pixel(8 + 2, 2 + 2), kLight.rgb());
    QCOMPARE(qAlpha(img.pixel(8, 2)), 0);
    // the caption in highlight and shadow, not in the font colour
    bool light = false, shadow = false;
    // The glyph fills rows 2 to 5 and the spacing two more, so the caption starts at row 8.
    // Starting higher would count the glyph's own shadow and highlight as the caption's.
    for (int y = 8; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            QVERIFY(!isInk(c));
            light |= c == kLight.rgb();
            shadow |= c == kShadow.rgb();
        }
    QVERIFY(light);
    QVERIFY(shadow);
}

void TestButtons::autoGray()
{
    TransparentButton* b = make(20, 20);
    b->setTextAlign(TransparentButton::ttaCenter);
    b->setGlyph(sampleCell());
    // The button keeps its default explorer style, the one that greys while the pointer is away.
    // 76 is the grey made from pure red.
    b->setAutoGray(true);
    // glyph at (8, 8); its red pixel at (1, 1)
    QCOMPARE(shot(b).pixel(9, 9), qRgb(76, 76, 76));
    // Hovering brings the colour back, and leaving greys the glyph again.
    enter(b);
    QCOMPARE(shot(b).pixel(9, 9), qRgb(255, 0, 0));
    leave(b);
    QCOMPARE(shot(b).pixel(9, 9), qRgb(76, 76, 76));
    // only the explorer style greys
    b->setFrameStyle(TransparentButton::fsLight);
    QCOMPARE(shot(b).pixel(9, 9), qRgb(255, 0, 0));
}

void TestButtons::clickOrder()
{
    TransparentButton* b = make();
    QStringList log;
    // The three handlers write to one log, so the comparison checks the order of the signals as
    // well as their number.
    connect(b, &TransparentButton::OnMouseDown, b, [&](auto*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        log << QStringLiteral("down %1,%2").arg(x).arg(y);
    });
    connect(b, &TransparentButton::OnClick, b, [&](auto*) { log << QStringLiteral("click"); });
    connect(b, &TransparentButton::OnMouseUp, b, [&](auto*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        log << QStringLiteral("up %1,%2").arg(x).arg(y);
    });
    press(b, QPoint(5, 6));
    QVERIFY(b->PressedLook());
    QVERIFY(b->Tracking());
    release(b, QPoint(7, 8));
    QVERIFY(!b->PressedLook());
    QVERIFY(!b->Tracking());
    // The click comes before the mouse-up, and the positions are those of each event within the
    // button.
    QCOMPARE(log, (QStringList{"down 5,6", "click", "up 7,8"}));
    // the right button does not click
    log.clear();
    // The right button reports down and up like the left one, but no click between them.
    press(b, QPoint(5, 6), Qt::RightButton);
    release(b, QPoint(5, 6), Qt::RightButton);
    QCOMPARE(log, (QStringList{"down 5,6", "up 5,6"}));
}

void TestButtons::pressMoveOutRelease()
{
    TransparentButton* b = make();
    QSignalSpy clicks(b, &TransparentButton::OnClick);
    QSignalSpy ups(b, &TransparentButton::OnMouseUp);
    QSignalSpy moves(b, &TransparentButton::OnMouseMove);
    press(b, QPoint(5, 5));
    // The button is 40 wide, so x = 60 is outside. It stops looking pressed but goes on tracking
    // the hold, which is why coming back in presses it again.
    moveHeld(b, QPoint(60, 5));
    QVERIFY(!b->PressedLook());
    QVERIFY(b->Tracking());
    moveHeld(b, QPoint(6, 6));
    QVERIFY(b->PressedLook());
    moveHeld(b, QPoint(-10, 5));
    release(b, QPoint(-10, 5));
    // A release outside gives no click, though the mouse-up is still reported.
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(ups.count(), 1);
    // All three moves are reported, including the two outside the button.
    QCOMPARE(moves.count(), 3);
    QVERIFY(!b->PressedLook());
    QVERIFY(!b->Tracking());
}

void TestButtons::downStaysPressed()
{
    TransparentButton* b = make();
    b->setDown(true);
    QVERIFY(b->PressedLook());
    QVERIFY(b->Tracking());
    QSignalSpy clicks(b, &TransparentButton::OnClick);
    QSignalSpy ups(b, &TransparentButton::OnMouseUp);
    // A press and release on a button that is held down still clicks, but sends no mouse-up and
    // does not lift it; setDown(false) does that.
    press(b, QPoint(5, 5));
    release(b, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(ups.count(), 0);
    QVERIFY(b->PressedLook());
    b->setDown(false);
    QVERIFY(!b->PressedLook());
    QVERIFY(!b->Tracking());
}

void TestButtons::secondPressIgnored()
{
    TransparentButton* b = make();
    QSignalSpy downs(b, &TransparentButton::OnMouseDown);
    QSignalSpy ups(b, &TransparentButton::OnMouseUp);
    press(b, QPoint(5, 5));
    // While the left button holds, a press of the right one is not reported.
    press(b, QPoint(6, 6), Qt::RightButton);
    QCOMPARE(downs.count(), 1);
    // The release of either mouse button ends the hold and gives the one mouse-up counted below.
    release(b, QPoint(6, 6), Qt::RightButton);
    release(b, QPoint(5, 5));   // the hold already ended
    QCOMPARE(ups.count(), 1);
}

void TestButtons::movable()
{
    TransparentButton* b = make();
    b->setMovable(true);
    const QPoint start = b->pos();
    press(b, QPoint(10, 10));
    // The button follows the distance from the grab point: (25, 18) less (10, 10) moves it by (15,
    // 8).
    moveHeld(b, QPoint(25, 18));
    QCOMPARE(b->pos(), start + QPoint(15, 8));
    QVERIFY(b->PressedLook());
    // After the move the pointer is over the grab point again, so in the button's own coordinates
    // the release is at (10, 10).
    release(b, QPoint(10, 10));
    // a fixed button stays where it is
    TransparentButton* fixed = make();
    const QPoint at = fixed->pos();
    press(fixed, QPoint(10, 10));
    moveHeld(fixed, QPoint(25, 18));
    QCOMPARE(fixed->pos(), at);
}

void TestButtons::hoverAndDisable()
{
    TransparentButton* b = make();
    QSignalSpy enters(b, &TransparentButton::OnMouseEnter);
    QSignalSpy exits(b, &TransparentButton::OnMouseExit);
    enter(b);
    QVERIFY(b->Hot());
    leave(b);
    QVERIFY(!b->Hot());
    QCOMPARE(enters.count(), 1);
    QCOMPARE(exits.count(), 1);

    enter(b);
    press(b, QPoint(5, 5));
    QVERIFY(b->PressedLook());
    // Disabling in the middle of a press has to clear the press, the tracking and the hover at
    // once.
    b->setEnabled(false);
    QVERIFY(!b->PressedLook());
    QVERIFY(!b->Tracking());
    QVERIFY(!b->Hot());
    QSignalSpy clicks(b, &TransparentButton::OnClick);
    enter(b);
    press(b, QPoint(5, 5));
    release(b, QPoint(5, 5));
    QVERIFY(!b->Hot());
    QCOMPARE(clicks.count(), 0);
    // The two come from the enters before the button was disabled; the one sent while it was
    // disabled is not counted.
    QCOMPARE(enters.count(), 2);
    b->setEnabled(true);
    // Enabled again, the button clicks at once, with no enter event needed first.
    press(b, QPoint(5, 5));
    release(b, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
}

void TestButtons::popupMenuEndsPress()
{
    TransparentButton* b = make(60, 24);
    auto* menu = new QMenu(m_parent);
    menu->addAction(QStringLiteral("房务中心"));
    b->setPopUpMenu(menu);
    m_parent->move(100, 100);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    QPoint shownAt;
    // The press below does not return until the menu has closed, so this has to be queued
    // beforehand. The timer fires while the menu is open, notes its place and closes it.
    QTimer::singleShot(0, menu, [&] {
        shownAt = menu->pos();
        menu->close();
    });
    QSignalSpy clicks(b, &TransparentButton::OnClick);
    QSignalSpy ups(b, &TransparentButton::OnMouseUp);
    press(b, QPoint(5, 5));
    // The menu opens with its corner at the lower left of the button, just below its last row.
    QCOMPARE(shownAt, b->mapToGlobal(QPoint(0, b->height())));
    // The press ends together with the menu, so the mouse-up has been sent and the pressed look is
    // gone before any release arrives.
    QCOMPARE(ups.count(), 1);
    QVERIFY(!b->PressedLook());
    release(b, QPoint(5, 5));   // the release the menu took does not click
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(ups.count(), 1);
}

void TestButtons::accelerator()
{
    TransparentButton* b = make(80, 24);
    b->setCaption(QStringLiteral("保存(&S)"));
    m_parent->show();
    m_parent->activateWindow();
    // Shortcuts act only in the active window, so the keys must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(m_parent));
    QSignalSpy clicks(b, &TransparentButton::OnClick);
    // The key goes to the parent and not to the button, so this shows that the accelerator works
    // across the window without focus.
    QTest::keyClick(m_parent, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(clicks.count(), 1);
    // Another letter with Alt leaves the count as it was.
    QTest::keyClick(m_parent, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(clicks.count(), 1);
    b->setEnabled(false);
    QTest::keyClick(m_parent, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(clicks.count(), 1);
    b->setEnabled(true);
    // A new caption replaces the accelerator: Alt+S must stop clicking and Alt+U must start.
    b->setCaption(QStringLiteral("解锁(&U)"));
    QTest::keyClick(m_parent, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(clicks.count(), 1);
    QTest::keyClick(m_parent, Qt::Key_U, Qt::AltModifier);
    QCOMPARE(clicks.count(), 2);
}

void TestButtons::imgBtnPictures_data()
{
    QTest::addColumn<bool>("supported");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");    // after each step
    QTest::addColumn<QStringList>("events");
    // "pic" is the picture at rest, "up" the one under the pointer and "down" the one while held.
    // Here too the click is sent before the mouse-up.
    QTest::newRow("hover, press, release, leave") << true
        << QStringList{"enter", "press", "release", "leave"}
        << QStringList{"up", "down", "up", "pic"}
        << QStringList{"enter", "down", "click", "up", "leave"};
    // The hold outlives the leave: coming back shows "down" and not "up", and the release still
    // clicks.
    QTest::newRow("leaving while held and coming back") << true
        << QStringList{"enter", "press", "leave", "enter", "release"}
        << QStringList{"up", "down", "pic", "down", "up"}
        << QStringList{"enter", "down", "leave", "enter", "click", "up"};
    // Released outside, the button reports the mouse-up without a click and stays on the resting
    // picture.
    QTest::newRow("released outside") << true
        << QStringList{"enter", "press", "leave", "release outside"}
        << QStringList{"up", "down", "pic", "pic"}
        << QStringList{"enter", "down", "leave", "up"};
    // Unlike TransparentButton, this one sends nothing for the right button, and its picture does
    // not change.
    QTest::newRow("right button") << true
        << QStringList{"enter", "right press", "right release"}
        << QStringList{"up", "up", "up"}
        << QStringList{"enter"};
    // Switched off, it keeps one picture and sends no enter, down, up or leave, yet a click still
    // gets through.
    QTest::newRow("switched off: a plain picture") << false
        << QStringList{"enter", "press", "release", "leave"}
        << QStringList{"pic", "pic", "pic", "pic"}
        << QStringList{"click"};
}

void TestButtons::imgBtnPictures()
{
    QFETCH(bool, supported);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, events);
    auto* b = new PictureButton(m_parent);
    b->resize(24, 24);
    b->setSupported(supported);
    QPixmap pic(24, 24), up(24, 24), down(24, 24);
    pic.fill(Qt::red);
    up.fill(Qt::green);
    down.fill(Qt::blue);
    b->setPicUp(up);
    b->setPicDown(down);
    b->setPic(pic);
    QStringList log;
    connect(b, &PictureButton::OnMouseEnter, b, [&](PictureButton*) { log << "enter"; });
    connect(b, &PictureButton::OnMouseLeave, b, [&](PictureButton*) { log << "leave"; });
    connect(b, &PictureButton::OnMouseDown, b, [&](PictureButton*, int, int) { log << "down"; });
    connect(b, &PictureButton::OnMouseUp, b, [&](PictureButton*, int, int) { log << "up"; });
    connect(b, &PictureButton::OnClick, b, [&](PictureButton*) { log << "click"; });
    // Names the shown picture by its first pixel, which is enough because the three are solid
    // colours. Anything else gives "?", which matches no expected name.
    auto name = [&] {
        const QRgb c = b->Picture().toImage().pixel(0, 0);
        return c == QColor(Qt::red).rgb() ? "pic" : c == QColor(Qt::green).rgb() ? "up" : c == QColor(Qt::blue).rgb() ? "down" : "?";
    };
    for (int i = 0; i < steps.size(); ++i) {
        const QString& s = steps.at(i);
        if (s == "enter") enter(b);
        else if (s == "leave") leave(b);
        else if (s == "press") press(b, QPoint(4, 4));
        else if (s == "release") release(b, QPoint(4, 4));
        else if (s == "release outside") release(b, QPoint(40, 40));
        else if (s == "right press") press(b, QPoint(4, 4), Qt::RightButton);
        else if (s == "right release") release(b, QPoint(4, 4), Qt::RightButton);
        // The picture is checked after each step, so a failure shows up at the step that caused
        // it; the events are compared once at the end.
        QCOMPARE(QString::fromLatin1(name()), shown.at(i));
    }
    QCOMPARE(log, events);
}

void TestButtons::imgBtnSetters()
{
    PictureButton b;
    QVERIFY(b.Supported());
    QVERIFY(b.Picture().isNull());
    QPixmap up(8, 8), pic(8, 8);
    up.fill(Qt::green);
    pic.fill(Qt::red);
    b.setPicUp(up);
    // Setting the hover and pressed pictures must not change what is shown; only setPic does that
    // while the button is at rest.
    b.setPicDown(up);
    QVERIFY(b.Picture().isNull());   // only kept
    b.setPic(pic);
    QCOMPARE(b.Picture().toImage(), pic.toImage());
    // The picture must also reach pixmap(), not just the button's own getter.
    QCOMPARE(b.pixmap().toImage(), pic.toImage());
}

LUME_TEST_MAIN(TestButtons)
#include "test_buttons.moc"
