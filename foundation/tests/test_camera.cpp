// The system camera layer where this machine can check it: a position
// beyond the video inputs it lists starts nothing and says why.
#include "foundation/platform/camera/camera.h"
#include "testsupport/testmain.h"

using namespace lume;

class CameraTest : public QObject {
    Q_OBJECT
private slots:
    void noSuchDevice()
    {
        std::unique_ptr<Camera> camera = systemCamera();
        const QStringList names = camera->devices();
        QVERIFY(!camera->start(int(names.size())));
        QVERIFY(!camera->errorText().isEmpty());
        QVERIFY(camera->frame().isNull());
        QVERIFY(!camera->start(-1));
        camera->stop();
    }
};

LUME_TEST_MAIN(CameraTest)
#include "test_camera.moc"
