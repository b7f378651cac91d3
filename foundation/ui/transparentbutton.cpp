// The flat glyph-and-caption button: its pictures made from the glyph, the
// frame styles, and the press, hover and accelerator handling.
#include "foundation/ui/transparentbutton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace lume {

namespace {

// `n` one-pixel rings, each inside the previous one: left and top edges in
// `a`, right and bottom edges in `b`. `r` is shrunk past the rings.
void ring(QPainter& p, QRect& r, const QColor& a, const QColor& b, int n)
{
    // Stops early once the rectangle is used up, so a width too large for a small button does no
    // harm.
    for (int i = 0; i < n && r.width() > 0 && r.height() > 0; ++i) {
        const int l = r.left(), t = r.top(), rr = r.right(), bb = r.bottom();
        // Top and left edges stop one pixel short, which gives the top right and bottom left
        // corners to `b`. For a square from 0 to 54 the top edge covers x 0 to 53 and the right
        // edge y 0 to 54.
        p.fillRect(QRect(l, t, rr - l, 1), a);
        p.fillRect(QRect(l, t, 1, bb - t), a);
        p.fillRect(QRect(rr, t, 1, bb - t + 1), b);
        p.fillRect(QRect(l, bb, rr - l + 1, 1), b);
        r.adjust(1, 1, -1, -1);
    }
}

// The rectangle from (x1, y1) to (x2, y2), the far edges excluded.
QRect span(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); }

// A copy with every pixel of colour `key` made see-through.
QImage masked(const QImage& source, QRgb key)
{
    // The conversion gives every pixel an alpha byte; writing 0 below makes a pixel fully
    // transparent. The comparison leaves alpha out and looks at the colour alone.
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    return img;
}

} // namespace

TransparentButton::TransparentButton(QWidget* owner) : QWidget(owner)
{
    resize(55, 55);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends move events only while a button is held, and OnMouseMove would
    // stay silent during a plain hover.
    setMouseTracking(true);
    setAutoFillBackground(false);
}

void TransparentButton::setAutoGray(bool on)
{
    if (on == m_autoGray) return;
    m_autoGray = on;
    update();
}

void TransparentButton::setBorderWidth(int width)
{
    // A negative width is ignored and the old one stays.
    if (width == m_borderWidth || width < 0) return;
    m_borderWidth = width;
    update();
}

void TransparentButton::setCaption(const QString& caption)
{
    if (caption == m_caption) return;
    m_caption = caption;
    // The caption carries the accelerator, so the shortcut has to be grabbed anew whenever the
    // text changes.
    updateShortcut();
    update();
}

void TransparentButton::setDown(bool down)
{
    if (down == m_down) return;
    m_down = down;
    // The pressed look follows the down state at once. While m_down is set, endPress() returns
    // early, so releasing the mouse does not raise the button.
    m_pressed = down;
    m_tracking = down;
    repaint();
}

void TransparentButton::setFrameStyle(TFrameStyle style)
{
    if (style == m_frameStyle) return;
    m_frameStyle = style;
    update();
}

void TransparentButton::setGlyph(const QImage& glyph)
{
    m_glyph = glyph;
    glyphChanged();
}

void TransparentButton::setNumGlyphs(int count)
{
    // Set this after setGlyph(): a new glyph whose width is a multiple of its height replaces the
    // count in glyphChanged().
    if (count < 1 || count > 4 || count == m_numGlyphs) return;
    m_numGlyphs = count;
    rebuildImages();
    update();
}

void TransparentButton::setShowPressed(bool on)
{
    if (on == m_showPressed) return;
    m_showPressed = on;
    update();
}

void TransparentButton::setSpacing(int spacing)
{
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    update();
}

void TransparentButton::setTextAlign(TTextAlign align)
{
    if (align == m_textAlign) return;
    m_textAlign = align;
    update();
}

void TransparentButton::setTransparent(bool on)
{
    if (on == m_transparent) return;
    m_transparent = on;
    update();
}

void TransparentButton::setWordWrap(bool on)
{
    if (on == m_wordWrap) return;
    m_wordWrap = on;
    update();
}

QColor TransparentButton::fontColor() const { return palette().color(QPalette::WindowText); }

// The colour lives in the palette's WindowText role, so a change also reaches changeEvent() as a
// palette change and rebuilds the pictures.
void TransparentButton::setFontColor(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TransparentButton::glyphChanged()
{
    const int w = m_glyph.width(), h = m_glyph.height();
    // Cells are taken to be square: 64 x 16 gives 4 cells, 80 x 16 would give 5 and so counts as
    // one picture. When the width is no multiple of the height, the count set earlier stays.
    if (h > 0 && w % h == 0) {
        const int n = w / h;
        m_numGlyphs = n > 4 ? 1 : n;
    }
    rebuildImages();
    update();
}

// Fills m_images in a fixed order that paintEvent() indexes by: the m_numGlyphs cells, then the
// grey picture at m_numGlyphs, then the disabled one at m_numGlyphs + 1. A null glyph, or one too
// narrow to split, leaves the list empty and no picture is drawn.
void TransparentButton::rebuildImages()
{
    m_images.clear();
    if (m_glyph.isNull()) return;
    const QImage glyph = m_glyph.convertToFormat(QImage::Format_RGB32);
    // Integer division drops spare columns: 66 pixels in 4 cells gives 16 each and leaves 2 out.
    const int cw = glyph.width() / m_numGlyphs, ch = glyph.height();
    if (cw < 1) return;
    QList<QImage> cells;
    for (int i = 0; i < m_numGlyphs; ++i) {
        const QImage cell = glyph.copy(i * cw, 0, cw, ch);
        cells.append(cell);
        // The bottom left pixel of each cell names its see-through colour; every pixel of that
        // colour vanishes, inside the drawing too.
        m_images.append(masked(cell, cell.pixel(0, ch - 1)));
    }

    // grey picture of the first cell
    const QImage& first = cells.first();
    QImage grey(cw, ch, QImage::Format_RGB32);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const QRgb c = first.pixel(x, y);
            // The weights add up to 100, so the result stays within 0 to 255; pure red gives 7650
            // / 100 = 76.
            const int g = (30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c)) / 100;
            grey.setPixel(x, y, qRgb(g, g, g));
        }
    // The background has turned grey along with the rest, so the key is read again from the grey
    // picture.
    m_images.append(masked(grey, grey.pixel(0, ch - 1)));

    // disabled picture: the ink of the first cell embossed on the face
    const QColor face = palette().color(QPalette::Button);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QRgb corner = first.pixel(0, 0);
    QImage disabled(cw, ch, QImage::Format_RGB32);
    disabled.fill(face);
    // Ink is whatever is neither white nor the colour of the top left pixel.
    auto ink = [&](int x, int y) {
        const QRgb c = first.pixel(x, y) & 0xFFFFFF;
        return c != 0xFFFFFF && c != (corner & 0xFFFFFF);
    };
    // The light copy lies one pixel down and right, with a bounds test because that shift can
    // leave the cell. The shadow goes on afterwards and wins where both fall, so light remains
    // only along the lower right edges.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (ink(x, y) && x + 1 < cw && y + 1 < ch) disabled.setPixel(x + 1, y + 1, light.rgb());
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (ink(x, y)) disabled.setPixel(x, y, shadow.rgb());
    // What is still in the face colour becomes see-through, so the emboss also fits a transparent
    // button.
    m_images.append(masked(disabled, face.rgb()));
}

// Draws background, state frame, glyph and caption in that order. ring() shrinks the rectangle it
// is given, so consecutive calls on the same one nest inwards.
void TransparentButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width(), H = height();
    const int bw = m_borderWidth;
    const QColor face = palette().color(QPalette::Button);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor dark = palette().color(QPalette::Shadow);
    const QColor black(Qt::black);
    const bool opaque = !m_transparent;

    // background
    switch (m_frameStyle) {
    case fsRegular: {
        QRect r = span(1, 1, W, H);
        if (opaque) p.fillRect(r, face);
        // With the button pressed and m_showPressed off, no state frame follows and this black
        // ring is the border that stays in view.
        ring(p, r, black, black, bw);
        break;
    }
    case fsIndent: {
        QRect r = span(0, 0, W - 1, H - 1);
        if (opaque) {
            p.fillRect(r, face);
            ring(p, r, shadow, shadow, 1);
        } else {
            ring(p, r, shadow, shadow, bw);
        }
        // The light ring is offset by one pixel from the shadow ring, and the pair reads as an
        // engraved line.
        QRect inner = span(1, 1, W, H);
        ring(p, inner, light, light, bw);
        break;
    }
    default:
        if (opaque) p.fillRect(rect(), face);
        break;
    }

    // state frame
    QRect r = span(0, 0, W, H);
    const bool sp = m_showPressed;
    switch (m_frameStyle) {
    case fsRegular:
    case fsIndent:
        if (m_pressed) {
            if (sp) {
                ring(p, r, black, light, bw);
                ring(p, r, shadow, face, bw);
            }
        } else if (m_frameStyle == fsRegular) {
            // Two nested rings, light at the top left and dark at the bottom right, look raised;
            // the pressed branch above puts the dark colours at the top left.
            ring(p, r, light, black, bw);
            ring(p, r, face, shadow, bw);
        } else {
            ring(p, r, shadow, light, bw);
        }
        break;
    case fsExplorer:
        // This style is flat until the pointer is over it. A press shows its frame only while the
        // button is hot or held down by setDown().
        if (!m_pressed) {
            if (m_hot) ring(p, r, light, shadow, bw);
        } else if (m_hot || m_down) {
            if (sp) ring(p, r, shadow, light, bw);
            else ring(p, r, light, shadow, bw);
        }
        break;
    case fsNone:
        break;
    case fsLight:
        // This style and the two below use a one-pixel frame whatever the border width is, and
        // swap the two colours when pressed.
        if (!m_pressed) ring(p, r, light, shadow, 1);
        else if (sp) ring(p, r, shadow, light, 1);
        break;
    case fsDark:
        if (!m_pressed) ring(p, r, face, dark, 1);
        else if (sp) ring(p, r, dark, face, 1);
        break;
    case fsMono:
        if (!m_pressed) ring(p, r, light, dark, 1);
        else if (sp) ring(p, r, dark, light, 1);
        break;
    }

    // glyph rectangle
    int gw = m_glyph.width() / m_numGlyphs;
    // With fewer pixels than cells the division gives 0, so the whole width is used. Without a
    // glyph both measures are 0, and the empty rectangle still serves to place the caption.
    if (gw < 1) gw = m_glyph.width();
    const int gh = m_glyph.height();
    int gTop, gLeft;
    // The alignment names the caption's place, and the glyph goes to the opposite side: a caption
    // at the bottom puts the glyph m_spacing below the top edge.
    switch (m_textAlign) {
    case ttaBottomRight: case ttaBottom: case ttaBottomLeft: gTop = m_spacing; break;
    case ttaTopLeft: case ttaTop: case ttaTopRight: gTop = H - gh - m_spacing; break;
    default: gTop = (H - gh) / 2; break;
    }
    switch (m_textAlign) {
    case ttaLeft: gLeft = W - gw - m_spacing; break;
    case ttaRight: gLeft = m_spacing; break;
    default: gLeft = (W - gw) / 2; break;
    }
    const QRect g(gLeft, gTop, gw, gh);
    const bool shift = m_pressed && m_showPressed;

    if (!m_images.isEmpty()) {
        const int n = m_numGlyphs;
        int index = 0;
        if (n == 2 && !isEnabled()) index = 1;
        // With two or more cells the second is the disabled picture; from three on, the third is
        // the pressed one.
        if (n >= 3) index = !isEnabled() ? 1 : (m_pressed ? 2 : 0);
        // Later tests override earlier ones: grey replaces the cell chosen above while the pointer
        // is away, and a disabled button with a single cell ends up with the embossed picture.
        // With one cell the indices are 0 normal, 1 grey, 2 disabled.
        if (m_frameStyle == fsExplorer && m_autoGray && !m_hot) index = n;
        if (!isEnabled() && n == 1) index = n + 1;
        const QPoint at = g.topLeft() + (shift ? QPoint(1, 1) : QPoint());
        // The picture has see-through parts, so this fill clears any frame lines that the glyph's
        // rectangle overlaps.
        if (opaque) p.fillRect(QRect(at, g.size()), face);
        p.drawImage(at, m_images.at(index));
    }

    if (!m_caption.isEmpty()) {
        p.setFont(font());
        const QFontMetrics fm(font());
        int flags = Qt::TextShowMnemonic | Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip;
        QSize extent;
        if (m_wordWrap) {
            flags |= Qt::TextWordWrap;
            // Measured with the button's width and no height, so wrapped lines extend the result
            // downwards.
            extent = fm.boundingRect(QRect(0, 0, W, 0), flags, m_caption).size();
        } else {
            extent = fm.boundingRect(QRect(0, 0, 0, 0), flags, m_caption).size();
        }
        const int tw = extent.width(), th = extent.height();
        int left = 0, top = 0;
        // Captions above or below are placed from the glyph's rectangle: with a spacing of 4 and a
        // glyph 16 high, a bottom caption starts at 4 + 16 + 4 = 24.
        switch (m_textAlign) {
        case ttaTopLeft: left = m_spacing; top = g.top() - th - m_spacing; break;
        case ttaTop: left = W / 2 - tw / 2; top = g.top() - th - m_spacing; break;
        case ttaTopRight: left = W - tw - m_spacing; top = g.top() - th - m_spacing; break;
        case ttaRight: left = W - tw - m_spacing; top = H / 2 - th / 2; break;
        case ttaBottomRight: left = W - tw - m_spacing; top = g.top() + gh + m_spacing; break;
        case ttaBottom: left = W / 2 - tw / 2; top = g.top() + gh + m_spacing; break;
        case ttaBottomLeft: left = m_spacing; top = g.top() + gh + m_spacing; break;
        case ttaLeft: left = m_spacing; top = H / 2 - th / 2; break;
        case ttaCenter: left = W / 2 - tw / 2; top = H / 2 - th / 2; break;
        }
        QRect text(left, top, tw, th);
        if (shift) text.translate(1, 1);
        if (isEnabled()) {
            p.setPen(fontColor());
            p.drawText(text, flags, m_caption);
        } else {
            // The same emboss as the disabled glyph: a light copy one pixel down and right, then
            // the shadow copy over it.
            p.setPen(light);
            p.drawText(text.translated(1, 1), flags, m_caption);
            p.setPen(shadow);
            p.drawText(text, flags, m_caption);
        }
    }
}

void TransparentButton::Click() { Q_EMIT OnClick(this); }

void TransparentButton::mousePressEvent(QMouseEvent* event)
{
    // A second mouse button pressed during a press is ignored, so one press runs at a time.
    if (!isEnabled() || m_held) return;
    const QPoint pos = event->position().toPoint();
    m_held = true;
    if (event->button() == Qt::LeftButton) m_clickPending = true;
    Q_EMIT OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    if (m_movable) m_pressPoint = pos;
    if (rect().contains(pos)) {
        m_tracking = true;
        m_pressed = true;
        repaint();
    }
    if (m_popUpMenu) {
        // exec() returns only when the menu has closed. Events are handled meanwhile, and
        // disabling the button then clears m_held, hence the test before endPress().
        m_popUpMenu->exec(mapToGlobal(QPoint(0, height())));
        // the menu took the release: the press ends here, without a click
        m_clickPending = false;
        if (m_held) endPress(event->button(), event->modifiers(), pos);
    }
}

void TransparentButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled()) return;
    const QPoint pos = event->position().toPoint();
    Q_EMIT OnMouseMove(this, event->modifiers(), pos.x(), pos.y());
    // Hovering ends here; what follows applies only while a press is tracked or the button was set
    // down.
    if (!m_tracking) return;
    bool inside = rect().contains(pos);
    if (m_movable) {
        // Positions are relative to the button, so moving it by the difference brings the press
        // point back under the pointer: pressed at (10, 10) and now at (13, 12), it moves by (3,
        // 2).
        move(this->pos() + (pos - m_pressPoint));
        inside = true;   // the button follows the pointer
    }
    if (inside != m_pressed) {
        m_pressed = inside;
        repaint();
    }
}

void TransparentButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || !m_held) return;
    const QPoint pos = event->position().toPoint();
    // A click takes a left press and a left release inside the button; dragging out and letting go
    // cancels it.
    const bool click = m_clickPending && event->button() == Qt::LeftButton && rect().contains(pos);
    m_clickPending = false;
    // OnClick comes before OnMouseUp, with the button still pressed. A handler that calls
    // setDown(true) thus keeps it down, because endPress() sees m_down. The handler must leave the
    // button alive, since its members are used afterwards.
    if (click) Click();
    endPress(event->button(), event->modifiers(), pos);
}

void TransparentButton::endPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos)
{
    // Cleared even for a button that stays down, or the next press would be ignored; such a button
    // sends no OnMouseUp.
    m_held = false;
    if (m_down) return;
    Q_EMIT OnMouseUp(this, button, shift, pos.x(), pos.y());
    m_tracking = false;
    m_pressed = false;
    repaint();
}

void TransparentButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!isEnabled()) return;
    m_hot = true;
    Q_EMIT OnMouseEnter(this);
    // Only fsExplorer looks different under the pointer, so the other styles need no repaint.
    if (m_frameStyle == fsExplorer) repaint();
}

void TransparentButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!isEnabled()) return;
    m_hot = false;
    Q_EMIT OnMouseExit(this);
    if (m_frameStyle == fsExplorer) repaint();
}

void TransparentButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // The mouse handlers return early while the button is disabled, so a release arriving
            // then could not end the press; all of its state is dropped here.
            m_pressed = false;
            m_tracking = false;
            m_held = false;
            m_hot = false;
            m_clickPending = false;
        }
        repaint();
    } else if (event->type() == QEvent::PaletteChange) {
        rebuildImages();   // the disabled picture is drawn in the palette's colours
    }
}

void TransparentButton::updateShortcut()
{
    // An id of 0 stands for no shortcut. The old one is released first so the former accelerator
    // stops working; a caption such as "&Save" then grabs Alt+S, and one without a mnemonic grabs
    // nothing.
    if (m_shortcutId) releaseShortcut(m_shortcutId);
    m_shortcutId = 0;
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (!key.isEmpty()) m_shortcutId = grabShortcut(key);
}

bool TransparentButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(event);
        // The id tells this button's accelerator from other shortcut events. It takes the same
        // path as a mouse click, through Click(), but without OnMouseDown or OnMouseUp.
        if (se->shortcutId() == m_shortcutId) {
            if (isEnabled()) Click();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace lume
