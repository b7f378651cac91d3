// Fake devices for tests: a scriptable identity-card reader and scanner, a
// sound player that records what it was asked to play, and a door-lock
// program that records its arguments.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/platform/idcarddevices.h"
#include "foundation/platform/membercardreaders.h"
#include "foundation/platform/spokenamount.h"

namespace lume::test {

// Answers each routine as set; every call is noted in `calls`.
class FakeIdCardReader final : public IdCardReader {
public:
    int moduleStatus = ReaderDone;
    int moduleNumber = ReaderDone;
    int cardFound = ReaderCardPresent;
    int cardSelected = ReaderDone;
    QByteArray record;          // what the reader fills
    bool photoDecodes = true;   // decodePhoto writes `photoColour` as zp.bmp and gives 1
    QColor photoColour = Qt::blue;
    QStringList calls;

    int securityModuleStatus(int port) override;
    int securityModuleNumber(int port) override;
    int findCard(int port) override;
    int selectCard(int port) override;
    QByteArray readRecord(int port) override;
    void readToFiles(int port, const QString& textFile, const QString& packedPhotoFile) override;
    int decodePhoto(const QString& packedPhotoFile) override;
};

// Recognises as set: on success it writes a JPEG of `photoColour` as the
// first scan image and an empty second one.
class FakeIdCardScanner final : public IdCardScanner {
public:
    bool libraryReady = true;
    int result = ScanDone;
    QByteArray record;
    QColor photoColour = Qt::red;
    QStringList calls;   // "first <mode>", "second", "release"
    QStringList images;  // the image paths of the last scan

    bool ready() override { return libraryReady; }
    int recognizeFirstGeneration(const QString& firstImage, const QString& secondImage, int mode,
                                 QByteArray* out) override;
    int recognizeSecondGeneration(const QString& firstImage, const QString& secondImage, QByteArray* out) override;
    void release() override { calls << QStringLiteral("release"); }

private:
    int scan(const QString& firstImage, const QString& secondImage, QByteArray* out);
};

// The member-card readers: `card` is what a read gives; every call is noted.
class FakeContactCard final : public ContactCardLibrary {
public:
    int ready = 1;
    QString card;
    QStringList calls;
    int initIC() override { calls << QStringLiteral("init"); return ready; }
    QString readIC() override { calls << QStringLiteral("read"); return card; }
    void releaseIC() override { calls << QStringLiteral("release"); }
};
class FakeProximityCard final : public ProximityCardLibrary {
public:
    QString card;
    QStringList calls;
    int open() override { calls << QStringLiteral("open"); return 7; }
    QString readIC(int handle) override { calls << QStringLiteral("read %1").arg(handle); return card; }
    void close() override { calls << QStringLiteral("close"); }
};

// Installs itself as the sound player and records each sequence.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    RecordingSoundPlayer();
    ~RecordingSoundPlayer() override;
    void playInOrder(const QStringList& files) override { played << files; }
    QList<QStringList> played;
};

// Writes programFolder/OSlock/<kind>/OSlock.exe: a script that appends its
// arguments, one per line and then "--", to `argumentsFile` and exits with
// `exitCode`.
void writeFakeDoorLock(const QString& programFolder, const QString& kind, const QString& argumentsFile,
                       int exitCode);
// The argument lists the fake door lock was started with, in order.
QList<QStringList> doorLockRuns(const QString& argumentsFile);

} // namespace lume::test
