// The photo window: device list, live picture, grab and hand-over.
#include "membership/members/ui/photocapture.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/widgetparts.h"

namespace lume::membership {

namespace {

// Runs a camera dialog from device choice to finished JPEG. Opening checks that a camera with at
// least one device exists, then gives the window ownership of it. Frames flow from the camera's
// signal to the left box, while a grab encodes the current frame into m_shot and shows it in the
// right box. Handing over emits m_shot before the dialog closes, and the opener passes those bytes
// to the caller's callback. The chosen list position goes through the settings file, so the next
// window starts on the same entry.
IniFile cameraSettings() { return IniFile(appPath(QStringLiteral("sysint.ini"))); }
const QString kSection = QStringLiteral("fcjzp");
const QString kKey = QStringLiteral("VideoCapFilters");

QLabel* pictureBox(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The fixed size gives showFrame and grab a constant target to scale to; the label does not
    // resize with the picture it holds.
    label->setFixedSize(320, 240);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: black"));
    return label;
}

} // namespace

PhotoCaptureWindow::PhotoCaptureWindow(std::unique_ptr<Camera> camera, QWidget* parent)
    : QDialog(parent), m_camera(std::move(camera))
{
    setObjectName(QStringLiteral("Tf_cjzp"));
    setWindowTitle(QStringLiteral("拍照"));
    m_devices = new QComboBox(this);
    m_devices->setObjectName(QStringLiteral("ComboBox1"));
    m_preview = pictureBox("VideoWindow", this);
    m_picture = pictureBox("image2", this);
    auto* take = namedButton("butpz", QStringLiteral("拍照 [F6]"), this);
    auto* save = namedButton("butbc", QStringLiteral("保存 [F5]"), this);
    auto* cancel = namedButton("butqx", QStringLiteral("取消 [F4]"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择驱动程序："), this));
    top->addWidget(m_devices, 1);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(m_preview);
    pictures->addWidget(m_picture);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {take, save, cancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(pictures);
    layout->addLayout(buttons);
    connect(take, &QPushButton::clicked, this, &PhotoCaptureWindow::grab);
    connect(save, &QPushButton::clicked, this, &PhotoCaptureWindow::handOver);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before a device is started below, so an early frame or failure already has a
    // receiver.
    connect(m_camera.get(), &Camera::frameArrived, this, &PhotoCaptureWindow::showFrame);
    connect(m_camera.get(), &Camera::failed, this,
            [](const QString& text) { showInfo(photoMsg::CameraFailed.arg(text), photoMsg::Caption); });

    // The index signal is connected only after the list is filled and the choice set. Filling an
    // empty combo box selects its first entry, and with the signal connected that would start
    // device 0 and overwrite the remembered position.
    m_devices->addItems(m_camera->devices());
    const int remembered = cameraSettings().readString(kSection, kKey, QStringLiteral("0")).toInt();
    // A remembered camera that is no longer there selects none.
    m_devices->setCurrentIndex(remembered < m_devices->count() ? remembered : -1);
    // The signal is not yet connected, so the first device is started by hand.
    if (m_devices->currentIndex() >= 0) chooseDevice(m_devices->currentIndex());
    connect(m_devices, &QComboBox::currentIndexChanged, this, &PhotoCaptureWindow::chooseDevice);
}

void PhotoCaptureWindow::chooseDevice(int index)
{
    // With nothing selected the index is -1; returning here keeps that value out of the settings
    // file.
    if (index < 0) return;
    m_preview->clear();
    if (!m_camera->start(index)) showInfo(photoMsg::CameraFailed.arg(m_camera->errorText()), photoMsg::Caption);
    // The position is stored even when the start failed, because it records the user's choice and
    // not the camera's state.
    cameraSettings().writeString(kSection, kKey, QString::number(index));
}

void PhotoCaptureWindow::showFrame(const QImage& frame)
{
    // The ratio is kept, so a 640x360 frame becomes 320x180 and the label's black background fills
    // the rest.
    m_preview->setPixmap(QPixmap::fromImage(frame).scaled(m_preview->size(), Qt::KeepAspectRatio));
}

void PhotoCaptureWindow::grab()
{
    const QImage frame = m_camera->frame();
    // Without a frame, or when encoding fails below, the function leaves early and the previous
    // shot stays in place.
    if (frame.isNull()) return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!frame.save(&buffer, "JPG")) return;
    m_shot = jpeg;
    // The picture shown is decoded from the JPEG bytes again, so the user judges exactly what will
    // be handed over, compression included.
    QImage shown;
    shown.loadFromData(m_shot, "JPG");
    m_picture->setPixmap(QPixmap::fromImage(shown).scaled(m_picture->size(), Qt::KeepAspectRatio));
}

void PhotoCaptureWindow::handOver()
{
    // Emitted even when no shot was grabbed, so a receiver must be ready for an empty array.
    emit photoTaken(m_shot);
    if (!m_shot.isEmpty()) {
        // The last shot beside the programs; the editor has it in memory, so a
        // folder that cannot be written costs nothing.
        QFile scratch(appPath(QStringLiteral("temp.jpg")));
        if (scratch.open(QIODevice::WriteOnly)) scratch.write(m_shot);
    }
    accept();
}

void PhotoCaptureWindow::keyPressEvent(QKeyEvent* event)
{
    // The handled keys return without reaching QDialog; other keys keep its default behaviour.
    switch (event->key()) {
    case Qt::Key_F6: grab(); return;
    case Qt::Key_F5: handOver(); return;
    case Qt::Key_F4:
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void openPhotoCapture(QWidget* parent, const CameraFactory& cameras, const std::function<void(QWidget*)>& opener,
                      const std::function<void(const QByteArray&)>& taken)
{
    // An empty factory means the system camera; a caller can supply another source through the
    // same parameter.
    std::unique_ptr<Camera> camera = cameras ? cameras() : systemCamera();
    if (!camera || camera->devices().isEmpty()) {
        showInfo(photoMsg::NoCamera, photoMsg::Caption);
        return;
    }
    auto* window = new PhotoCaptureWindow(std::move(camera), parent);
    // The lambda keeps its own copy of the callback, so the caller's reference need not outlive
    // this call. With parent as context, the connection ends if parent is destroyed.
    QObject::connect(window, &PhotoCaptureWindow::photoTaken, parent, [taken](const QByteArray& jpeg) { taken(jpeg); });
    showModal(window, opener);
}

} // namespace lume::membership
