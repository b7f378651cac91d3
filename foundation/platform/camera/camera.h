// The work station's cameras: the list of video inputs, a live picture from
// the chosen one and its latest frame. The system cameras come through Qt
// Multimedia; tests give a source of known frames.
#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace lume {

class Camera : public QObject {
    Q_OBJECT
public:
    // The video inputs' names, in the system's order: a camera is known by
    // its position in this list.
    virtual QStringList devices() const = 0;
    // Starts the live picture of device `index`, stopping any other; false
    // (with errorText()) when there is no such device or it cannot be used.
    virtual bool start(int index) = 0;
    virtual void stop() = 0;
    // The latest frame; null before the first.
    virtual QImage frame() const = 0;
    QString errorText() const { return m_error; }

signals:
    void frameArrived(const QImage& frame);
    // The device failed after it started (unplugged, taken by another program).
    void failed(const QString& text);

protected:
    QString m_error;
};

using CameraFactory = std::function<std::unique_ptr<Camera>()>;

// The cameras Qt Multimedia finds.
std::unique_ptr<Camera> systemCamera();

} // namespace lume
