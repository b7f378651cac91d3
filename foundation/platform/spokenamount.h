// The amount due spoken from recorded clips: which clips, in playing order,
// and the player that plays them one after another.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/base/money.h"

namespace lume {

// Clip names, in playing order, that say the amount: "tc", "qf", then the
// yuan read out with 零 ("0") for inner zeros and the places "05" thousands,
// "04" hundreds, "03" tens, "02" yuan, then the jiao (digit, "01") and the fen
// (digit, "00"), with 零 before fen that follow yuan without jiao. Nothing for
// a negative amount or one of 10000.00 or more (there is no clip for ten
// thousands).
QStringList amountClips(const Money& amount);

// programFolder/Sound/<clip>.wav for each clip.
QStringList clipFiles(const QString& programFolder, const QStringList& clips);

// Every clip name amountClips can give.
QStringList allAmountClips();

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the files, each to its end before the next, and returns
    // at once; a second call does not wait for the first. A file that cannot
    // be played is skipped.
    virtual void playInOrder(const QStringList& files) = 0;
};

// The installed player (one that plays nothing until a program installs its
// own); tests install a recording one.
SoundPlayer& soundPlayer();
// Installs `player` (not owned); nullptr puts the silent one back.
void setSoundPlayer(SoundPlayer* player);

} // namespace lume
