// Shared fixtures of the printing tests: a program folder with receipt
// settings, a settled stay whose lines span categories, gifts, a discounted
// line and a return, and the bill the settlement would hand to printing.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "desk/printing/billreceipt.h"
#include "foundation/base/inifile.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"

namespace printfixture {

using lume::Money;
using lume::test::exec;

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));
inline const QString kLayout = QStringLiteral("120 mm小票样式");

// The program folder of a test: LUME_HOME points at it while it lives.
class ProgramFolder {
public:
    ProgramFolder() { qputenv("LUME_HOME", m_dir.path().toUtf8()); }
    ~ProgramFolder() { qunsetenv("LUME_HOME"); }
    QString path() const { return m_dir.path(); }
    // Writes kfQtdysz.ini [Qtdysz] with `values` (key, value).
    void receiptSettings(const QList<QPair<QString, QString>>& values) const
    {
        lume::IniFile ini(m_dir.path() + QStringLiteral("/kfQtdysz.ini"));
        QList<lume::IniValue> all;
        for (const auto& v : values) all << lume::IniValue{QStringLiteral("Qtdysz"), v.first, v.second};
        QVERIFY(ini.writeValues(all));
    }

private:
    QTemporaryDir m_dir;
};

// The receipt printer's job folder: RawPrinter writes each job there as a
// file while it lives. `failing`: a file stands where the folder should be,
// so nothing can be printed.
class PrinterFolder {
public:
    explicit PrinterFolder(bool failing = false)
    {
        const QString path = failing ? m_dir.path() + QStringLiteral("/blocked") : m_dir.path();
        if (failing) {
            QFile blocker(path);
            blocker.open(QIODevice::WriteOnly);
        }
        qputenv("LUME_RAW_PRINTER_DIR", path.toUtf8());
    }
    ~PrinterFolder() { qunsetenv("LUME_RAW_PRINTER_DIR"); }
    // The jobs received, in order.
    QList<QByteArray> jobs() const
    {
        QList<QByteArray> out;
        QDir d(m_dir.path());
        for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
            if (name == u"blocked") continue;
            QFile f(d.filePath(name));
            if (f.open(QIODevice::ReadOnly)) out << f.readAll();
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// The receipt printer of most tests: a kind-2 model, a dotted title in
// double width, the drawer and the cut.
inline QList<QPair<QString, QString>> receiptPrinter(const QString& mode = QStringLiteral("0"))
{
    return {{"Dykg", "1"},     {"Dyjmc", "pos80"},      {"Dyys", kLayout},    {"et1", ".   欢迎光临"},
            {"et2", "谢谢惠顾"}, {"et3", ".  请妥善保管"}, {"et4", ""},           {"DyTc", "Y"},
            {"Qyqz", "Y"},     {"Qyqx", "Y"},            {"BtDzt", "倍宽"},     {"DyjXh", "爱普生TM210\\220"},
            {"Mxdyfs", mode},  {"Jskh", "3"},            {"Dysl", "1"}};
}

// Room B301 checked in with 200.00 deposit and lines in three major
// categories: a dish, a soup 10% off, a gift dish, water twice and a
// returned bottle; then settled, so the stay carries the bill number.
struct SettledStay {
    QString stay;
    QString bill;
};

inline SettledStay settledStay(const QSqlDatabase& db, const QString& guest = QStringLiteral("张三"))
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = "B301", .listPrice = Money::fromFen(28800), .price = Money::fromFen(28800)}};
    o.guests = {lume::test::Guest{.name = guest}};
    o.deposit = Money::fromFen(20000);
    o.openingLines = false;
    const auto keys = lume::test::registerStay(db, o);
    if (!keys.ok) return {};
    const QDateTime t0 = kNow.addSecs(-3 * 3600);
    using L = lume::test::Line;
    const QList<L> lines = {
        L{.key = "L1", .item = "2001", .name = "回锅肉", .category = "101", .categoryName = "荤菜", .unit = "份",
          .price = Money::fromFen(3800), .at = t0},
        L{.key = "L2", .item = "1012", .name = "矿泉水", .category = "115", .categoryName = "小食品",
          .price = Money::fromFen(500), .quantity = "2", .at = t0.addSecs(60)},
        L{.key = "L3", .item = "3001", .name = "羊肉汤锅", .category = "111", .categoryName = "汤锅类", .unit = "锅",
          .price = Money::fromFen(8800), .at = t0.addSecs(120)},
        L{.key = "L4", .item = "2002", .name = "水煮鱼", .category = "101", .categoryName = "荤菜",
          .unit = "份", .price = Money::fromFen(5800), .at = t0.addSecs(180)},
        L{.key = "L5", .item = "1012", .name = "矿泉水", .category = "115", .categoryName = "小食品",
          .price = Money::fromFen(500), .quantity = "-1", .at = t0.addSecs(240)},
    };
    if (lume::test::addLines(db, keys.stay(), lines).size() != lines.size()) return {};
    // the soup 10% off, the fish a gift
    if (!exec(db, "update Xfxxkf set Xfxx_dzbl=0.9, Xfxx_dzdj=79.20, Xfxx_xfje=79.20, Xfxx_yfje=8.80 "
                  "where Xfxx_xh='L3'") ||
        !exec(db, "update Xfxxkf set Xfxx_zcbs='Y', Xfxx_dzbl=0, Xfxx_dzdj=0, Xfxx_xfje=0, Xfxx_yfje=58 "
                  "where Xfxx_xh='L4'"))
        return {};
    lume::test::BillOptions b;
    b.stays = {keys.stay()};
    b.number = QStringLiteral("ZD240305001");
    b.cash = Money::fromFen(10000);
    const auto bill = lume::test::settleBill(db, b);
    if (!bill.ok) return {};
    return {keys.stay(), bill.number};
}

// The bill as the settlement hands it over: total 204.00 before 66.80 of
// discounts, 100.00 on account, the deposit, cash and two members.
inline lume::desk::printing::BillToPrint billOf(const SettledStay& s)
{
    lume::desk::printing::BillToPrint b;
    b.lines = lume::desk::printing::BillLines::OpenStay;
    b.stayKey = s.stay;
    b.billNumber = s.bill;
    b.room = QStringLiteral("B301");
    b.consumption = Money::fromFen(20400);
    b.discount = Money::fromFen(6680);
    b.onAccount = Money::fromFen(10000);
    b.deposit = Money::fromFen(20000);
    b.cash = Money::fromFen(5000);
    b.change = Money::fromFen(1280);
    b.bankCard = Money::fromFen(2000);
    b.members = {{"M001", "王会员", "cz", "380.50", "120.00"}, {"", "无卡", "", "0", "0"},
                 {"M002", "李会员", "jf", "0", "35.50"}};
    return b;
}

// A committed byte file, in the sources the test run names.
inline QString goldenPath(const QString& name)
{
    return lume::test::sourceTree() + QStringLiteral("/desk/printing/tests/golden/") + name;
}

// Compares `bytes` with the committed file; LUME_WRITE_GOLDEN=1 writes it.
inline void compareGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = goldenPath(name);
    if (qEnvironmentVariableIntValue("LUME_WRITE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray expected = in.readAll();
    if (bytes != expected) qWarning().noquote() << "got:\n" << QString::fromLocal8Bit(bytes);
    QCOMPARE(bytes, expected);
}

} // namespace printfixture
