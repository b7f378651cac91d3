// Making and recording a door card.
#include "desk/devices/doorcard.h"

#include "hotel/numbering/numbers.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

namespace {
const QString kCaption = QStringLiteral("系统提示");
}

DoorLockSettings doorLockSettings(const DeviceSettings& devices)
{
    // Filled by position: QyMSLX becomes kind, QyMSBS lockId and QyMSCOM port, so this order must
    // follow the fields of DoorLockSettings.
    return {devices.QyMSLX, devices.QyMSBS, devices.QyMSCOM};
}

DoorCardOrder checkInDoorCard(int nights) { return {QStringLiteral("Exec"), nights}; }

DoorCardOrder roomMenuDoorCard() { return {QStringLiteral("lumesoft"), 1}; }

// Blocks the caller while the program runs, with a limit of 120000 ms, two minutes. The insert
// comes last, so each early return leaves zzmkrecord untouched.
bool makeDoorCard(const QSqlDatabase& db, const DoorLockSettings& lock, const QString& programFolder,
                  const QString& room, const DoorCardOrder& order, const QString& operatorCode)
{
    // No program means no card was written, so there is nothing to record.
    if (lock.kind.trimmed().isEmpty()) {
        showInfo(QStringLiteral("没有设置门锁类型，不能制作门卡！"), kCaption);
        return false;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from ctxxkf where  ctxx_bh=:a1"), {room});
    // A room without a row and a room with a blank ctxx_lock both give an empty code. The program
    // still runs then, with an empty argument keeping the code's place.
    const QString lockCode = q.next() ? fieldText(q, QStringLiteral("ctxx_lock")).trimmed() : QString();

    const LaunchCommand command = doorLockCommand(programFolder, lock, order.word, lockCode, order.days);
    const ProgramRun run = runToCompletion(command, DoorLockTimeoutMs);
    if (run.end == ProgramEnd::NotStarted) {
        showInfo(QStringLiteral("门锁程序无法启动：%1").arg(command.program), kCaption);
        return false;
    }
    if (run.end == ProgramEnd::Failed) {
        showInfo(QStringLiteral("门锁程序制卡失败，门卡没有记录！"), kCaption);
        return false;
    }

    // Read after the run, so the row bears the moment the program ended. The one value fills both
    // Zzmkrecord_begin and Zzmkrecord_end.
    const QString now = dateTimeText(Clock::now());
    // NewId gives each card its own key, so two cards for one room make two rows.
    mustExec(q,
             QStringLiteral("insert into zzmkrecord(Zzmkrecord_bh,Zzmkrecord_fjh,Zzmkrecord_klx,Zzmkrecord_khbh,"
                            "Zzmkrecord_begin,Zzmkrecord_end,Zzmkrecord_czy,Zzmkrecord_fj)"
                            " values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)"),
             {NewId(db), room, QStringLiteral("开房卡"), QStringLiteral("1"), now, now, operatorCode,
              QStringLiteral("100")});
    return true;
}

} // namespace lume::desk
