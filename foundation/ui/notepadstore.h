// The notepad's routines without a window: its font settings in sysini.ini,
// colour names, the time stamp, the find-next search and the document file.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace lume {

class IniFile;

namespace note {

// sysini.ini, section `fonts`.
struct NoteFont {
    QString size = QStringLiteral("9");
    QString name = QStringLiteral("宋体");
    QString color = QStringLiteral("clBlack");
    bool bold = false;
    bool italic = false;
    bool under = false;
};
// When `size` is missing or empty nothing else is read and the defaults stand.
NoteFont readNoteFont(const IniFile& ini);
QString sysIniPath();

// Colours as the settings store them: a name such as "clBlack" for the
// standard colours, otherwise "$00BBGGRR".
QString colorToText(const QColor& colour);
bool textToColor(const QString& text, QColor* colour);
// The named colours, in the order the colour choice lists them, with their
// names for the operator.
struct NamedColor {
    QString name;      // "clBlack"
    QString caption;   // "黑色"
    QColor colour;
};
const QList<NamedColor>& namedColors();

// 2024年05月05日 14:30
QString dateTimeStamp(const QDateTime& moment);
// The workstation's short date and long time.
QString shortDate(const QDate& date);
QString longTime(const QTime& time);

// Find-next over a text as it stood at the first search.
struct NoteSearch {
    int offset = 0;
    QString rest;   // empty: the next search starts from the top

    void reset()
    {
        offset = 0;
        rest.clear();
    }
    // The start of the next occurrence of the trimmed `needle` in `text`
    // (0-based) and its length, or -1 (and the search starts over).
    int next(const QString& text, const QString& needle, int* length);
};

// What the notepad keeps for the whole run, held by the program's main window
// and handed to each notepad: whether the next click of each style button
// adds (true) or removes the style, and the search position.
struct NoteRunState {
    bool boldAdds = true;
    bool italicAdds = true;
    bool underAdds = true;
    NoteSearch search;
};

// The notepad keeps its formatted text as HTML in memo.html; a memo.rtf left
// by an older installation is read once as plain text when memo.html is
// missing.
QString memoPath();
QString legacyMemoPath();

struct MemoContent {
    bool found = false;
    bool html = false;
    QString text;
};
MemoContent readMemo();
// Replaces the file at once or not at all; false with the reason on failure.
bool writeMemo(const QString& html, QString* error);

// The text of a rich-text (RTF) document, without its formatting.
QString rtfToPlainText(const QByteArray& rtf);

} // namespace note
} // namespace lume
