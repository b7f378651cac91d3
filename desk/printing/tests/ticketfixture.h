// Shared fixtures of the ticket tests: a program folder and a job folder of
// the test's own, an occupied room with kitchen lines, queued jobs, and the
// INI files of the ticket settings.
#pragma once

#include <QDir>
#include <QFile>
#include <QPair>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/base/inifile.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"

namespace ticketfixture {

using lume::test::exec;
using lume::test::scalar;

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// LUME_HOME (the program folder, for the INI files) and the job folder the
// raw printer writes into, both temporary.
class PrintingHome {
public:
    PrintingHome()
    {
        qputenv("LUME_HOME", home.path().toUtf8());
        qputenv("LUME_RAW_PRINTER_DIR", jobs.path().toUtf8());
    }
    ~PrintingHome()
    {
        qunsetenv("LUME_HOME");
        qunsetenv("LUME_RAW_PRINTER_DIR");
    }
    QStringList jobFiles() const { return QDir(jobs.path()).entryList(QDir::Files, QDir::Name); }
    // The printed jobs' bytes, in print order.
    QByteArray printed(int index) const
    {
        QFile f(QDir(jobs.path()).filePath(jobFiles().value(index)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QString& file, const QString& section, const QList<QPair<QString, QString>>& keys) const
    {
        lume::IniFile ini(QDir(home.path()).filePath(file));
        QList<lume::IniValue> values;
        for (const auto& [k, v] : keys) values << lume::IniValue{section, k, v};
        QVERIFY(ini.writeValues(values));
    }

    QTemporaryDir home;
    QTemporaryDir jobs;
};

// An occupied B301 with four kitchen lines in three categories: a long name
// (cut on a whole character), a 40-byte note, barcodes 0001 to 0004.
struct KitchenOrder {
    lume::test::StayKeys stay;
    QStringList lines;
};

inline KitchenOrder kitchenOrder(const QSqlDatabase& db)
{
    KitchenOrder o;
    o.stay = lume::test::registerStay(db);
    auto line = [](const char* name, const char* category, const char* categoryName, const char* unit, int fen,
                   const char* quantity) {
        lume::test::Line l;
        l.name = QString::fromUtf8(name);
        l.item = QStringLiteral("2%1").arg(fen);
        l.category = QString::fromUtf8(category);
        l.categoryName = QString::fromUtf8(categoryName);
        l.unit = QString::fromUtf8(unit);
        l.price = lume::Money::fromFen(fen);
        l.quantity = QString::fromUtf8(quantity);
        return l;
    };
    o.lines = lume::test::addLines(db, o.stay.stay(),
                                   {line("3号特色香辣小龙虾配蒜蓉粉丝", "2001", "热菜", "份", 16800, "1"),
                                    line("清蒸鲈鱼", "2001", "热菜", "条", 9800, "1"),
                                    line("拍黄瓜", "2002", "凉菜", "份", 1200, "2"),
                                    line("扎啤", "1001", "酒水", "杯", 1500, "1.5")});
    for (int i = 0; i < o.lines.size(); ++i)
        exec(db, "update Xfxxkf set xfxx_tmxh = :a1 where Xfxx_xh = :a2",
             {QStringLiteral("000%1").arg(i + 1), o.lines.at(i)});
    exec(db, "update Xfxxkf set Xfxx_kwyq = :a1, Xfxx_dzdj = 151.2, Xfxx_yfje = 16.8 where Xfxx_xh = :a2",
         {QStringLiteral("少辣多蒜，另加一份米饭，谢谢厨师傅！"), o.lines.first()});
    return o;
}

// Queues a job of `kind` for `room` with `lines`, as the desk's writers do.
inline QString queueJob(const QSqlDatabase& db, const QString& id, const QString& kind, const QString& room,
                        const QStringList& lines, const QString& at = QStringLiteral("2024-03-05 12:29:00"),
                        const QString& site = QStringLiteral("1001"), const QString& moveText = QStringLiteral(" "))
{
    exec(db,
         "insert into DyjkNewkf values(:a1, :a2, cast(:a3 as timestamp)::date, ' ', 0, :a4, :a5, 2, '8888', 0, ' ', "
         ":a6, :a7)",
         {id, at, at, kind, room, moveText, site});
    for (const QString& l : lines) exec(db, "insert into DyjkmxNewkf values(:a1, :a2, cast(:a3 as timestamp)::date, :a4)", {id, at, at, l});
    return id;
}

} // namespace ticketfixture
