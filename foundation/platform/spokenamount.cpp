// The clips that speak an amount, and the installed sound player.
#include "foundation/platform/spokenamount.h"

#include <QDir>

namespace lume {

// Turns an amount into the clip names that speak it, and clip names into file paths. amountClips
// reads the yuan digit by digit with their place clips, then adds jiao and fen. The installed
// player is one shared pointer that falls back to a silent player, so soundPlayer has an object to
// return even before a program installs its own.
QStringList amountClips(const Money& amount)
{
    const qint64 fen = amount.fen();
    // Below 10000.00 the yuan has at most four digits, which keeps the index into places within 0
    // to 3.
    if (fen < 0 || fen >= 1000000) return {};
    const qint64 yuan = fen / 100;
    const QString jiao = QString::number((fen / 10) % 10);
    const QString cents = QString::number(fen % 10);

    QStringList clips{QStringLiteral("tc"), QStringLiteral("qf")};
    static const QStringList places{QString(), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05")};
    const QString digits = QString::number(yuan);
    bool zeroPending = false;
    // For 1005.30 the loop gives 1, 05, 0, 5: the two inner zeros are spoken once. After it come
    // 02, 3, 01.
    for (int i = 0; yuan > 0 && i < digits.size(); ++i) {
        if (digits.at(i) == u'0') {
            zeroPending = true;   // said once, and only before a digit that follows
            continue;
        }
        if (zeroPending) clips << QStringLiteral("0");
        zeroPending = false;
        clips << QString(digits.at(i));
        const QString& place = places.at(digits.size() - 1 - i);
        if (!place.isEmpty()) clips << place;
    }
    // 0.50 skips the yuan clip altogether, while 0.00 is spoken as 0, 02.
    if (yuan > 0 || fen == 0) {
        if (fen == 0) clips << QStringLiteral("0");
        clips << QStringLiteral("02");
    }
    if (jiao != u"0") clips << jiao << QStringLiteral("01");
    if (cents != u"0") {
        // 12.05 ends in 0, 5, 00, but 0.05 is just 5, 00.
        if (jiao == u"0" && yuan > 0) clips << QStringLiteral("0");
        clips << cents << QStringLiteral("00");
    }
    return clips;
}

QStringList clipFiles(const QString& programFolder, const QStringList& clips)
{
    QStringList files;
    const QDir folder(programFolder);
    for (const QString& clip : clips) files << folder.filePath(QStringLiteral("Sound/%1.wav").arg(clip));
    return files;
}

QStringList allAmountClips()
{
    QStringList clips;
    for (int d = 0; d <= 9; ++d) clips << QString::number(d);
    for (const char* c : {"00", "01", "02", "03", "04", "05", "qf", "tc"}) clips << QLatin1String(c);
    return clips;
}

namespace {
class SilentPlayer final : public SoundPlayer {
public:
    void playInOrder(const QStringList&) override {}
};
SilentPlayer g_silent;
SoundPlayer* g_player = &g_silent;
} // namespace

SoundPlayer& soundPlayer() { return *g_player; }

void setSoundPlayer(SoundPlayer* player) { g_player = player ? player : &g_silent; }

} // namespace lume
