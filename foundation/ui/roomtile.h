// The room tile of every room board: a square panel with a background picture
// chosen by index, five overlay icons along its bottom, a stretched picture
// and seven transparent text lines, all painted by the one widget, reporting
// clicks and giving press feedback.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "foundation/ui/tilepictures.h"

class QPainter;

#include <QMenu>

namespace lume {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class RoomTile;

// A text line of a tile: its text, font, colours, place and visibility kept
// as values that the tile paints itself, so a board of thousands of rooms is
// thousands of widgets and not seven times as many. The tile routes a press
// within the line's bounds to the line, so a click on a line counts as a
// click on the tile (Tvelabel).
class TileTextLine : public QObject {
    Q_OBJECT
public:
    explicit TileTextLine(QObject* owner = nullptr);

    // Copies text, font style (not the rest of the font), colour, visibility,
    // alignment, bounds and the click, double-click, mouse and resize
    // handlers, and only from another TileTextLine.
    void Assign(const QObject* source);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    // Background colour, drawn when the line is not transparent.
    QColor Color() const { return m_color; }
    void setColor(const QColor& colour);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);
    bool autoFillBackground() const { return !m_transparent; }
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& colour);
    QString text() const { return m_text; }
    // An auto-sized line follows its text.
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Bounds within the tile.
    QRect geometry() const { return bounds(); }
    void setGeometry(const QRect& bounds);
    void setGeometry(int x, int y, int w, int h) { setGeometry(QRect(x, y, w, h)); }
    void move(int x, int y);
    void move(const QPoint& at) { move(at.x(), at.y()); }
    void resize(int w, int h) { setGeometry(QRect(m_geometry.topLeft(), QSize(w, h))); }
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    QPoint pos() const { return m_geometry.topLeft(); }
    QSize size() const { return bounds().size(); }
    QRect rect() const { return QRect(QPoint(0, 0), bounds().size()); }
    int x() const { return m_geometry.x(); }
    int y() const { return m_geometry.y(); }
    int width() const { return bounds().width(); }
    int height() const { return m_geometry.height(); }
    // A point within the line on the screen.
    QPoint mapToGlobal(const QPoint& at) const;

    bool isHidden() const { return m_hidden; }
    void setVisible(bool on);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // The tile the line sits on, or none.
    RoomTile* tile() const;
    QWidget* parentWidget() const;

    using MouseHandler = std::function<void(TileTextLine* sender, Qt::MouseButton button,
                                            Qt::KeyboardModifiers shift, int x, int y)>;
    std::function<void(TileTextLine* sender)> OnClick;
    std::function<void(TileTextLine* sender)> OnDblClick;
    MouseHandler OnMouseDown;
    MouseHandler OnMouseUp;
    std::function<void(TileTextLine* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(TileTextLine* sender)> OnResize;
    std::function<void(QObject* sender, QObject* target, int x, int y)> OnEndDrag;

private:
    friend class RoomTile;

    void fitToText();
    // The bounds with an auto-sized line's width measured, which waits until
    // someone asks: measuring texts is the dearest part of filling a board,
    // and most of its tiles are not in sight.
    const QRect& bounds() const;
    // Repaints the tile the line sits on.
    void changed();
    void paint(QPainter& p) const;

    QString m_text;
    QFont m_font;
    QColor m_fontColor;
    QColor m_color;
    mutable QRect m_geometry;
    mutable bool m_widthPending = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_hidden = false;
    bool m_autoSize = true;
    bool m_transparent = false;
    bool m_clickPending = false;
};

// Room tile (TRwInfobox).
class RoomTile : public QWidget {
    Q_OBJECT
public:
    explicit RoomTile(QWidget* owner = nullptr);
    ~RoomTile() override;

    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    QString Version() const { return QStringLiteral("RwInfobox v1.4"); }
    void setVersion(const QString&) {}
    // Kept for the owner; the tile never draws it.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& text) { m_caption = text; }

    PictureList* BGImages() const { return m_bgImages; }
    void setBGImages(PictureList* list);
    int BGImageIndex() const { return m_bgIndex; }
    void setBGImageIndex(int index);

    // Overlay slots 1 to 5, drawn from the right edge leftwards.
    PictureList* StateImages(int slot) const;
    void setStateImages(int slot, PictureList* list);
    int StateImageIndex(int slot) const;
    void setStateImageIndex(int slot, int index);

    TileTextLine* Label1() const { return m_lines[0]; }
    TileTextLine* Label2() const { return m_lines[1]; }
    TileTextLine* Label3() const { return m_lines[2]; }
    TileTextLine* Label4() const { return m_lines[3]; }
    TileTextLine* Label5() const { return m_lines[4]; }
    TileTextLine* Label6() const { return m_lines[5]; }
    TileTextLine* Label7() const { return m_lines[6]; }
    TileTextLine* label(int n) const { return n >= 1 && n <= 7 ? m_lines[n - 1] : nullptr; }
    // Copies `source` into line n (1 to 7) and repaints.
    void setLabel(int n, const TileTextLine* source);

    bool CanChecked() const { return m_canChecked; }
    void setCanChecked(bool on) { m_canChecked = on; }
    bool CanDrap() const { return m_canDrap; }
    void setCanDrap(bool on) { m_canDrap = on; }

    TBevelCut BevelInner() const { return m_bevelInner; }
    void setBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(TBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    QColor Color() const { return m_color; }
    void setColor(const QColor& colour);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // Shown on a right click (or the menu key) over the tile or its lines.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // The press-and-drag state, for boards that let tiles be dragged.
    bool Moved() const { return m_moved; }
    bool DragArmed() const { return m_dragArmed; }
    bool Dragging() const { return m_dragSource != nullptr; }

    // The tile's own size, or its background pictures' once it has them.
    QSize sizeHint() const override;

    // Runs the click or double-click as the mouse would (boards fire them
    // to select a tile from code).
    void Click();
    void DblClick();

    // Takes the tile off its board: hidden, unnamed, disconnected, and freed
    // once every event it is handling has ended. A click may open a window
    // whose refresh rebuilds the board inside the window's own event loop;
    // the tile whose click is still running stays until that click is over.
    void retire();

Q_SIGNALS:
    void OnClick(lume::RoomTile* sender);
    void OnDblClick(lume::RoomTile* sender);
    // For a press on a line, x and y are within the line.
    void OnMouseDown(lume::RoomTile* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(lume::RoomTile* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(lume::RoomTile* sender, Qt::KeyboardModifiers shift, int x, int y);
    // `sender` is the tile, or the line the drag began on; `target` the tile
    // the drag ended on, or none.
    void OnEndDrag(QObject* sender, QObject* target, int x, int y);
    // A drag passes over this tile; leave *accept true to take the drop.
    void OnDragOver(lume::RoomTile* sender, QObject* source, int x, int y, bool* accept);
    void OnDragDrop(lume::RoomTile* sender, QObject* source, int x, int y);
    void OnResize(lume::RoomTile* sender);
    void OnExit(lume::RoomTile* sender);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TileTextLine;
    // An event or a click being handled: a retired tile is freed after it.
    class Busy {
    public:
        explicit Busy(RoomTile* tile);
        ~Busy();
    private:
        RoomTile* m_tile;
    };
    int m_busy = 0;
    bool m_retired = false;

    void pressLook(Qt::MouseButton button, const QPoint& pos);
    void pressHandling(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    void releaseLook(Qt::MouseButton button);
    void releaseHandling(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    // The 5 and 20 pixel rules; true when a drag starts from `source`.
    bool dragRules(const QPoint& pos, QObject* source);
    void dragMove(const QPoint& globalPos);
    void finishDrag(const QPoint& globalPos);
    RoomTile* dropTarget(const QPoint& globalPos, QObject** control, QPoint* local);
    void bindLine(TileTextLine* line);
    // The shown line under `pos`, the last painted first; none over the tile itself.
    TileTextLine* lineAt(const QPoint& pos) const;
    void linePress(TileTextLine* line, QMouseEvent* event, const QPoint& pos);
    void lineRelease(TileTextLine* line, QMouseEvent* event, const QPoint& pos);
    void lineMove(TileTextLine* line, QMouseEvent* event, const QPoint& pos);
    void lineDoubleClick(TileTextLine* line, QMouseEvent* event, const QPoint& pos);

    QPixmap m_picture;
    QString m_caption;
    QPointer<PictureList> m_bgImages;
    int m_bgIndex = -1;
    std::array<QPointer<PictureList>, 5> m_stateImages;
    std::array<int, 5> m_stateIndex{{-1, -1, -1, -1, -1}};
    std::array<TileTextLine*, 7> m_lines{};
    // The lines in the order they were made, which is the order they paint in.
    std::array<TileTextLine*, 7> m_paintOrder{};
    // The line a press began on: it has the mouse until the last button is up.
    TileTextLine* m_mouseLine = nullptr;
    QSize m_lastSize;

    bool m_canChecked = false;
    bool m_canDrap = false;
    bool m_dblClicked = false;
    bool m_moved = false;
    bool m_dragArmed = false;
    QPoint m_dragStart;
    QObject* m_dragSource = nullptr;
    bool m_clickPending = false;

    TBevelCut m_bevelInner = TBevelCut::bvNone;
    TBevelCut m_bevelOuter = TBevelCut::bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QPointer<QMenu> m_popupMenu;
};

// The tile the boards create; drag-and-drop events are those of the base (TRwsInfobox).
class CompactRoomTile : public RoomTile {
    Q_OBJECT
public:
    explicit CompactRoomTile(QWidget* owner = nullptr) : RoomTile(owner) {}
};

} // namespace lume
