// The caller-ID box: the device layer over the box's four calls, and the
// monitor that asks it every second for incoming calls and announces each
// caller with the customer's name when the number is known.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QTimer;

namespace lume::desk {

class CallerIdBox {
public:
    virtual ~CallerIdBox() = default;
    virtual int init() = 0;              // 0: the box could not be initialised
    virtual void setType(int mode) = 0;
    virtual int lineCount() = 0;
    // -1: device error; 0: no new call on `line`; else a new call, whose
    // number (at most 16 characters) is put in `number`.
    virtual int receive(int line, QByteArray* number) = 0;
};

// The box when none is installed: answers as the library does without its
// device (initialisation fails, no lines, device error).
class NoCallerIdBox final : public CallerIdBox {
public:
    int init() override { return 0; }
    void setType(int) override {}
    int lineCount() override { return -1; }
    int receive(int, QByteArray*) override { return -1; }
};

// A mobile number received with a leading trunk zero ("013…", "015…",
// "018…") loses the zero; others, and texts under three characters, stay.
QString normalizeCallerNumber(const QString& number);
// The name of the one customer in cust_cy with that phone number; empty when
// none, several, or the lookup failed.
QString customerNameForPhone(const QSqlDatabase& db, const QString& number);

class CallerIdMonitor : public QObject {
    Q_OBJECT
public:
    CallerIdMonitor(QSqlDatabase db, CallerIdBox& box, QObject* parent = nullptr);

    // Initialises the box (an error box when it fails) and starts polling on
    // `timer` when the box answered or reports lines. True when polling started.
    bool start(QTimer* timer);
    // One pass over the box's lines.
    void pollOnce();
    int lineCount() const { return m_lineCount; }

Q_SIGNALS:
    // A slide-up notice to show.
    void notice(const QString& title, const QString& text);
    // A short tone to sound, in Hz and ms.
    void beep(int frequency, int milliseconds);

private:
    QSqlDatabase m_db;
    CallerIdBox& m_box;
    int m_lineCount = 0;
};

} // namespace lume::desk
