// Plays clips one after another with a QSoundEffect.
#include "foundation/platform/sound/qtsoundplayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace lume {

namespace {

class ClipSequence : public QObject {
public:
    explicit ClipSequence(const QStringList& files) : QObject(QCoreApplication::instance()), m_files(files)
    {
        connect(&m_effect, &QSoundEffect::playingChanged, this, [this] {
            if (m_effect.isPlaying()) m_stalled.stop();
            else next();
        });
        connect(&m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_effect.status() == QSoundEffect::Error) next();
        });
        // A clip that never starts (no audio device) is skipped, so the
        // sequence always ends.
        m_stalled.setSingleShot(true);
        m_stalled.setInterval(3000);
        connect(&m_stalled, &QTimer::timeout, this, [this] { next(); });
    }

    void next()
    {
        if (m_at >= m_files.size()) {
            deleteLater();
            return;
        }
        m_effect.stop();
        m_effect.setSource(QUrl::fromLocalFile(m_files.at(m_at++)));
        m_effect.play();   // starts once the clip is loaded
        m_stalled.start();
    }

private:
    QStringList m_files;
    int m_at = 0;
    QSoundEffect m_effect;
    QTimer m_stalled;
};

} // namespace

void QtSoundPlayer::playInOrder(const QStringList& files)
{
    if (files.isEmpty()) return;
    (new ClipSequence(files))->next();
}

} // namespace lume
