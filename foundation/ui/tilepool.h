// The tiles of a room board in its scroll box, made only as they come into
// sight: a board of thousands of rooms shows a few dozen at a time, and the
// rest are made when scrolled to or asked for.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QScrollArea;

namespace lume {

class RoomTile;

class TilePool : public QObject {
    Q_OBJECT
public:
    // Makes the tile of slot i as a child of the box's widget; the pool
    // then places it and shows it when its slot has a place.
    using MakeTile = std::function<RoomTile*(int index)>;
    // A slot without a place: its tile, once made, stays hidden.
    static constexpr QPoint kNoPlace{-1, -1};

    // `box` holds the tiles' widget and outlives the pool's use.
    TilePool(QScrollArea* box, int tileSize, MakeTile make, QObject* parent = nullptr);
    ~TilePool() override;

    // Frees the tiles made (once the event that led here has unwound) and
    // holds `count` slots without places.
    void reset(int count);
    // The place of every slot (kNoPlace: hidden): the tiles made move, show
    // or hide, and those now in sight are made.
    void setPlaces(const QList<QPoint>& places);
    int count() const { return int(m_tiles.size()); }
    QPoint placeOf(int i) const { return m_places.value(i, kNoPlace); }

    // The tile of slot i, made when it was not yet; nullptr beyond the slots.
    RoomTile* tile(int i);
    // The tile of slot i if made.
    RoomTile* madeTile(int i) const { return m_tiles.value(i).data(); }
    // Makes the placed tiles the box shows.
    void makeTilesInSight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeTile(RoomTile* t, int i);

    QScrollArea* m_box;
    int m_tileSize;
    MakeTile m_make;
    QList<QPointer<RoomTile>> m_tiles;
    QList<QPoint> m_places;
};

} // namespace lume
