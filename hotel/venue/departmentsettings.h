// What the departments' settings rows mean to every program that reads them:
// who writes which column of the shared options row kfxtsz, and how the
// device rows (cywjsb, kfwjsb, xywjsb) store a serial port and a card kind.
#pragma once

#include <QString>
#include <QStringList>

namespace lume {

// The columns of kfxtsz that the front desk's business rules own, in the
// order the desk writes them. The settings program's room options page
// writes the row's other columns and never these.
const QStringList& frontDeskRuleColumns();

// A serial port is stored as its COM number, as the desk's device settings
// hold it (1 is COM1, 10 COM10); a device without a port stores nothing
// (null). The lists offer "com1" … "com10" and one empty entry.
inline constexpr int kDevicePorts = 10;
// The port at list index `index` (0 is com1; the empty entry and no choice: 0).
int portAtIndex(int index);
// The list index of stored port `port` (10, the empty entry, when none).
int indexOfPort(int port);

// A card kind is stored as the desk's member-card reader reads it: 0 "IC卡",
// 1 "RF卡", then 2 "磁卡" and 3 "ID卡". The lists offer them in the order
// of cardKindNames(); -1 is no choice.
const QStringList& cardKindNames();   // "磁卡", "ID卡", "IC卡", "RF卡"
int cardKindAtIndex(int index);
int indexOfCardKind(int kind);

} // namespace lume
