// Photo window (Tf_cjzp, "拍照"): the live picture of the chosen camera, one
// frame grabbed on request and handed to the member editor as JPEG bytes.
// The chosen camera is remembered in sysint.ini.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>

#include "foundation/platform/camera/camera.h"

class QComboBox;
class QLabel;

namespace lume::membership {

namespace photoMsg {
inline const QString Caption = QStringLiteral("提示信息");
inline const QString NoCamera = QStringLiteral("没有找到摄像头，不能拍照！");
inline const QString CameraFailed = QStringLiteral("摄像头无法使用：%1");
} // namespace photoMsg

class PhotoCaptureWindow : public QDialog {
    Q_OBJECT
public:
    explicit PhotoCaptureWindow(std::unique_ptr<Camera> camera, QWidget* parent = nullptr);

    // "拍照 [F6]": the current frame becomes the shot.
    void grab();
    // "保存 [F5]": hands the shot over (empty when none was grabbed) and closes.
    void handOver();
    // The drop-down's choice: restarts the picture and remembers the position.
    void chooseDevice(int index);
    const QByteArray& shot() const { return m_shot; }

signals:
    void photoTaken(const QByteArray& jpeg);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFrame(const QImage& frame);

    std::unique_ptr<Camera> m_camera;
    QComboBox* m_devices;
    QLabel* m_preview;
    QLabel* m_picture;
    QByteArray m_shot;
};

// Opens the photo window over `parent`; `taken` receives the shot. Without a
// camera it says so and the caller goes on as it was.
void openPhotoCapture(QWidget* parent, const CameraFactory& cameras, const std::function<void(QWidget*)>& opener,
                      const std::function<void(const QByteArray&)>& taken);

} // namespace lume::membership
