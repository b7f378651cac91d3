// The room tile: painting its pictures and text lines, press look, click and
// drag handling, and the presses it passes on to the line under the pointer.
#include "foundation/ui/roomtile.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace lume {

namespace {

// A 3-D frame `width` one-pixel rings deep, `top` on the left and top edges,
// `bottom` on the right and bottom ones; shrinks `r` by the frame.
void frame3D(QPainter& p, QRect& r, const QColor& top, const QColor& bottom, int width)
{
    // Stops early when the rectangle is used up. One ring on an 80 by 80 rectangle leaves 78 by
    // 78, starting at (1, 1).
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
        p.fillRect(QRect(l, t, rr - l, 1), top);       // top row, without the corner
        p.fillRect(QRect(l, t, 1, b - t), top);        // left column, without the corner
        // The right column and bottom row take the top-right and bottom-left corners. In a 10 by
        // 10 rectangle at the origin the top row covers x 0 to 8, and this column covers y 0 to 9
        // at x 9.
        p.fillRect(QRect(rr, t, 1, b - t + 1), bottom);
        p.fillRect(QRect(l, b, rr - l + 1, 1), bottom);
        r.adjust(1, 1, -1, -1);
    }
}

void bevel(QPainter& p, QRect& r, TBevelCut cut, int width, const QPalette& pal)
{
    // With bvNone the rectangle is not shrunk, so the next frame starts where this one would have.
    // Cuts other than bvNone and bvLowered are drawn as raised, bvSpace included.
    if (cut == TBevelCut::bvNone) return;
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    if (cut == TBevelCut::bvLowered) frame3D(p, r, shadow, light, width);
    else frame3D(p, r, light, shadow, width);
}

} // namespace

// ---------------------------------------------------------------- TileTextLine

TileTextLine::TileTextLine(QObject* owner) : QObject(owner)
{
    // a line takes the look of the widget it sits on, as a child label would
    const auto* w = qobject_cast<const QWidget*>(owner);
    m_font = w ? w->font() : QApplication::font();
    const QPalette pal = w ? w->palette() : QApplication::palette();
    m_fontColor = pal.color(QPalette::WindowText);
    m_color = pal.color(QPalette::Window);
    m_geometry = QRect(0, 0, 65, 17);
    // Has an effect only when the owner is itself a text line; for a tile or another widget Assign
    // returns at once.
    Assign(owner);
}

RoomTile* TileTextLine::tile() const { return qobject_cast<RoomTile*>(parent()); }

QWidget* TileTextLine::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

QPoint TileTextLine::mapToGlobal(const QPoint& at) const
{
    const QWidget* w = parentWidget();
    return w ? w->mapToGlobal(at + pos()) : at + pos();
}

void TileTextLine::changed()
{
    if (RoomTile* t = tile()) t->update();
}

// AutoSize, transparency, font colour and OnEndDrag are left as they are. The text and font
// setters may refit an auto-sized line, so the geometry is copied after them and the source's
// bounds win. Handlers come last: an OnResize called on the way is the one this line had before.
void TileTextLine::Assign(const QObject* source)
{
    const auto* src = qobject_cast<const TileTextLine*>(source);
    if (!src) return;
    setText(src->text());
    QFont f = font();
    f.setBold(src->font().bold());
    f.setItalic(src->font().italic());
    f.setUnderline(src->font().underline());
    f.setStrikeOut(src->font().strikeOut());
    setFont(f);
    setColor(src->Color());
    setVisible(!src->isHidden());
    setAlignment(src->alignment());
    setGeometry(src->geometry());
    OnClick = src->OnClick;
    OnDblClick = src->OnDblClick;
    OnMouseDown = src->OnMouseDown;
    OnMouseMove = src->OnMouseMove;
    OnMouseUp = src->OnMouseUp;
    OnResize = src->OnResize;
}

// Switching it off keeps the present bounds, as fitToText then returns at once; a width still
// pending is measured at the next bounds() call.
void TileTextLine::setAutoSize(bool on)
{
    if (on == m_autoSize) return;
    m_autoSize = on;
    fitToText();
}

void TileTextLine::setColor(const QColor& colour)
{
    if (colour == m_color) return;
    m_color = colour;
    if (!m_transparent && !m_hidden) changed();
}

void TileTextLine::setTransparent(bool on)
{
    if (on == m_transparent) return;
    m_transparent = on;
    if (!m_hidden) changed();
}

void TileTextLine::setFontColor(const QColor& colour)
{
    if (colour == m_fontColor) return;
    m_fontColor = colour;
    if (!m_hidden && !m_text.isEmpty()) changed();
}

void TileTextLine::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    fitToText();
    if (!m_hidden) changed();
}

void TileTextLine::setFont(const QFont& font)
{
    if (font == m_font) return;
    m_font = font;
    fitToText();
    if (!m_hidden && !m_text.isEmpty()) changed();
}

void TileTextLine::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    if (!m_hidden && !m_text.isEmpty()) changed();
}

const QRect& TileTextLine::bounds() const
{
    // The flag and the rectangle are mutable so that const getters can finish the measuring. Only
    // the width is ever pending; fitToText has already set the height.
    if (m_widthPending) {
        m_widthPending = false;
        // an empty line keeps the height of one line of text, as a blank would
        const QString shown = m_text.isEmpty() ? QStringLiteral(" ") : m_text;
        m_geometry.setWidth(QFontMetrics(m_font).horizontalAdvance(shown));
    }
    return m_geometry;
}

void TileTextLine::move(int x, int y)
{
    if (m_geometry.topLeft() == QPoint(x, y)) return;
    // Only the corner moves, so a pending width stays pending and moving a line costs no text
    // measuring.
    m_geometry.moveTopLeft(QPoint(x, y));
    if (!m_hidden) changed();
}

void TileTextLine::setGeometry(const QRect& bounds)
{
    // a width still to be measured is replaced unmeasured
    if (!m_widthPending && bounds == m_geometry) return;
    // While a width is pending the old size is not known, so the new bounds count as a resize
    // without measuring the text just to compare.
    const bool resized = m_widthPending || bounds.size() != m_geometry.size();
    m_widthPending = false;
    m_geometry = bounds;
    if (!m_hidden) changed();
    if (resized && OnResize) OnResize(this);
}

void TileTextLine::setVisible(bool on)
{
    // The flag holds the opposite of the argument, so differing values mean nothing changes:
    // showing (true) a line with m_hidden false returns here.
    if (on != m_hidden) return;
    m_hidden = !on;
    changed();
}

void TileTextLine::fitToText()
{
    if (!m_autoSize) return;
    // a handler hears of the new size at once
    const QSize before = OnResize ? size() : QSize();
    // height() reads the rectangle without going through bounds(), so the height must be right at
    // once and only the width may wait.
    m_geometry.setHeight(QFontMetrics(m_font).height());
    m_widthPending = true;
    // size() measures the text, so a line with an OnResize handler gives up the delayed width on
    // each refit.
    if (OnResize && size() != before) OnResize(this);
}

void TileTextLine::paint(QPainter& p) const
{
    if (m_hidden) return;
    const QRect& r = bounds();
    if (r.isEmpty()) return;
    // The background is filled before the test for blank text, so an opaque line shows its colour
    // even without words.
    if (!m_transparent) p.fillRect(r, m_color);
    // Blanks leave no ink unless a line is drawn with them; the board writes
    // one into every amount line of a room without an amount.
    const bool inkless = std::all_of(m_text.cbegin(), m_text.cend(), [](QChar c) { return c == u' '; });
    if (inkless && !m_font.underline() && !m_font.strikeOut() && !m_font.overline()) return;
    p.setFont(m_font);
    p.setPen(m_fontColor);
    // clipped to the line's bounds, as a label clips its text
    p.drawText(r, int(m_alignment), m_text);
}

// --------------------------------------------------------------- RoomTile

RoomTile::RoomTile(QWidget* owner) : QWidget(owner)
{
    m_color = palette().color(QPalette::Button);
    // A tile covers its face itself: the widget under it need not paint there.
    setAttribute(Qt::WA_OpaquePaintEvent, m_color.alpha() == 255);
    // Moves must arrive with no button held too, or the OnMouseMove handlers would hear nothing
    // while the pointer merely hovers.
    setMouseTracking(true);

    int made = 0;
    auto make = [this, &made](int n, const char* name) {
        auto* line = new TileTextLine(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setTransparent(true);
        // The number n fixes the slot that Label1() to Label7() read, while the order of the calls
        // fixes the painting order. The first call, for 5, fills m_lines[4] and m_paintOrder[0].
        // Lines made later are painted over earlier ones and are found before them by lineAt.
        m_lines[n - 1] = line;
        m_paintOrder[made++] = line;
        bindLine(line);
        return line;
    };
    make(5, "Label5")->setAutoSize(false);
    make(3, "cy_sph")->setAutoSize(false);
    for (auto [n, name] : {std::pair{1, "cy_rs"}, std::pair{2, "cy_xfje"}}) {
        TileTextLine* line = make(n, name);
        line->setVisible(true);
        line->setText(QString());
        line->setAutoSize(true);
    }
    TileTextLine* state = make(4, "cy_ctzt");
    state->setVisible(true);
    state->setFontColor(QColor(128, 0, 128));
    // Turned off before the resize, so that later texts do not replace the width of 80 that the
    // centring works in.
    state->setAutoSize(false);
    state->resize(80, state->height());
    state->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    make(6, "Label6")->hide();
    make(7, "Label7")->hide();

    resize(80, 80);
    // With this size recorded, a resize event that still reports 80 by 80 leaves the lines alone.
    // Any other size makes resizeEvent widen five of them and align them left, which also ends the
    // centring of Label4.
    m_lastSize = size();
    m_dblClicked = m_moved = m_dragArmed = false;
    m_dragStart = QPoint(0, 0);
    m_bevelOuter = TBevelCut::bvNone;
}

RoomTile::~RoomTile() = default;

// Makes the line's events count as the tile's. Clicks and double-clicks go through the same
// Click() and DblClick() as on the bare tile, while presses and releases keep coordinates within
// the line.
void RoomTile::bindLine(TileTextLine* line)
{
    line->OnClick = [this](TileTextLine*) { Click(); };
    line->OnDblClick = [this](TileTextLine*) {
        m_dblClicked = true;
        DblClick();
    };
    line->OnMouseDown = [this](TileTextLine*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        pressHandling(b, s, QPoint(x, y));
    };
    line->OnMouseUp = [this](TileTextLine*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        releaseHandling(b, s, QPoint(x, y));
        m_moved = false;
    };
    line->OnEndDrag = [this](QObject* sender, QObject* target, int x, int y) {
        Q_EMIT OnEndDrag(sender, target, x, y);
        m_moved = false;
    };
}

void RoomTile::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void RoomTile::setBGImages(PictureList* list)
{
    // The list is held by a QPointer: the tile does not own it, and a list destroyed elsewhere
    // reads as null. Setting a list asks for no repaint, only clearing it does.
    m_bgImages = list;
    if (!list) update();
}

void RoomTile::setBGImageIndex(int index)
{
    if (index == m_bgIndex) return;
    m_bgIndex = index;
    update();
}

PictureList* RoomTile::StateImages(int slot) const
{
    return slot >= 1 && slot <= 5 ? m_stateImages[slot - 1].data() : nullptr;
}

void RoomTile::setStateImages(int slot, PictureList* list)
{
    if (slot < 1 || slot > 5) return;
    m_stateImages[slot - 1] = list;
    if (!list) update();
}

int RoomTile::StateImageIndex(int slot) const
{
    return slot >= 1 && slot <= 5 ? m_stateIndex[slot - 1] : -1;
}

void RoomTile::setStateImageIndex(int slot, int index)
{
    if (slot < 1 || slot > 5 || m_stateIndex[slot - 1] == index) return;
    m_stateIndex[slot - 1] = index;
    update();
}

void RoomTile::setLabel(int n, const TileTextLine* source)
{
    // A number outside 1 to 7 gives no line and is ignored; a null source leaves the line's
    // content unchanged.
    if (TileTextLine* line = label(n)) {
        line->Assign(source);
        update();
    }
}

void RoomTile::setBevelInner(TBevelCut cut)
{
    if (cut == m_bevelInner) return;
    m_bevelInner = cut;
    update();
}

void RoomTile::setBevelOuter(TBevelCut cut)
{
    if (cut == m_bevelOuter) return;
    m_bevelOuter = cut;
    update();
}

void RoomTile::setBevelWidth(int width)
{
    if (width == m_bevelWidth || width < 1) return;
    m_bevelWidth = width;
    update();
}

void RoomTile::setBorderWidth(int width)
{
    if (width == m_borderWidth || width < 0) return;
    m_borderWidth = width;
    update();
}

void RoomTile::setColor(const QColor& colour)
{
    if (colour == m_color) return;
    m_color = colour;
    // A face that is not fully opaque needs the widget beneath painted first, so the attribute has
    // to follow the colour's alpha.
    setAttribute(Qt::WA_OpaquePaintEvent, m_color.alpha() == 255);
    update();
}

void RoomTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool background = m_bgImages && m_bgIndex >= 0 && m_bgIndex < m_bgImages->count();
    const QSize pictureSize = background ? QSize(m_bgImages->width(), m_bgImages->height()) : QSize();
    // The face and its background picture in one blit where the picture
    // covers the tile, as it does once the tile has taken its size.
    if (!background || !m_picture.isNull() || size() != pictureSize
        || !m_bgImages->drawOver(p, 0, 0, m_bgIndex, m_color)) {
        // The layered way: face, stretched picture, then background picture on top. It is taken
        // when there is no valid background, when a stretched picture must go in between, when the
        // sizes differ, or when drawOver returns false.
        p.fillRect(rect(), m_color);
        if (!m_picture.isNull()) p.drawPixmap(rect(), m_picture);
        if (background) {
            // the tile takes the size of its background pictures
            if (size() != pictureSize) resize(pictureSize);
            m_bgImages->draw(p, 0, 0, m_bgIndex);
        }
    }

    for (int k = 1; k <= 5; ++k) {
        const PictureList* list = m_stateImages[k - 1];
        const int index = m_stateIndex[k - 1];
        if (!list || index < 0 || index >= list->count()) continue;
        const int w = list->width();
        // An icon is left out if it would touch or pass the left edge. Positions depend on the
        // slot number alone, so an empty slot leaves its gap instead of moving the others up.
        if (k * w >= width()) continue;
        // Slots are two pixels apart, counted from the right. On a tile 100 wide with icons 16
        // wide, slots 1, 2 and 3 start at x 82, 64 and 46.
        list->draw(p, width() - k * w - 2 * k, 80, index);
    }

    // Each frame shrinks r for the next. With a bevel width of 1 and a border of 3, the outer
    // bevel takes pixel 0, the border pixels 1 to 3 and the inner bevel pixel 4. The border is in
    // the face colour and covers the pictures beneath it.
    QRect r = rect();
    bevel(p, r, m_bevelOuter, m_bevelWidth, palette());
    frame3D(p, r, m_color, m_color, m_borderWidth);
    bevel(p, r, m_bevelInner, m_bevelWidth, palette());

    for (const TileTextLine* line : m_paintOrder) line->paint(p);
}

QSize RoomTile::sizeHint() const
{
    if (m_bgImages) return QSize(m_bgImages->width(), m_bgImages->height());
    return QSize(80, 80);
}

TileTextLine* RoomTile::lineAt(const QPoint& pos) const
{
    // Goes backwards through the painting order, so where lines overlap the one seen on top gets
    // the mouse.
    for (auto it = m_paintOrder.rbegin(); it != m_paintOrder.rend(); ++it)
        if (!(*it)->isHidden() && (*it)->geometry().contains(pos)) return *it;
    return nullptr;
}

// What a press, release, move or double-click on a line does: the line's
// handlers run with the point within the line, and the tile looks pressed.
void RoomTile::linePress(TileTextLine* line, QMouseEvent* event, const QPoint& pos)
{
    if (event->button() == Qt::LeftButton) line->m_clickPending = true;
    // The default OnMouseDown handler applies this look again with the same values. Calling it
    // here as well keeps the press look when an owner has put its own handler on the line.
    pressLook(event->button(), pos);
    if (line->OnMouseDown) line->OnMouseDown(line, event->button(), event->modifiers(), pos.x(), pos.y());
}

void RoomTile::lineRelease(TileTextLine* line, QMouseEvent* event, const QPoint& pos)
{
    const bool click = line->m_clickPending && event->button() == Qt::LeftButton && line->rect().contains(pos);
    if (event->button() == Qt::LeftButton) line->m_clickPending = false;
    // The click comes before finishDrag and releaseLook, because Click() reads m_moved and
    // m_dragArmed to tell a drag from a click and both are cleared further on.
    if (click && line->OnClick) line->OnClick(line);
    if (m_dragSource) finishDrag(event->globalPosition().toPoint());
    releaseLook(event->button());
    if (line->OnMouseUp) line->OnMouseUp(line, event->button(), event->modifiers(), pos.x(), pos.y());
}

void RoomTile::lineMove(TileTextLine* line, QMouseEvent* event, const QPoint& pos)
{
    if (m_dragSource) {
        dragMove(event->globalPosition().toPoint());
        return;
    }
    // The point and m_dragStart are both relative to the pressed line here, so their difference is
    // the distance moved.
    if (m_canDrap && m_dragArmed && dragRules(pos, line)) {
        dragMove(event->globalPosition().toPoint());
        return;
    }
    if (line->OnMouseMove) line->OnMouseMove(line, event->modifiers(), pos.x(), pos.y());
}

void RoomTile::lineDoubleClick(TileTextLine* line, QMouseEvent* event, const QPoint& pos)
{
    if (event->button() == Qt::LeftButton) {
        // Set before pressLook, which then neither lowers the bevel nor arms a drag for the second
        // press. The default OnMouseDown handler clears it afterwards, in pressHandling.
        m_dblClicked = true;
        if (line->OnDblClick) line->OnDblClick(line);
    }
    // the press that arrives together with a double-click
    pressLook(event->button(), pos);
    if (line->OnMouseDown) line->OnMouseDown(line, event->button(), event->modifiers(), pos.x(), pos.y());
}

void RoomTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a real change of size resets the lines, so widths and alignments set by the owner
    // survive a repeated event. Label5 and Label6 keep their own bounds in either case.
    if (size() != m_lastSize) {
        for (TileTextLine* line : {Label1(), Label2(), Label3(), Label4(), Label7()}) {
            line->resize(width(), line->height());
            line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        m_lastSize = size();
    }
    Q_EMIT OnResize(this);
}

void RoomTile::pressLook(Qt::MouseButton button, const QPoint& pos)
{
    // A tile with CanChecked on gets its lowered look from Click() instead, and releaseLook leaves
    // that look in place.
    if (!m_canChecked && button == Qt::LeftButton && !m_dblClicked) {
        setBevelOuter(TBevelCut::bvLowered);
        setBevelInner(TBevelCut::bvNone);
    }
    if (m_canDrap && !m_dblClicked) {
        m_dragArmed = true;
        m_dragStart = pos;
    }
}

void RoomTile::pressHandling(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos)
{
    pressLook(button, pos);
    // Cleared only after pressLook has read it, so the flag covers the press belonging to the
    // double-click and the next press acts normally.
    m_dblClicked = false;
    Q_EMIT OnMouseDown(this, button, shift, pos.x(), pos.y());
}

void RoomTile::releaseLook(Qt::MouseButton button)
{
    if (!m_canChecked && button == Qt::LeftButton) {
        setBevelOuter(TBevelCut::bvNone);
        setBevelInner(TBevelCut::bvNone);
    }
    if (m_canDrap) m_dragArmed = false;
}

void RoomTile::releaseHandling(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos)
{
    releaseLook(button);
    Q_EMIT OnMouseUp(this, button, shift, pos.x(), pos.y());
}

RoomTile::Busy::Busy(RoomTile* tile) : m_tile(tile) { ++m_tile->m_busy; }

RoomTile::Busy::~Busy()
{
    // The counter allows nesting: a mouse event counts one and the Click() inside it a second.
    // Only the outermost guard to end on a retired tile schedules the deletion.
    if (--m_tile->m_busy == 0 && m_tile->m_retired) m_tile->deleteLater();
}

void RoomTile::retire()
{
    hide();
    // The tile may outlive this call, so its name is given up at once and a search by name cannot
    // find it in place of its successor.
    setObjectName(QString());
    disconnect();
    m_retired = true;
    if (m_busy == 0) deleteLater();
}

bool RoomTile::event(QEvent* event)
{
    // the one event that frees the tile itself
    if (event->type() == QEvent::DeferredDelete) return QWidget::event(event);
    // Keeps the tile alive through handlers that retire it, so code after a signal can still use
    // its members. On the DeferredDelete event this guard would count down in a tile already
    // destroyed.
    Busy busy(this);
    return QWidget::event(event);
}

void RoomTile::Click()
{
    // Boards also call this directly, outside event(), so the click needs a guard of its own.
    Busy busy(this);
    if (m_canChecked) {
        setBevelOuter(TBevelCut::bvLowered);
        setBevelInner(TBevelCut::bvLowered);
    }
    // a press that moved the pointer was the start of a drag, not a click
    if (m_canDrap && m_dragArmed && m_moved) return;
    m_moved = false;
    Q_EMIT OnClick(this);
}

void RoomTile::DblClick()
{
    Busy busy(this);
    if (m_bevelOuter != TBevelCut::bvNone || m_bevelInner != TBevelCut::bvNone) {
        setBevelOuter(TBevelCut::bvNone);
        setBevelInner(TBevelCut::bvNone);
    }
    m_dblClicked = true;
    Q_EMIT OnDblClick(this);
}

bool RoomTile::dragRules(const QPoint& pos, QObject* source)
{
    const QPoint d = pos - m_dragStart;
    // Either axis is enough. From a press at x 10, a pointer at 17 has moved 7 and only stops the
    // click; at 31 it has moved 21 and starts the drag. Exactly 20 does not start one yet.
    if (qAbs(d.x()) > 5 || qAbs(d.y()) > 5) m_moved = true;
    if (qAbs(d.x()) > 20 || qAbs(d.y()) > 20) {
        m_moved = true;
        m_dragSource = source;
        return true;
    }
    return false;
}

RoomTile* RoomTile::dropTarget(const QPoint& globalPos, QObject** control, QPoint* local)
{
    QWidget* top = window();
    const QPoint inTop = top->mapFromGlobal(globalPos);
    // The tile's own window is searched first, and the whole screen only for a point outside it.
    // Text lines are not widgets, so a point over one finds its tile. The local point is in the
    // found tile's coordinates, or in this tile's when there is none.
    QWidget* under = top->rect().contains(inTop) ? top->childAt(inTop) : QApplication::widgetAt(globalPos);
    RoomTile* tile = qobject_cast<RoomTile*>(under);
    *control = under;
    *local = tile ? tile->mapFromGlobal(globalPos) : mapFromGlobal(globalPos);
    return tile;
}

void RoomTile::dragMove(const QPoint& globalPos)
{
    QObject* control = nullptr;
    QPoint local;
    RoomTile* over = dropTarget(globalPos, &control, &local);
    bool accept = false;
    // A tile with nothing connected to OnDragOver takes no drops. A connected handler starts from
    // accept true and must clear it to refuse.
    if (over && over->isSignalConnected(QMetaMethod::fromSignal(&RoomTile::OnDragOver))) {
        accept = true;
        // The flag is a local variable, so the handler has to run directly, before the emit
        // returns; a queued one would write to it too late.
        Q_EMIT over->OnDragOver(over, m_dragSource, local.x(), local.y(), &accept);
    }
    // the source is this tile or one of its lines
    setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void RoomTile::finishDrag(const QPoint& globalPos)
{
    QObject* source = m_dragSource;
    // The drag is over before any signal goes out: handlers see Dragging() false, and moves that
    // arrive while one runs an event loop do not continue it.
    m_dragSource = nullptr;
    unsetCursor();

    QObject* control = nullptr;
    QPoint local;
    RoomTile* over = dropTarget(globalPos, &control, &local);
    // only a tile whose owner accepts the drop is a target
    if (over && over->isSignalConnected(QMetaMethod::fromSignal(&RoomTile::OnDragOver))) {
        bool accept = true;
        // Asked again at the drop itself, since acceptance during the moves was used only for the
        // cursor.
        Q_EMIT over->OnDragOver(over, source, local.x(), local.y(), &accept);
        if (!accept) over = nullptr;
    } else {
        over = nullptr;
    }
    if (over) Q_EMIT over->OnDragDrop(over, source, local.x(), local.y());

    // The target hears of the drop first, then the source's OnEndDrag. A drop on the tile the drag
    // came from sends OnDragDrop only.
    if (over && over != this) {
        Q_EMIT OnEndDrag(this, over, local.x(), local.y());
    } else if (!over) {
        // a drag from a line that found no tile ends as the line's own drag
        if (auto* line = qobject_cast<TileTextLine*>(source); line && line->OnEndDrag)
            line->OnEndDrag(line, nullptr, local.x(), local.y());
    }
    m_moved = false;
}

void RoomTile::mousePressEvent(QMouseEvent* event)
{
    // a line that was pressed keeps the mouse until the last button is up;
    // a first press finds it afresh (a menu may have taken the last release)
    const QPoint at = event->position().toPoint();
    // The two are equal only when no other button is down. A right press while the left is held on
    // a line gives left plus right against right, so that line keeps the mouse.
    if (!m_mouseLine || event->buttons() == event->button()) m_mouseLine = lineAt(at);
    if (m_mouseLine) {
        linePress(m_mouseLine, event, at - m_mouseLine->pos());
        return;
    }
    if (event->button() == Qt::LeftButton) m_clickPending = true;
    pressHandling(event->button(), event->modifiers(), event->position().toPoint());
}

void RoomTile::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (TileTextLine* line = m_mouseLine) {
        // Cleared before the handlers run, with the line kept in a local: a handler may open a
        // window with its own event loop, and presses arriving there must start afresh.
        if (event->buttons() == Qt::NoButton) m_mouseLine = nullptr;
        lineRelease(line, event, pos - line->pos());
        return;
    }
    const bool click = m_clickPending && event->button() == Qt::LeftButton && rect().contains(pos);
    if (event->button() == Qt::LeftButton) m_clickPending = false;
    // Click, end of drag, release: the same order as in lineRelease and for the same reason, as
    // releaseHandling disarms the drag that Click() tests.
    if (click) Click();
    if (m_dragSource) finishDrag(event->globalPosition().toPoint());
    releaseHandling(event->button(), event->modifiers(), pos);
}

void RoomTile::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // While a button is held the pressed line gets the moves even outside its bounds, and a press
    // on the bare tile stays with the tile. With no button down the line under the pointer gets
    // them.
    if (TileTextLine* line = event->buttons() != Qt::NoButton ? m_mouseLine : lineAt(at)) {
        lineMove(line, event, at - line->pos());
        return;
    }
    if (m_dragSource) {
        dragMove(event->globalPosition().toPoint());
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (m_canDrap && m_dragArmed && dragRules(pos, this)) {
        dragMove(event->globalPosition().toPoint());
        return;
    }
    Q_EMIT OnMouseMove(this, event->modifiers(), pos.x(), pos.y());
}

void RoomTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!m_mouseLine || event->buttons() == event->button()) m_mouseLine = lineAt(at);
    if (m_mouseLine) {
        lineDoubleClick(m_mouseLine, event, at - m_mouseLine->pos());
        return;
    }
    // The pending click is not set here, so the release that ends a double-click does not send
    // another OnClick.
    if (event->button() == Qt::LeftButton) DblClick();
    // the press that arrives together with a double-click
    pressHandling(event->button(), event->modifiers(), event->position().toPoint());
}

void RoomTile::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_popupMenu) {
        // An ignored event goes on to the parent widget, which may then offer a menu of its own.
        event->ignore();
        return;
    }
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

void RoomTile::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Q_EMIT OnExit(this);
}

} // namespace lume
