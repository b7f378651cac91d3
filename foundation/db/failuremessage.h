// What a user is told of an action that failed on the database: the window's
// own message, never the driver's text, which goes to the log.
#pragma once

#include <QString>
#include <exception>

namespace lume {

// The SQLSTATE of the database's own refusal (a row named that is gone, a row
// still named deleted or renamed): its message is the text the user reads.
inline constexpr char kReferenceRefusal[] = "LMREF";

// A change failed for a reason the program cannot name.
inline const QString kChangeFailed = QStringLiteral("数据库操作失败，请重试！");
// Reading what a window shows failed.
inline const QString kReadFailed = QStringLiteral("读取数据失败，请重试！");

// The text for an action that failed with `e`: the lost connection's clear
// text (kServerUnreachable) when the server went away, else the action's own
// `message`. The driver's text is logged here.
QString failureMessage(const std::exception& e, const QString& message);

} // namespace lume
