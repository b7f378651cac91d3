// Slide-up caller notices.
#include "desk/printing/ui/callernotice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "desk/printing/callerid.h"

namespace lume::desk {

namespace {
constexpr int CornerRight = 16;
constexpr int CornerBottom = 2;
}

CallerNotice::CallerNotice(const QString& title, const QString& text, QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MSNPopUp"));
    // Closing deletes the notice, which frees it although it has no parent, and turns its QPointer
    // in CallerNotices null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the keyboard focus in the window the operator is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(220, 110);
    setStyleSheet(QStringLiteral(
        "#MSNPopUp { border: 1px solid #7f9db9;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #99ccff, stop:1 white); }"
        "QLabel { font-family: '宋体'; font-size: 12px; background: transparent; }"
        "QLabel#PopUpText:hover { color: blue; text-decoration: underline; }"));
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("PopUpTitle"));
    m_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("PopUpText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
}

QString CallerNotice::title() const { return m_title->text(); }
QString CallerNotice::text() const { return m_text->text(); }

// With an available area of 1920 by 1040 at the origin, right() is 1919 and bottom() 1039, so a
// notice with `bottom` 0 ends at x 1683, y 927, and one with `bottom` 110 at y 817.
void CallerNotice::rise(int bottom)
{
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    const int x = area.right() - CornerRight - width();
    const QPoint end(x, area.bottom() - CornerBottom - bottom - height());
    // Moved to the area's bottom edge before it is shown, because pos() below supplies the slide's
    // start value.
    move(x, area.bottom());
    QWidget::show();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(9 * 40);
    slide->setStartValue(pos());
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

CallerNotices::CallerNotices(QObject* parent) : QObject(parent) {}

void CallerNotices::follow(CallerIdMonitor& monitor)
{
    connect(&monitor, &CallerIdMonitor::notice, this, &CallerNotices::show);
    // Passing `this` as context ends the connection when this object is destroyed.
    connect(&monitor, &CallerIdMonitor::beep, this, [] { QApplication::beep(); });
}

void CallerNotices::show(const QString& title, const QString& text)
{
    // The heights are summed before the new notice joins the list, so it does not count itself;
    // two open notices of 110 give 220.
    int bottom = 0;
    for (const CallerNotice* n : open()) bottom += n->height();
    auto* notice = new CallerNotice(title, text);
    m_notices << notice;
    notice->rise(bottom);
    // The notice is the timer's context, so one that is closed and deleted earlier drops the
    // pending call.
    QTimer::singleShot(ShownMs, notice, &QWidget::close);
}

QList<CallerNotice*> CallerNotices::open() const
{
    QList<CallerNotice*> list;
    // A deleted notice has become null here, and a closed one still waiting for its deletion is no
    // longer visible; both are left out.
    for (const auto& n : m_notices)
        if (n && n->isVisible()) list << n.data();
    return list;
}

} // namespace lume::desk
