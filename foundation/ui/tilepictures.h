// Picture lists of the room boards: the tile backgrounds per room state and
// the small icons that mark an open stay's particulars.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>

class QPainter;

namespace lume {

// A list of equally sized pictures picked by index, shared by many tiles (TImageList).
class PictureList : public QObject {
    Q_OBJECT
public:
    PictureList(int width, int height, QObject* owner = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_pictures.size()); }

    // The picture is scaled to the list's size when it differs.
    void add(const QPixmap& picture);
    void replace(int index, const QPixmap& picture);
    void clear();
    QPixmap picture(int index) const;

    // Draws picture `index` with its top-left corner at (x, y); an index out
    // of range draws nothing.
    void draw(QPainter& painter, int x, int y, int index) const;
    // What filling the picture's square with `under` and then drawing the
    // picture there leaves, as one blit of a picture composed once per
    // list: a tile's face is then no fill and blend of a hundred lines
    // each. False, having drawn nothing, where the blit could differ from
    // the fill and the blend (a colour that lets through, a device the
    // picture is not composed for); the caller then fills and draws.
    bool drawOver(QPainter& painter, int x, int y, int index, const QColor& under) const;

private:
    QPixmap fitted(const QPixmap& picture) const;

    int m_width;
    int m_height;
    QList<QPixmap> m_pictures;
    // composed pictures by index, colour and the device's pixel format
    mutable QHash<quint64, QImage> m_composed;
};

// Room-state backgrounds, 100 x 100, two per state (normal, then selected):
// 0/1 占用, 2/3 可供, 4/5 清理, 6/7 预订, 8/9 停用, 10 预结 and 自用, 11 自用 selected.
PictureList* createImageList1(QObject* owner = nullptr);
// The compact style: the first seven of those pictures at 78 x 78.
PictureList* createImageList2(QObject* owner = nullptr);
// Twelve 16 x 16 icons: 0 钟点房, 1 保密房, 2 会员, 3 超时房, 4 押金不足,
// 5 允许拼房, 6 显示所有, 7 协议单位; 8 to 11 are plain marks without a meaning.
PictureList* createImageListTree(QObject* owner = nullptr);

// One background picture, `side` pixels square: the state's colour and its
// name, with a bright frame when `selected`. `states` is 0 … 6 (RoomState);
// a picture may stand for two states (预结 and 自用 share one).
QPixmap drawTilePicture(int side, const QList<int>& states, bool selected);

} // namespace lume
