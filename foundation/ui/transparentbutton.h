// A flat button without a background of its own: it draws a glyph and a
// caption over its parent with one of seven frame styles.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QMenu>

namespace lume {

class TransparentButton : public QWidget {
    Q_OBJECT
public:
    enum TFrameStyle { fsRegular, fsIndent, fsExplorer, fsNone, fsLight, fsDark, fsMono };
    Q_ENUM(TFrameStyle)
    enum TTextAlign { ttaTopLeft, ttaTop, ttaTopRight, ttaRight, ttaBottomRight, ttaBottom, ttaBottomLeft, ttaLeft, ttaCenter };
    Q_ENUM(TTextAlign)

    explicit TransparentButton(QWidget* owner = nullptr);

    bool AutoGray() const { return m_autoGray; }
    void setAutoGray(bool on);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    // "&" marks the next character as the accelerator.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool Down() const { return m_down; }
    void setDown(bool down);
    TFrameStyle FrameStyle() const { return m_frameStyle; }
    void setFrameStyle(TFrameStyle style);
    // A strip of NumGlyphs cells of equal width: normal, disabled, pressed,
    // unused. The bottom-left pixel of each cell is its transparent colour.
    QImage Glyph() const { return m_glyph; }
    void setGlyph(const QImage& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);
    QMenu* PopUpMenu() const { return m_popUpMenu; }
    void setPopUpMenu(QMenu* menu) { m_popUpMenu = menu; }
    bool ShowPressed() const { return m_showPressed; }
    void setShowPressed(bool on);
    int Spacing() const { return m_spacing; }
    void setSpacing(int spacing);
    TTextAlign TextAlign() const { return m_textAlign; }
    void setTextAlign(TTextAlign align);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool Movable() const { return m_movable; }
    void setMovable(bool on) { m_movable = on; }
    QColor fontColor() const;
    void setFontColor(const QColor& colour);

    // What the button shows now.
    bool PressedLook() const { return m_pressed; }
    bool Hot() const { return m_hot; }
    bool Tracking() const { return m_tracking; }
    // The pictures made from the glyph: the cells, then the grey picture,
    // then the disabled one; transparent pixels have alpha 0.
    const QList<QImage>& GlyphImages() const { return m_images; }

    // Runs the click as the mouse would (windows fire it from keys).
    void Click();

Q_SIGNALS:
    void OnClick(lume::TransparentButton* sender);
    void OnMouseDown(lume::TransparentButton* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(lume::TransparentButton* sender, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(lume::TransparentButton* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseEnter(lume::TransparentButton* sender);
    void OnMouseExit(lume::TransparentButton* sender);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void glyphChanged();
    void rebuildImages();
    void endPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    void updateShortcut();

    bool m_autoGray = false;
    int m_borderWidth = 1;
    QString m_caption;
    bool m_down = false;
    TFrameStyle m_frameStyle = fsExplorer;
    QImage m_glyph;
    int m_numGlyphs = 1;
    QPointer<QMenu> m_popUpMenu;
    bool m_showPressed = true;
    int m_spacing = 2;
    TTextAlign m_textAlign = ttaBottom;
    bool m_transparent = true;
    bool m_wordWrap = false;
    bool m_movable = false;

    bool m_pressed = false;
    bool m_tracking = false;
    bool m_held = false;
    bool m_hot = false;
    bool m_clickPending = false;
    QPoint m_pressPoint;
    QList<QImage> m_images;
    int m_shortcutId = 0;
};

} // namespace lume
