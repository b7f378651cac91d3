// The chain settings of a business line (one LsSet row): whether its
// members' money lives at a chain's head office, where that is, and this
// branch's identifier. Saved after a test connection to the head office.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::settings {

struct SettingsSession;

// The page window that keeps the rows.
inline const QString kChainSettingsPage = QStringLiteral("TFLsSet");

namespace chainMsg {
inline const QString Caption = QStringLiteral("信息提示");
inline const QString NoServer = QStringLiteral("请设置总店SQL服务器IP");
inline const QString BranchLength = QStringLiteral("分店标识必须是四个字符组成(字母或数字均可)");
inline const QString BadPort = QStringLiteral("总店SQL服务器端口必须是1至65535之间的数字");
inline const QString TestFailed =
    QStringLiteral("连接总店SQL服务器失败,请确认是否已装载总店SQL数据库,\n以及设置的总店SQL服务器IP和密码是否正确");
inline const QString Saved = QStringLiteral("保存成功,请重新启动软件！");
inline const QString SaveFailed = QStringLiteral("保存失败！");
} // namespace chainMsg

struct ChainRow {
    QString programCode;   // LS_Softmc: "cy", "kf", "xy"
    bool on = false;       // LS_QyLs
    QString server;        // LS_SqlIp
    QString password;      // Ls_SqlMm
    QString branchId;      // LS_FdBs, as typed
    bool stopWhenOffline = true;   // LS_Lxuse "N"
    QString interval = QStringLiteral("1");   // LS_DownTime as typed
};

// The row of `programCode`; false (nothing read) for none or an error.
bool loadChainRow(const QSqlDatabase& db, const QString& programCode, ChainRow* row);

struct ChainSaveResult {
    bool saved = false;
    QString message;   // what the operator is told
    QString focus;     // the edit to correct: "edtZdSqlIp" or "edtFdBs"
    bool error = false;   // told with the error icon
};
// Refused unless the operator holds the chain settings page; checks
// (switched on: a server, a four-byte identifier, a head office that
// answers), then replaces the row of its program code in one transaction, so
// a failed write keeps the previous row. A changed branch id takes the
// upload queues' waiting rows of the old one with it.
ChainSaveResult saveChainRow(const SettingsSession& session, const ChainRow& row);

} // namespace lume::settings
