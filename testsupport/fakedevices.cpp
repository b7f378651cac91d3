// Fake identity-card devices, sound player and door-lock program.
#include "testsupport/fakedevices.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>

namespace lume::test {

namespace {
bool writePicture(const QString& file, const QColor& colour, const char* format)
{
    QImage image(20, 24, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(file, format);
}
} // namespace

int FakeIdCardReader::securityModuleStatus(int port)
{
    calls << QStringLiteral("status %1").arg(port);
    return moduleStatus;
}

int FakeIdCardReader::securityModuleNumber(int port)
{
    calls << QStringLiteral("number %1").arg(port);
    return moduleNumber;
}

int FakeIdCardReader::findCard(int port)
{
    calls << QStringLiteral("find %1").arg(port);
    return cardFound;
}

int FakeIdCardReader::selectCard(int port)
{
    calls << QStringLiteral("select %1").arg(port);
    return cardSelected;
}

QByteArray FakeIdCardReader::readRecord(int port)
{
    calls << QStringLiteral("read %1").arg(port);
    return record;
}

void FakeIdCardReader::readToFiles(int port, const QString& textFile, const QString& packedPhotoFile)
{
    // Only file names are logged, without folders, so expected calls don't depend on where a test
    // keeps its files: port 1 with /a/x.txt and /a/y.bin gives "files 1 x.txt y.bin".
    calls << QStringLiteral("files %1 %2 %3").arg(port).arg(QFileInfo(textFile).fileName(),
                                                            QFileInfo(packedPhotoFile).fileName());
    QFile f(packedPhotoFile);
    if (f.open(QIODevice::WriteOnly)) f.write("packed");
}

int FakeIdCardReader::decodePhoto(const QString& packedPhotoFile)
{
    calls << QStringLiteral("decode %1").arg(QFileInfo(packedPhotoFile).fileName());
    if (!photoDecodes) return 0;
    // The bitmap lands in the packed photo's own folder under a fixed name; the packed file's
    // content is never read.
    const QString bmp = QFileInfo(packedPhotoFile).dir().filePath(QStringLiteral("zp.bmp"));
    return writePicture(bmp, photoColour, "BMP") ? 1 : 0;
}

int FakeIdCardScanner::recognizeFirstGeneration(const QString& firstImage, const QString& secondImage, int mode,
                                                QByteArray* out)
{
    calls << QStringLiteral("first %1").arg(mode);
    return scan(firstImage, secondImage, out);
}

int FakeIdCardScanner::recognizeSecondGeneration(const QString& firstImage, const QString& secondImage,
                                                 QByteArray* out)
{
    calls << QStringLiteral("second");
    return scan(firstImage, secondImage, out);
}

int FakeIdCardScanner::scan(const QString& firstImage, const QString& secondImage, QByteArray* out)
{
    // Kept before the result is checked, so a failed scan still shows which paths were asked for;
    // `out` and the files stay untouched then.
    images = {firstImage, secondImage};
    if (result != ScanDone) return result;
    *out = record;
    writePicture(firstImage, photoColour, "JPG");
    QFile second(secondImage);
    // Opening for writing is what creates the file; it exists but holds zero bytes.
    if (second.open(QIODevice::WriteOnly)) second.write("");
    return result;
}

RecordingSoundPlayer::RecordingSoundPlayer() { setSoundPlayer(this); }

RecordingSoundPlayer::~RecordingSoundPlayer() { setSoundPlayer(nullptr); }

void writeFakeDoorLock(const QString& programFolder, const QString& kind, const QString& argumentsFile,
                       int exitCode)
{
    const QString folder = QDir(programFolder).filePath(QStringLiteral("OSlock/") + kind);
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("OSlock.exe"));
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // Each run appends one line per argument, then "--" as its end mark, so runs without arguments
    // count too.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                           "echo -- >> '%1'\nexit %2\n")
                .arg(argumentsFile)
                .arg(exitCode)
                .toUtf8());
    f.close();
    // A newly written file isn't executable by default, and the script is started as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QList<QStringList> doorLockRuns(const QString& argumentsFile)
{
    QFile f(argumentsFile);
    QList<QStringList> runs;
    if (!f.open(QIODevice::ReadOnly)) return runs;
    QStringList current;
    // Empty parts are kept, so an empty argument survives. "a\nb\n--\n--\n" gives {a, b} and {};
    // the empty piece after the last newline stays in `current` and is dropped.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line == u"--") {
            runs << current;
            current.clear();
        } else {
            current << line;
        }
    }
    return runs;
}

} // namespace lume::test
