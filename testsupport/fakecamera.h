// A camera for tests: named devices that each yield a known frame at once,
// and devices that refuse to start as a busy one does.
#pragma once

#include <QColor>
#include <QList>
#include <memory>

#include "foundation/platform/camera/camera.h"

namespace lume::test {

class FakeCamera final : public lume::Camera {
public:
    QStringList names;
    QList<int> busy;        // positions that refuse to start
    QList<int> started;     // every start, in order
    bool stopped = false;

    // Device n's frame: 64x48 in its own colour.
    static QColor colourOf(int index) { return QColor::fromHsv((index * 120) % 360, 255, 200); }

    QStringList devices() const override { return names; }
    bool start(int index) override
    {
        started << index;
        m_frame = QImage();
        if (index < 0 || index >= names.size() || busy.contains(index)) {
            m_error = QStringLiteral("设备忙");
            return false;
        }
        m_frame = QImage(64, 48, QImage::Format_RGB32);
        m_frame.fill(colourOf(index));
        emit frameArrived(m_frame);
        return true;
    }
    void stop() override { stopped = true; }
    QImage frame() const override { return m_frame; }

private:
    QImage m_frame;
};

} // namespace lume::test
