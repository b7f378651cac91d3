// Plays clips one after another with a QSoundEffect.
#include "foundation/platform/sound/qtsoundplayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

namespace lume {

namespace {

class ClipSequence : public QObject {
public:
    explicit ClipSequence(const QStringList& files) : QObject(QCoreApplication::instance()), m_files(files)
    {
        connect(&m_effect, &QSoundEffect::playingChanged, this, [this] {
            if (!m_effect.isPlaying()) next();
        });
        connect(&m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_effect.status() == QSoundEffect::Error) next();
        });
    }

    void next()
    {
        if (m_at >= m_files.size()) {
            deleteLater();
            return;
        }
        m_effect.setSource(QUrl::fromLocalFile(m_files.at(m_at++)));
        m_effect.play();   // starts once the clip is loaded
    }

private:
    QStringList m_files;
    int m_at = 0;
    QSoundEffect m_effect;
};

} // namespace

void QtSoundPlayer::playInOrder(const QStringList& files)
{
    if (files.isEmpty()) return;
    (new ClipSequence(files))->next();
}

} // namespace lume
