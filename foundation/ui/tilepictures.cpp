// Picture lists of the room boards, drawn at run time so they stay sharp at
// their exact sizes and need no image files beside the programs.
#include "foundation/ui/tilepictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace lume {

PictureList::PictureList(int width, int height, QObject* owner)
    : QObject(owner), m_width(width), m_height(height)
{
}

QPixmap PictureList::fitted(const QPixmap& picture) const
{
    // A null picture passes through unscaled and still takes up its index, so the pictures added
    // after it keep theirs.
    if (picture.isNull() || (picture.width() == m_width && picture.height() == m_height)) return picture;
    return picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Appending shifts no index, and a new index can have no composed face yet, so m_composed may stay
// as it is here.
void PictureList::add(const QPixmap& picture) { m_pictures.append(fitted(picture)); }

void PictureList::replace(int index, const QPixmap& picture)
{
    if (index < 0 || index >= count()) return;
    m_pictures[index] = fitted(picture);
    // The keys of m_composed hold the index but nothing of the picture's content, so faces made
    // from the old picture would go on being drawn.
    m_composed.clear();
}

void PictureList::clear()
{
    m_pictures.clear();
    m_composed.clear();
}

QPixmap PictureList::picture(int index) const
{
    return index >= 0 && index < count() ? m_pictures.at(index) : QPixmap();
}

void PictureList::draw(QPainter& painter, int x, int y, int index) const
{
    if (index < 0 || index >= count()) return;
    painter.drawPixmap(x, y, m_pictures.at(index));
}

bool PictureList::drawOver(QPainter& painter, int x, int y, int index, const QColor& under) const
{
    // An under colour that is not fully opaque would mix with what is already on the device, which
    // a face composed beforehand cannot know.
    if (index < 0 || index >= count() || under.alpha() != 255) return false;
    const QPixmap& picture = m_pictures.at(index);
    if (picture.devicePixelRatio() != 1.0) return false;
    // Composed on an image of the device's own format, with the painter's
    // own fill and blend, so the blit leaves the very pixels they would.
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1.0) return false;
    // The cast relies on the devType() test above; only an image device has a pixel format to
    // match.
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) return false;
    // Any other blend mode, opacity or transform, even a plain shift, goes back to the caller,
    // since the face is composed for an untransformed copy at full opacity.
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0
        || !painter.worldTransform().isIdentity())
        return false;

    // The colour takes the upper 32 bits, the index starts at bit 8 and the format sits in the low
    // 8 bits. Opaque white, index 3 and Format_RGB32 (4) give 0xFFFFFFFF00000304. An index must
    // stay below 2^24 or it would run into the colour.
    const quint64 key = quint64(under.rgba()) << 32 | quint64(index) << 8 | quint64(format);
    auto it = m_composed.constFind(key);
    if (it == m_composed.constEnd()) {
        // A new QImage has undefined content; the opaque fill below covers every pixel before the
        // picture is blended in.
        QImage face(picture.size(), format);
        QPainter p(&face);
        p.fillRect(face.rect(), under);
        p.drawPixmap(0, 0, picture);
        // The painter lets go of the image before it is stored, because copying a QImage that is
        // still being painted on makes a deep copy.
        p.end();
        // Inserting may rehash and void older iterators, so the one it returns is taken for the
        // draw below.
        it = m_composed.insert(key, face);
    }
    painter.drawImage(x, y, *it);
    return true;
}

namespace {

// How one state looks: its name as UTF-8 text and the base colour from which the gradient, outline
// and badge ink are derived.
struct StateLook {
    const char* name;
    QColor colour;
};

// RoomState 0 … 6
const StateLook kStates[] = {
    {"占用", QColor(0xC0, 0x39, 0x2B)},
    {"可供", QColor(0x23, 0x9B, 0x56)},
    {"清理", QColor(0xCA, 0x6F, 0x1E)},
    {"预订", QColor(0x2E, 0x5F, 0xA8)},
    {"停用", QColor(0x5D, 0x6D, 0x7E)},
    {"预结", QColor(0x7D, 0x3C, 0x98)},
    {"自用", QColor(0x14, 0x7F, 0x8F)},
};

// The families are tried in the order given. The size is in pixels, not points, so the text keeps
// its proportion to the tile whatever the screen's resolution.
QFont cjkFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

const QColor kSelectFrame(0xFF, 0xD7, 0x00);

} // namespace

// Paints from back to front: gradient, faint sign, outline, selection frame, badges. `states` must
// hold at least one entry and only values that index kStates, because neither is checked here.
QPixmap drawTilePicture(int side, const QList<int>& states, bool selected)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Measures are written for a tile of 100 pixels and scaled: at side 78 the radius of 6 becomes
    // 4.68.
    const qreal scale = side / 100.0;
    // The half-pixel inset puts the one-pixel outline right on the outermost row and column
    // instead of smearing it over two.
    const QRectF body(0.5, 0.5, side - 1.0, side - 1.0);
    const qreal radius = 6 * scale;
    QPainterPath outline;
    outline.addRoundedRect(body, radius, radius);

    // One colour per state; a picture shared by two states is split on the
    // diagonal so both colours show.
    p.save();
    p.setClipPath(outline);
    for (int i = 0; i < states.size(); ++i) {
        const QColor base = kStates[states.at(i)].colour;
        QLinearGradient g(0, 0, 0, side);
        // Unselected tiles run from lighter to darker than the base colour; selected ones stay
        // lighter than it from top to bottom.
        g.setColorAt(0, selected ? base.lighter(145) : base.lighter(118));
        g.setColorAt(1, selected ? base.lighter(105) : base.darker(118));
        if (i == 0) {
            p.fillRect(QRectF(0, 0, side, side), g);
        } else {
            // The half below the diagonal from top right to bottom left. Each state after the
            // first fills this same triangle, so two colours are the most that can show.
            QPainterPath lower;
            lower.moveTo(side, 0);
            lower.lineTo(side, side);
            lower.lineTo(0, side);
            lower.closeSubpath();
            p.fillPath(lower, g);
        }
    }

    // A large faint sign of the state behind the text lines of the board.
    const StateLook& first = kStates[states.first()];
    p.setFont(cjkFont(qRound(44 * scale), true));
    p.setPen(QColor(0, 0, 0, 38));
    p.drawText(QRectF(side * 0.46, side * 0.28, side * 0.52, side * 0.52), Qt::AlignCenter,
               QString::fromUtf8(first.name).left(1));
    // Lifts the clip before the outline is drawn, which would otherwise lose the part of its
    // stroke outside the path.
    p.restore();

    p.setPen(QPen(first.colour.darker(170), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    if (selected) {
        // The frame is inset to leave the outline visible: at side 100, w is 4 and the path runs
        // at 0.5 + 2.5 = 3, so the stroke covers 1 to 5.
        const qreal w = 4 * scale;
        p.setPen(QPen(kSelectFrame, w));
        p.drawRoundedRect(body.adjusted(w / 2 + 0.5, w / 2 + 0.5, -w / 2 - 0.5, -w / 2 - 0.5), radius - 1, radius - 1);
    }

    // The state's name in a badge at the top right, one badge per state.
    const QFont badgeFont = cjkFont(qMax(10, qRound(12 * scale)), true);
    const QFontMetrics fm(badgeFont);
    p.setFont(badgeFont);
    // At side 100 the first badge starts at 4, or at 7 when selected, which clears the frame
    // ending at 5.
    qreal top = (selected ? 6 : 4) * scale + (selected ? 1 : 0);
    for (int s : states) {
        const QString name = QString::fromUtf8(kStates[s].name);
        const qreal bw = fm.horizontalAdvance(name) + 8 * scale;
        const qreal bh = fm.height() + 1;
        const QRectF badge(side - bw - (selected ? 7 : 4) * scale, top, bw, bh);
        // Needed on each round, since the pen set for the previous name would draw a border around
        // the next badge.
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? kSelectFrame : QColor(255, 255, 255, 235));
        p.drawRoundedRect(badge, 3 * scale, 3 * scale);
        p.setPen(kStates[s].colour.darker(selected ? 150 : 125));
        p.drawText(badge, Qt::AlignCenter, name);
        top += bh + 2;
    }
    p.end();
    return pm;
}

namespace {

// The order of the background lists: normal, selected per state, then the
// picture that 预结 and 自用 share and the selected 自用.
void fillBackgrounds(PictureList* list, int side, int pictures)
{
    // Below 10, i / 2 is the state and an odd i means selected: 7 is state 3 selected. A list of
    // seven pictures therefore ends with state 3 unselected.
    for (int i = 0; i < pictures; ++i) {
        if (i < 10) list->add(drawTilePicture(side, {i / 2}, i % 2 == 1));
        else if (i == 10) list->add(drawTilePicture(side, {5, 6}, false));
        else list->add(drawTilePicture(side, {6}, true));
    }
}

QPixmap letterIcon(const QString& text, const QColor& fill, const QColor& ink)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(ink);
    p.setFont(cjkFont(12, true));
    // The extra half pixel of height moves the centre of the text down by a quarter pixel.
    p.drawText(QRectF(0, 0, 16, 16.5), Qt::AlignCenter, text);
    return pm;
}

QPixmap shapeIcon(int shape, const QColor& fill)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(fill);
    // The figures keep clear of the pixmap's edge so the white stroke is not cut off; any value
    // other than 0, 1 or 2 gives the square.
    switch (shape) {
    case 0: p.drawEllipse(QRectF(1.5, 1.5, 13, 13)); break;
    case 1: p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 14), QPointF(1.5, 14)})); break;
    case 2: p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 8), QPointF(8, 15), QPointF(1, 8)})); break;
    default: p.drawRect(QRectF(2.5, 2.5, 11, 11)); break;
    }
    return pm;
}

} // namespace

namespace {

// A new list named `name` holding `pictures`.
PictureList* listOf(QObject* owner, const char* name, int width, int height, const QList<QPixmap>& pictures)
{
    // The list belongs to `owner`; with a null owner the caller has to delete it.
    auto* list = new PictureList(width, height, owner);
    list->setObjectName(QLatin1String(name));
    // The pictures already have the list's size, so add() only takes a share of their pixel data
    // and copies none.
    for (const QPixmap& picture : pictures) list->add(picture);
    return list;
}

// The pictures `draw` puts into a list of `width` x `height`, drawn once a
// run: every board shows the same ones, and drawing them took longer than
// making a board's tiles. Never freed, so none outlives the application.
template <typename Draw>
const QList<QPixmap>& drawnOnce(int width, int height, Draw draw)
{
    // Every lambda has its own type, so each calling function gets its own instance of this
    // template and its own static. The size and `draw` count only on the first call; later calls
    // return the first result.
    static const QList<QPixmap>* pictures = [&] {
        // A temporary list does the fitting; its pictures are copied out as shared data before it
        // is destroyed.
        PictureList list(width, height);
        draw(&list);
        auto* all = new QList<QPixmap>;
        for (int i = 0; i < list.count(); ++i) all->append(list.picture(i));
        return all;
    }();
    return *pictures;
}

} // namespace

PictureList* createImageList1(QObject* owner)
{
    const auto& pictures = drawnOnce(100, 100, [](PictureList* list) { fillBackgrounds(list, 100, 12); });
    return listOf(owner, "ImageList1", 100, 100, pictures);
}

PictureList* createImageList2(QObject* owner)
{
    const auto& pictures = drawnOnce(78, 78, [](PictureList* list) { fillBackgrounds(list, 78, 7); });
    return listOf(owner, "ImageList2", 78, 78, pictures);
}

PictureList* createImageListTree(QObject* owner)
{
    const auto& pictures = drawnOnce(16, 16, [](PictureList* list) {
        const QColor white(Qt::white);
        // The order of these calls fixes the icon indices, so a new icon belongs at the end.
        list->add(letterIcon(QStringLiteral("钟"), QColor(0x1F, 0x6F, 0xB2), white));
        list->add(letterIcon(QStringLiteral("密"), QColor(0x34, 0x49, 0x5E), white));
        list->add(letterIcon(QStringLiteral("会"), QColor(0xF1, 0xC4, 0x0F), QColor(0x4A, 0x35, 0x00)));
        list->add(letterIcon(QStringLiteral("超"), QColor(0xE6, 0x7E, 0x22), white));
        list->add(letterIcon(QStringLiteral("押"), QColor(0xB0, 0x1E, 0x1E), white));
        list->add(letterIcon(QStringLiteral("拼"), QColor(0x1E, 0x8E, 0x3E), white));
        list->add(letterIcon(QStringLiteral("全"), QColor(0x7F, 0x8C, 0x8D), white));
        list->add(letterIcon(QStringLiteral("协"), QColor(0x8E, 0x44, 0xAD), white));
        list->add(shapeIcon(0, QColor(0x95, 0xA5, 0xA6)));
        list->add(shapeIcon(1, QColor(0x95, 0xA5, 0xA6)));
        list->add(shapeIcon(2, QColor(0x95, 0xA5, 0xA6)));
        list->add(shapeIcon(3, QColor(0x95, 0xA5, 0xA6)));
    });
    return listOf(owner, "ImageListTree", 16, 16, pictures);
}

} // namespace lume
