// Tiles made as they come into sight.
#include "foundation/ui/tilepool.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "foundation/ui/roomtile.h"

namespace lume {

TilePool::TilePool(QScrollArea* box, int tileSize, MakeTile make, QObject* parent)
    : QObject(parent), m_box(box), m_tileSize(tileSize), m_make(std::move(make))
{
    for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &TilePool::makeTilesInSight);
    box->viewport()->installEventFilter(this);
}

TilePool::~TilePool()
{
    for (QScrollBar* bar : {m_box->horizontalScrollBar(), m_box->verticalScrollBar()})
        disconnect(bar, nullptr, this, nullptr);
}

void TilePool::reset(int count)
{
    for (const QPointer<RoomTile>& p : std::as_const(m_tiles)) {
        RoomTile* t = p.data();
        if (!t) continue;
        // Out of the box at once, so no lookup by name finds it again; freed
        // once the events it is handling (a click that led here) are over.
        t->retire();
    }
    m_tiles = QList<QPointer<RoomTile>>(qMax(count, 0));
    m_places = QList<QPoint>(qMax(count, 0), kNoPlace);
}

void TilePool::setPlaces(const QList<QPoint>& places)
{
    for (int i = 0; i < m_places.size(); ++i) {
        m_places[i] = places.value(i, kNoPlace);
        if (RoomTile* t = m_tiles[i]) placeTile(t, i);
    }
    makeTilesInSight();
}

void TilePool::placeTile(RoomTile* t, int i)
{
    const QPoint at = m_places[i];
    if (at == kNoPlace) {
        t->hide();
        return;
    }
    if (t->pos() != at) t->move(at);
    t->show();
}

RoomTile* TilePool::tile(int i)
{
    if (i < 0 || i >= m_tiles.size()) return nullptr;
    if (RoomTile* t = m_tiles[i]) return t;
    RoomTile* t = m_make(i);
    if (!t) return nullptr;
    m_tiles[i] = t;
    placeTile(t, i);
    return t;
}

void TilePool::makeTilesInSight()
{
    // The box's inside rather than the viewport's, which is stale until the
    // box has been laid out: a few tiles too many rather than a gap.
    const QSize inside = m_box->contentsRect().size().expandedTo(m_box->viewport()->size());
    const QRect sight(QPoint(m_box->horizontalScrollBar()->value(), m_box->verticalScrollBar()->value()), inside);
    for (int i = 0; i < m_places.size(); ++i) {
        const QPoint at = m_places[i];
        if (at == kNoPlace) continue;
        if (at.y() >= sight.bottom() + 1) break;   // the places go down row by row
        if (!m_tiles[i] && sight.intersects(QRect(at, QSize(m_tileSize, m_tileSize)))) tile(i);
    }
}

bool TilePool::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box->viewport() && event->type() == QEvent::Resize) makeTilesInSight();
    return false;
}

} // namespace lume
