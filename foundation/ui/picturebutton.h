// A picture that acts as a button: it swaps between its normal, hover and
// pressed pictures as the pointer enters, presses and leaves.
#pragma once

#include <QLabel>
#include <QPixmap>

namespace lume {

// Picture button (TImgBtn).
class PictureButton : public QLabel {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* owner = nullptr);

    // Setting Pic shows it at once; PicDown and PicUp are only kept.
    QPixmap Pic() const { return m_pic; }
    void setPic(const QPixmap& picture);
    QPixmap PicDown() const { return m_picDown; }
    void setPicDown(const QPixmap& picture) { m_picDown = picture; }
    QPixmap PicUp() const { return m_picUp; }
    void setPicUp(const QPixmap& picture) { m_picUp = picture; }
    // Off: a plain picture that only reports clicks.
    bool Supported() const { return m_supported; }
    void setSupported(bool on) { m_supported = on; }

    // The picture shown now.
    QPixmap Picture() const { return m_shown; }
    bool Inside() const { return m_inside; }
    bool IsDown() const { return m_down; }

    void Click();

Q_SIGNALS:
    void OnClick(lume::PictureButton* sender);
    void OnMouseDown(lume::PictureButton* sender, int x, int y);
    void OnMouseUp(lume::PictureButton* sender, int x, int y);
    void OnMouseEnter(lume::PictureButton* sender);
    void OnMouseLeave(lume::PictureButton* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showPicture(const QPixmap& picture);

    QPixmap m_pic;
    QPixmap m_picDown;
    QPixmap m_picUp;
    QPixmap m_shown;
    bool m_supported = true;
    bool m_inside = false;
    bool m_down = false;
    bool m_clickPending = false;
};

} // namespace lume
