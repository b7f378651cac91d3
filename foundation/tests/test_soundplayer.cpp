// The Qt sound player plays a sequence of clips through to its end, skipping
// a file it cannot play, and lets the sequence go afterwards.
#include "foundation/platform/sound/qtsoundplayer.h"
#include "testsupport/testmain.h"

using namespace lume;

class SoundPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void sequenceEnds()
    {
        const QString bin = qEnvironmentVariable("LUME_BIN_DIR");
        QVERIFY(!bin.isEmpty());
        const int before = qApp->children().size();
        QtSoundPlayer player;
        player.playInOrder(clipFiles(bin, {QStringLiteral("tc"), QStringLiteral("missing"), QStringLiteral("02")}));
        QCOMPARE(qApp->children().size(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(qApp->children().size(), before, 20000);
    }
};

LUME_TEST_MAIN(SoundPlayerTest)
#include "test_soundplayer.moc"
