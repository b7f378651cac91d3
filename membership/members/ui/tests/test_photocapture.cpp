// Member photos from a camera: the photo window over a fake camera source
// (device list, remembered choice, grab, hand-over) and the shot stored with
// the member when the editor saves, shown again when the member is opened.
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "foundation/base/inifile.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/membereditor.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/members/ui/photocapture.h"
#include "testsupport/fakecamera.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::FakeCamera;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

std::unique_ptr<FakeCamera> camera(int devices)
{
    auto c = std::make_unique<FakeCamera>();
    for (int i = 0; i < devices; ++i) c->names << QStringLiteral("USB 摄像头 %1").arg(i + 1);
    return c;
}

QString remembered(const QTemporaryDir& home)
{
    return IniFile(home.filePath(QStringLiteral("sysint.ini"))).readString(QStringLiteral("fcjzp"),
                                                                             QStringLiteral("VideoCapFilters"));
}

// Whether `jpeg` is a JPEG picture of device `index`'s frame.
bool isShotOf(const QByteArray& jpeg, int index)
{
    if (!jpeg.startsWith("\xFF\xD8")) return false;
    QImage image;
    if (!image.loadFromData(jpeg, "JPG") || image.size() != QSize(64, 48)) return false;
    const QColor got = image.pixelColor(32, 24);
    const QColor want = FakeCamera::colourOf(index);
    return qAbs(got.red() - want.red()) < 12 && qAbs(got.green() - want.green()) < 12
           && qAbs(got.blue() - want.blue()) < 12;
}

void click(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
}

} // namespace

class PhotoCaptureTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Clock::set(kNow, true);
        QVERIFY(m_home.isValid());
        qputenv("LUME_HOME", m_home.path().toUtf8());
        QFile::remove(m_home.filePath(QStringLiteral("sysint.ini")));
    }
    void cleanup()
    {
        qunsetenv("LUME_HOME");
        Clock::reset();
    }

    // The devices in order; the remembered position is chosen and started,
    // one beyond the list chooses none and starts none.
    void rememberedCamera_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("chosen");
        QTest::newRow("nothing stored") << "" << 0;
        QTest::newRow("second camera") << "1" << 1;
        QTest::newRow("camera gone") << "5" << -1;
    }
    void rememberedCamera()
    {
        QFETCH(QString, stored);
        QFETCH(int, chosen);
        if (!stored.isEmpty())
            QVERIFY(IniFile(m_home.filePath(QStringLiteral("sysint.ini")))
                        .writeString(QStringLiteral("fcjzp"), QStringLiteral("VideoCapFilters"), stored));
        auto c = camera(2);
        FakeCamera* fake = c.get();
        PhotoCaptureWindow w(std::move(c));
        auto* list = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("USB 摄像头 2"));
        QCOMPARE(list->currentIndex(), chosen);
        QCOMPARE(fake->started, chosen < 0 ? QList<int>{} : QList<int>{chosen});
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("VideoWindow"))->pixmap().isNull(), chosen < 0);
    }

    // Another camera in the drop-down restarts the picture and is remembered
    // at once, though the window is then cancelled.
    void changingTheCamera()
    {
        auto c = camera(2);
        FakeCamera* fake = c.get();
        QByteArray handed = "untouched";
        {
            PhotoCaptureWindow w(std::move(c));
            connect(&w, &PhotoCaptureWindow::photoTaken, this, [&](const QByteArray& b) { handed = b; });
            w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(1);
            QCOMPARE(fake->started, (QList<int>{0, 1}));
            QCOMPARE(remembered(m_home), QStringLiteral("1"));
            QTest::keyClick(&w, Qt::Key_Escape);
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
        QCOMPARE(handed, QByteArray("untouched"));
        QCOMPARE(remembered(m_home), QStringLiteral("1"));
    }

    // "拍照" (F6) turns the current frame into a JPEG shot shown in image2;
    // "保存" hands it over and leaves it as temp.jpg; "保存" without a shot
    // hands over an empty picture.
    void grabAndHandOver()
    {
        PhotoCaptureWindow w(camera(1));
        QList<QByteArray> handed;
        connect(&w, &PhotoCaptureWindow::photoTaken, this, [&](const QByteArray& b) { handed << b; });
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(isShotOf(w.shot(), 0));
        QVERIFY(!w.findChild<QLabel*>(QStringLiteral("image2"))->pixmap().isNull());
        click(&w, "butbc");
        QCOMPARE(handed.size(), 1);
        QVERIFY(isShotOf(handed.at(0), 0));
        QFile scratch(m_home.filePath(QStringLiteral("temp.jpg")));
        QVERIFY(scratch.open(QIODevice::ReadOnly));
        QCOMPARE(scratch.readAll(), handed.at(0));

        PhotoCaptureWindow empty(camera(1));
        connect(&empty, &PhotoCaptureWindow::photoTaken, this, [&](const QByteArray& b) { handed << b; });
        QTest::keyClick(&empty, Qt::Key_F5);
        QCOMPARE(handed.size(), 2);
        QVERIFY(handed.at(1).isEmpty());
    }

    // Through the member editor: no camera at all is told and the editor
    // keeps its picture; a busy camera is told, nothing is grabbed and the
    // editor's picture becomes empty on "保存"; a working one's shot is
    // stored in hyzp as JPEG when the member is saved and shown again when
    // the member is opened.
    void photoOfANewMember()
    {
        TestDatabase t;
        QVERIFY(seedLevelsAndCards(t.db()));
        FakeMessages messages;
        const MemberSession s = session(t.db());
        MemberWindow w(s);
        QList<int> busy;
        int devices = 0;
        int windows = 0;
        w.setOpener([&](QWidget* dialog) {
            if (auto* photo = qobject_cast<PhotoCaptureWindow*>(dialog)) {
                ++windows;
                QTest::keyClick(photo, Qt::Key_F6);
                click(photo, "butbc");
                return;
            }
            auto* editor = qobject_cast<MemberEditor*>(dialog);
            QVERIFY(editor);
            editor->setCameras([&] {
                auto c = camera(devices);
                c->busy = busy;
                return std::unique_ptr<Camera>(std::move(c));
            });
            if (editor->mode() == MemberEditor::Mode::Modify) {
                QCOMPARE(editor->photo(), memberPhoto(t.db(), QStringLiteral("M300")));
                QVERIFY(!editor->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
                editor->reject();
                return;
            }
            editor->findChild<QLineEdit*>(QStringLiteral("ebh"))->setText(QStringLiteral("M300"));
            editor->findChild<QLineEdit*>(QStringLiteral("emc"))->setText(QStringLiteral("刘洋"));
            editor->findChild<QLineEdit*>(QStringLiteral("eje"))->setText(QStringLiteral("0"));
            editor->setPhoto(QByteArray("earlier"));
            editor->takePhoto();
            QCOMPARE(windows, 0);
            QCOMPARE(messages.last(), photoMsg::NoCamera);
            QCOMPARE(editor->photo(), QByteArray("earlier"));

            devices = 1;
            busy = {0};
            editor->takePhoto();
            QCOMPARE(windows, 1);
            QCOMPARE(messages.last(), photoMsg::CameraFailed.arg(QStringLiteral("设备忙")));
            QVERIFY(editor->photo().isEmpty());

            busy.clear();
            editor->takePhoto();
            QCOMPARE(windows, 2);
            QVERIFY(isShotOf(editor->photo(), 0));
            QVERIFY(!editor->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
            click(editor, "butok");
        });
        click(&w, "butadd");
        QVERIFY(isShotOf(memberPhoto(t.db(), QStringLiteral("M300")), 0));
        click(&w, "butedit");
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(PhotoCaptureTest)
#include "test_photocapture.moc"
