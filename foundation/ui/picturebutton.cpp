// The picture button: which picture shows while the pointer is over it or
// the left button is held on it.
#include "foundation/ui/picturebutton.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace lume {

PictureButton::PictureButton(QWidget* owner) : QLabel(owner)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(105, 105);
}

void PictureButton::showPicture(const QPixmap& picture)
{
    // The copy in m_shown lets Picture() report what is on screen, whichever of the three pictures
    // it came from.
    m_shown = picture;
    setPixmap(picture);
}

void PictureButton::setPic(const QPixmap& picture)
{
    m_pic = picture;
    showPicture(m_pic);
}

void PictureButton::Click() { Q_EMIT OnClick(this); }

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Noted before the Supported test, so a button with Supported off still gets its click on
    // release.
    m_clickPending = true;
    if (!m_supported) return;
    m_down = true;
    if (m_inside) showPicture(m_picDown);
    const QPoint pos = event->position().toPoint();
    Q_EMIT OnMouseDown(this, pos.x(), pos.y());
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    // A click needs both a left press on the button and a release within its bounds; letting go
    // outside drops it.
    const bool click = m_clickPending && rect().contains(pos);
    m_clickPending = false;
    // OnClick goes out before the pressed state is undone, so its handler still sees IsDown() true
    // on a supported button, and OnMouseUp follows it.
    if (click) Click();
    if (!m_supported) return;
    m_down = false;
    if (m_inside) showPicture(m_picUp);
    Q_EMIT OnMouseUp(this, pos.x(), pos.y());
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (!m_supported) return;
    m_inside = true;
    showPicture(m_down ? m_picDown : m_picUp);
    Q_EMIT OnMouseEnter(this);
}

void PictureButton::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (!m_supported) return;
    m_inside = false;
    showPicture(m_pic);
    Q_EMIT OnMouseLeave(this);
}

} // namespace lume
