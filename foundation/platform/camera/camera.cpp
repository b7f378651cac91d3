// The system cameras through Qt Multimedia: a capture session whose video
// sink keeps the latest frame.
#include "foundation/platform/camera/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace lume {

namespace {

// Frames flow from the chosen camera through the capture session into the sink, whose signal
// stores each one as an image and passes it on. The session and sink live as long as the object,
// while start() and stop() only exchange the camera.
class QtCamera final : public Camera {
public:
    QtCamera()
    {
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            m_frame = f.toImage();
            if (!m_frame.isNull()) emit frameArrived(m_frame);
        });
    }
    ~QtCamera() override
    {
        stop();
        // The sink is declared after the session and so destroyed before it; it is detached first.
        m_session.setVideoSink(nullptr);
    }

    QStringList devices() const override
    {
        QStringList names;
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) names << d.description();
        return names;
    }

    bool start(int index) override
    {
        stop();
        // The list is read afresh, so the index counts in the inputs present now, not in an
        // earlier devices() result.
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (index < 0 || index >= inputs.size()) {
            m_error = QStringLiteral("没有找到摄像头");
            return false;
        }
        m_camera = std::make_unique<QCamera>(inputs.at(index));
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            m_error = text;
            emit failed(text);
        });
        m_session.setCamera(m_camera.get());
        m_camera->start();
        if (m_camera->error() != QCamera::NoError) {
            // The text is copied before stop() destroys the camera that holds it.
            m_error = m_camera->errorString();
            stop();
            return false;
        }
        m_error.clear();
        return true;
    }

    void stop() override
    {
        if (!m_camera) return;
        m_camera->stop();
        // The session lets go of the camera before it is deleted.
        m_session.setCamera(nullptr);
        m_camera.reset();
    }

    // stop() does not clear the frame, so the last picture can still be fetched afterwards.
    QImage frame() const override { return m_frame; }

private:
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    QImage m_frame;
};

} // namespace

std::unique_ptr<Camera> systemCamera() { return std::make_unique<QtCamera>(); }

} // namespace lume
