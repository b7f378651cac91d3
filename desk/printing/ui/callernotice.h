// Slide-up notices in the desktop's bottom-right corner, as the caller-ID
// monitor announces calls; several stack upwards.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;

namespace lume::desk {

class CallerIdMonitor;

// One notice (MSNPopUp): a bold title and the centred text on a light blue
// to white gradient; it rises from the screen's edge and closes by itself.
class CallerNotice : public QFrame {
    Q_OBJECT
public:
    CallerNotice(const QString& title, const QString& text, QWidget* parent = nullptr);
    QString title() const;
    QString text() const;
    // Slides up to where its bottom edge is `bottom` pixels over the screen's.
    void rise(int bottom);

private:
    QLabel* m_title;
    QLabel* m_text;
};

// Shows the monitor's notices; each new one stacks above those still open.
class CallerNotices : public QObject {
    Q_OBJECT
public:
    explicit CallerNotices(QObject* parent = nullptr);
    void follow(CallerIdMonitor& monitor);
    void show(const QString& title, const QString& text);
    QList<CallerNotice*> open() const;

    static constexpr int ShownMs = 8000;

private:
    QList<QPointer<CallerNotice>> m_notices;
};

} // namespace lume::desk
