// The identity-card readers' steps at check-in.
#include "desk/devices/identityreading.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "foundation/base/messageservice.h"
#include "foundation/platform/idcarddevices.h"

namespace lume::desk {

namespace {

const QString kReadCaption = QStringLiteral("系统提示");

// Shows neither icon nor caption; only the refusals that follow a scan attempt use it.
void plainBox(const QString& text) { messages().show({MsgIcon::None, QString(), text, MsgOk, MsgOk}); }

} // namespace

IdentityRead readWithCardReader(IdCardReader& reader, const QString& workFolder)
{
    IdentityRead r;
    // Each step must give its result; the first that does not ends the read.
    auto refused = [](int result, int expected, const QString& refusal) {
        if (result == expected) return false;
        showInfo(refusal, kReadCaption);
        return true;
    };
    // The order matters, since || stops at the first refusal: a card is looked for only once the
    // module has answered, and selected only once found. findCard succeeds with ReaderCardPresent,
    // the other steps with ReaderDone. At most one box appears, and r goes back with read still
    // false.
    if (refused(reader.securityModuleStatus(ReaderPort), ReaderDone, QStringLiteral("SAM状态不正常！"))
        || refused(reader.securityModuleNumber(ReaderPort), ReaderDone, QStringLiteral("读取SAM编号失败"))
        || refused(reader.findCard(ReaderPort), ReaderCardPresent, QStringLiteral("请放入有效证件..."))
        || refused(reader.selectCard(ReaderPort), ReaderDone, QStringLiteral("选卡失败！")))
        return r;
    r.card = parseReaderRecord(reader.readRecord(ReaderPort));
    // Set before the photo steps, so a photo that cannot be unpacked leaves picture empty while
    // the texts in card still count.
    r.read = true;
    const QDir dir(workFolder);
    const QString packed = dir.filePath(QStringLiteral("zp.wlt"));
    // Has to run before decodePhoto, which works on the same zp.wlt path.
    reader.readToFiles(ReaderPort, dir.filePath(QStringLiteral("wz.txt")), packed);
    if (reader.decodePhoto(packed) == 1) r.picture = dir.filePath(QStringLiteral("zp.bmp"));
    return r;
}

QString photoFileName(const QString& name, const QString& number)
{
    // Separators and control characters are replaced first, then "..". Name "../a" with number
    // "12" goes from "../a12" to ".._a12" to "__a12" and ends as "__a12.bmp". With both parts
    // empty the result is "_.bmp".
    QString stem = name + number;
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\\\x00-\\x1f\\x7f]"));
    stem.replace(unsafe, QStringLiteral("_"));
    while (stem.contains(QStringLiteral(".."))) stem.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (stem.isEmpty()) stem = QStringLiteral("_");
    return stem + QStringLiteral(".bmp");
}

IdentityRead readWithScanner(IdCardScanner& scanner, ScanKind kind, const QString& programFolder,
                             const QDateTime& now)
{
    IdentityRead r;
    if (!scanner.ready()) {
        showInfo(QStringLiteral("读取身份证信息失败!"), kReadCaption);
        return r;
    }
    const QDir folder(programFolder);
    // Exact to the second, on a 24-hour clock: 12:30:00 on 5 March 2024 gives 20240305123000, and
    // the two images end in 1.jpg and 2.jpg after it.
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString first = folder.filePath(stamp + QStringLiteral("1.jpg"));
    const QString second = folder.filePath(stamp + QStringLiteral("2.jpg"));
    QByteArray record;
    // The two first-generation kinds share one call and differ only in the mode passed. Either
    // call takes record to fill, which is parsed only after the result has passed both checks
    // below.
    const int result = kind == ScanKind::SecondGeneration
                           ? scanner.recognizeSecondGeneration(first, second, &record)
                           : scanner.recognizeFirstGeneration(first, second,
                                                              kind == ScanKind::FirstGeneration ? 3 : 1, &record);
    if (result == ScannerOffline) {
        plainBox(QStringLiteral("扫描仪没有在线,请检查扫描仪是否连接成功"));
        return r;
    }
    if (result != ScanDone) {
        plainBox(QStringLiteral("扫描或识别失败,请重新打开登记窗口重试"));
        return r;
    }
    r.card = parseRecognitionRecord(record);
    r.read = true;

    const QString photoFolder = folder.filePath(QStringLiteral("photo"));
    // Without the photo folder the card's texts are still returned, as read is already true;
    // picture stays empty and keepPhoto false.
    if (!QDir().mkpath(photoFolder)) return r;
    // The same name and number give the same file name, which is how a later scan of a guest meets
    // the photo already there.
    const QString photo = QDir(photoFolder).filePath(photoFileName(r.card.name, r.card.number));
    // QFile::copy does not overwrite an existing target, so the older photo survives. The copy has
    // to come before the removal, as it reads from the first image.
    if (QFile::exists(first)) {
        QFile::copy(first, photo);   // an existing photo of this guest is kept
        QFile::remove(first);
        QFile::remove(second);
    }
    r.picture = photo;
    r.keepPhoto = true;
    return r;
}

} // namespace lume::desk
