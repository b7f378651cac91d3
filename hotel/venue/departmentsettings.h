// What the departments' settings rows mean to every program that reads them:
// who writes which column of the shared options row kfxtsz, and what the
// device rows (cywjsb, kfwjsb, xywjsb) store for a serial port and a card kind.
#pragma once

#include <QString>
#include <QStringList>

namespace lume {

// The columns of kfxtsz that the front desk's business rules own, in the
// order the desk writes them. The settings program's room options page
// writes the row's other columns and never these.
const QStringList& frontDeskRuleColumns();

// The device rows (cywjsb, kfwjsb, xywjsb) store each drop-down's chosen
// entry as its index, -1 when none is chosen: a port list offers "com1" …
// "com10" and one empty entry (index 10), a card-kind list the kinds of
// cardKindNames() in that order.
inline constexpr int kDevicePorts = 10;
const QStringList& cardKindNames();   // "磁卡", "ID卡", "IC卡", "RF卡"

} // namespace lume
