// What every part of the reservations program shares for the whole run: the
// connection, the operator the desk handed over, the rights string, the
// business point and the text-message account.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::reservations {

// The DxSet row; messages go out only when the switch reads "Y".
struct TextMessageSettings {
    QString enabled;      // DxSet_QyJzdx
    QString account;      // DxSet_Yhmc
    QString password;     // DxSet_Yhmm
    QString signature;    // DxSet_Dxhz
    int signaturePosition = 0;   // DxSet_DxQhzbs: 0 in front of the text, else behind it
    bool on() const { return enabled == QLatin1String("Y"); }
};

// Positions of the kf_ydgl rights string this program tests.
enum class BookingRight {
    Add = 1,
    Modify = 2,
    Cancel = 3,
    Restore = 4,
    Overview = 5,
    CallLog = 6,
    Notepad = 7,
    DeleteCustomer = 10,
};

struct RunValues {
    QSqlDatabase db;
    QString operatorCode;                              // written into every row the program writes
    QString rights;                                    // the operator's kf_ydgl string
    QString businessPoint = QStringLiteral("1001");    // whose rooms the program shows and books
    QString siteCode = QStringLiteral("1001");         // the station, for log rows
    TextMessageSettings sms;

    // Only a "2" at the position grants it.
    bool granted(BookingRight right) const;
};

// The text a refused right shows, captioned kSystemCaption.
inline const QString kNoRight = QStringLiteral("您无此操作权限");
inline const QString kSystemCaption = QStringLiteral("系统提示");

// Shows kNoRight and answers false when the right is not granted.
bool checkRight(const RunValues& run, BookingRight right);

// Reads the first DxSet row; a failed read leaves the switch off.
TextMessageSettings readTextMessageSettings(const QSqlDatabase& db);

} // namespace lume::reservations
