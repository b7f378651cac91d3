// The sound player of the programs: WAV clips through Qt Multimedia.
#pragma once

#include "foundation/platform/spokenamount.h"

namespace lume {

// Each call plays its own sequence, so a new announcement may start while an
// earlier one is still playing; a sequence removes itself after its last clip.
class QtSoundPlayer final : public SoundPlayer {
public:
    void playInOrder(const QStringList& files) override;
};

} // namespace lume
