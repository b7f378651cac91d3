// The notepad's routines: settings, colour names, stamps, search and the
// document file.
#include "foundation/ui/notepadstore.h"

#include <QFile>
#include <QFileInfo>
#include <QStack>
#include <QStringDecoder>

#include "foundation/base/appdir.h"
#include "foundation/base/gbk.h"
#include "foundation/base/inifile.h"
#include "foundation/base/wholefile.h"

namespace lume::note {

// Supplies the notepad's data: its font from an ini file, colours to and from text, date and time
// texts, a stepwise search and the memo document. readMemo() prefers memo.html and turns to
// memo.rtf, by way of rtfToPlainText(), only when there is no memo.html; writeMemo() writes
// memo.html alone, so the older file is no longer read after the first save. Both colour functions
// share the table in namedColors(). Only NoteSearch carries state from one call to the next.
QString sysIniPath() { return appPath(QStringLiteral("sysini.ini")); }

// The size decides whether a font was saved at all: without it the defaults are returned and the
// other keys are not read. With it, a missing name or colour still falls back to its default.
NoteFont readNoteFont(const IniFile& ini)
{
    NoteFont f;
    const QString section = QStringLiteral("fonts");
    const QString size = ini.readString(section, QStringLiteral("size"));
    if (size.isEmpty()) return f;
    f.size = size;
    f.name = ini.readString(section, QStringLiteral("mc"), f.name);
    f.color = ini.readString(section, QStringLiteral("color"), f.color);
    f.bold = ini.readBool(section, QStringLiteral("bold"), false);
    f.italic = ini.readBool(section, QStringLiteral("italic"), false);
    f.under = ini.readBool(section, QStringLiteral("under"), false);
    return f;
}

const QList<NamedColor>& namedColors()
{
    static const QList<NamedColor> list = {
        {QStringLiteral("clBlack"), QStringLiteral("黑色"), QColor(0, 0, 0)},
        {QStringLiteral("clMaroon"), QStringLiteral("褐红色"), QColor(128, 0, 0)},
        {QStringLiteral("clGreen"), QStringLiteral("绿色"), QColor(0, 128, 0)},
        {QStringLiteral("clOlive"), QStringLiteral("橄榄色"), QColor(128, 128, 0)},
        {QStringLiteral("clNavy"), QStringLiteral("藏青色"), QColor(0, 0, 128)},
        {QStringLiteral("clPurple"), QStringLiteral("紫色"), QColor(128, 0, 128)},
        {QStringLiteral("clTeal"), QStringLiteral("蓝绿色"), QColor(0, 128, 128)},
        {QStringLiteral("clGray"), QStringLiteral("灰色"), QColor(128, 128, 128)},
        {QStringLiteral("clSilver"), QStringLiteral("银色"), QColor(192, 192, 192)},
        {QStringLiteral("clRed"), QStringLiteral("红色"), QColor(255, 0, 0)},
        {QStringLiteral("clLime"), QStringLiteral("亮绿色"), QColor(0, 255, 0)},
        {QStringLiteral("clYellow"), QStringLiteral("黄色"), QColor(255, 255, 0)},
        {QStringLiteral("clBlue"), QStringLiteral("蓝色"), QColor(0, 0, 255)},
        {QStringLiteral("clFuchsia"), QStringLiteral("紫红色"), QColor(255, 0, 255)},
        {QStringLiteral("clAqua"), QStringLiteral("浅绿色"), QColor(0, 255, 255)},
        {QStringLiteral("clWhite"), QStringLiteral("白色"), QColor(255, 255, 255)},
        {QStringLiteral("clMoneyGreen"), QStringLiteral("钱绿色"), QColor(192, 220, 192)},
        {QStringLiteral("clSkyBlue"), QStringLiteral("天蓝色"), QColor(166, 202, 240)},
        {QStringLiteral("clCream"), QStringLiteral("乳白色"), QColor(255, 251, 240)},
        {QStringLiteral("clMedGray"), QStringLiteral("中灰色"), QColor(160, 160, 164)},
    };
    return list;
}

QString colorToText(const QColor& colour)
{
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    for (const NamedColor& c : namedColors())
        if ((c.colour.rgb() & 0xFFFFFF) == rgb) return c.name;
    // stored the Windows way: blue, green, red
    const uint bgr = uint(colour.blue()) << 16 | uint(colour.green()) << 8 | uint(colour.red());
    // Eight hex digits after the $, for example red 255, green 128, blue 0 gives $000080FF.
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

// Tries the named colours, then the system names, then a number. *colour is written only when the
// answer is true, so a caller's default survives a text that cannot be read.
bool textToColor(const QString& text, QColor* colour)
{
    const QString t = text.trimmed();
    for (const NamedColor& c : namedColors()) {
        if (c.name.compare(t, Qt::CaseInsensitive) == 0) {
            *colour = c.colour;
            return true;
        }
    }
    // a few system colours an older settings file may hold
    static const QList<QPair<QString, QColor>> system = {
        {QStringLiteral("clWindowText"), QColor(0, 0, 0)},
        {QStringLiteral("clWindow"), QColor(255, 255, 255)},
        {QStringLiteral("clBtnFace"), QColor(240, 240, 240)},
        {QStringLiteral("clDefault"), QColor(0, 0, 0)},
    };
    for (const auto& s : system) {
        if (s.first.compare(t, Qt::CaseInsensitive) == 0) {
            *colour = s.second;
            return true;
        }
    }
    // A $ or 0x prefix means hex, anything else decimal, with red in the lowest byte as
    // colorToText() writes it: $000080FF gives red 255, green 128, blue 0. Values outside 0 to
    // 0xFFFFFF are refused.
    bool ok = false;
    qlonglong value = 0;
    if (t.startsWith(u'$')) value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) value = t.mid(2).toLongLong(&ok, 16);
    else value = t.toLongLong(&ok, 10);
    if (!ok || value < 0 || value > 0xFFFFFF) return false;
    *colour = QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    return true;
}

// Every part is padded with zeros and the seconds are dropped: 9:07:45 on 5 March 2024 gives
// 2024年03月05日 09:07.
QString dateTimeStamp(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QStringLiteral("%1年%2月%3日 %4:%5")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// The front desk sets the workstation's formats to these at start-up.
QString shortDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString longTime(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

// Answers the match's position in the whole text, or -1. `text` is taken over only when `rest` is
// empty; until then the search goes on in the remembered remainder, so a changed text needs a
// reset() first. The needle is trimmed, and *length is the trimmed length.
int NoteSearch::next(const QString& text, const QString& needle, int* length)
{
    const QString n = needle.trimmed();
    if (rest.isEmpty()) {
        rest = text;
        offset = 0;
    }
    const int p = n.isEmpty() ? -1 : int(rest.indexOf(n));
    if (p < 0) {
        reset();
        return -1;
    }
    const int start = offset + p;
    // Moves one character past the start of the match, not past its end, so overlapping matches
    // are found: "aa" in "aaa" gives 0, then 1, then -1.
    offset += p + 1;
    rest = rest.mid(p + 1);
    if (length) *length = int(n.length());
    return start;
}

QString memoPath() { return appPath(QStringLiteral("memo.html")); }
QString legacyMemoPath() { return appPath(QStringLiteral("memo.rtf")); }

namespace {

// UTF-8 is tried first because it can report bytes that do not fit; only then are the bytes read
// as GBK. A leading byte order mark is not part of the notes.
QString decodeLoose(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = gbk::decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 936 || codePage == 0) return gbk::decode(bytes);
    QStringDecoder dec(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
    // An encoding the decoder does not know is read as Latin-1, which gives one character per byte
    // and cannot fail.
    if (!dec.isValid()) return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

} // namespace

MemoContent readMemo()
{
    MemoContent m;
    QFile html(memoPath());
    if (html.exists()) {
        // A memo.html that exists but cannot be opened leaves `found` unset; memo.rtf is not tried
        // in its place.
        if (!html.open(QIODevice::ReadOnly)) return m;
        m.found = true;
        m.html = true;
        m.text = decodeLoose(html.readAll());
        return m;
    }
    QFile rtf(legacyMemoPath());
    if (rtf.exists() && rtf.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = rtf.readAll();
        m.found = true;
        // The content decides, not the file name: without the RTF opening the file is read as
        // plain text.
        m.text = bytes.trimmed().startsWith("{\\rtf") ? rtfToPlainText(bytes) : decodeLoose(bytes);
    }
    return m;
}

// Writes UTF-8, the encoding decodeLoose() tries first when the notes are read back.
bool writeMemo(const QString& html, QString* error)
{
    // whole or not at all: a full disk must not leave the notes empty
    return writeWholeFile(memoPath(), html.toUtf8(), error);
}

// Walks the bytes once, keeping text and a few special characters and dropping formatting. Text
// bytes gather in `bytes` until flush() decodes them; characters given by control words go to
// `out` through emitText(), which flushes first so the order holds.
QString rtfToPlainText(const QByteArray& rtf)
{
    // groups whose text is not part of the document
    static const QList<QByteArray> hidden = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
        "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl", "mmathPr", "fldinst", "filetbl", "revtbl", "pgdsctbl", "userprops",
    };
    // State that belongs to a brace group: an opening brace saves it and the closing one restores
    // it. A nested group starts with its parent's values, so everything inside a hidden group
    // stays hidden.
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    QStack<Group> stack;
    Group cur;
    QString out;
    // Decoding has to wait because one character can span two escapes: \'c4\'e3 is a single GBK
    // character, and either byte alone is not.
    QByteArray bytes;   // characters in the document's code page, not yet decoded
    int codePage = 936;
    int skipAfterUnicode = 0;

    auto flush = [&] {
        if (bytes.isEmpty()) return;
        out += decodeCodePage(bytes, codePage);
        bytes.clear();
    };
    auto emitText = [&](const QString& s) {
        if (cur.skip) return;
        flush();
        out += s;
    };

    const int n = int(rtf.size());
    int i = 0;
    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            stack.push(cur);
            ++i;
        } else if (c == '}') {
            flush();
            if (!stack.isEmpty()) cur = stack.pop();
            ++i;
        } else if (c == '\r' || c == '\n') {
            // Line breaks in the file are only layout; those of the document come as \par or
            // \line.
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= n) break;
            const char d = rtf.at(i);
            // A control word is letters, an optional signed number and at most one space, which
            // ends the word and is not text. Words not handled below, such as \b, leave no trace.
            if (std::isalpha(static_cast<unsigned char>(d))) {
                const int start = i;
                while (i < n && std::isalpha(static_cast<unsigned char>(rtf.at(i)))) ++i;
                const QByteArray word = rtf.mid(start, i - start);
                bool hasParam = false;
                int param = 0;
                const int numStart = i;
                if (i < n && rtf.at(i) == '-') ++i;
                while (i < n && std::isdigit(static_cast<unsigned char>(rtf.at(i)))) ++i;
                if (i > numStart) param = rtf.mid(numStart, i - numStart).toInt(&hasParam);
                if (i < n && rtf.at(i) == ' ') ++i;

                if (skipAfterUnicode > 0) {
                    --skipAfterUnicode;
                    continue;
                }
                if (word == "par" || word == "line") emitText(QStringLiteral("\n"));
                else if (word == "tab") emitText(QStringLiteral("\t"));
                else if (word == "ansicpg" && hasParam) codePage = param;
                else if (word == "uc" && hasParam) cur.uc = param;
                else if (word == "u" && hasParam) {
                    // The number is a signed 16-bit value, so those above 32767 come negative:
                    // -3913 becomes 61623 (0xF0B7).
                    emitText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
                    skipAfterUnicode = cur.uc;
                } else if (word == "emdash") emitText(QString(QChar(0x2014)));
                else if (word == "endash") emitText(QString(QChar(0x2013)));
                else if (word == "bullet") emitText(QString(QChar(0x2022)));
                else if (word == "lquote") emitText(QString(QChar(0x2018)));
                else if (word == "rquote") emitText(QString(QChar(0x2019)));
                else if (word == "ldblquote") emitText(QString(QChar(0x201C)));
                else if (word == "rdblquote") emitText(QString(QChar(0x201D)));
                else if (hidden.contains(word)) cur.skip = true;
            } else if (d == '\'') {
                const QByteArray hex = rtf.mid(i + 1, 2);
                // Steps over the quote and both digits even when they are not valid hex.
                i += 3;
                bool ok = false;
                const int value = hex.toInt(&ok, 16);
                if (skipAfterUnicode > 0) --skipAfterUnicode;
                else if (ok && !cur.skip) bytes.append(char(value));
            } else {
                ++i;
                // \* marks a group that a reader may ignore if it does not know it; here every
                // such group is hidden.
                if (d == '*') cur.skip = true;
                else if (d == '\\' || d == '{' || d == '}') emitText(QString(QLatin1Char(d)));
                else if (d == '~') emitText(QString(QChar(0x00A0)));
                else if (d == '_') emitText(QStringLiteral("-"));
            }
        } else {
            ++i;
            if (skipAfterUnicode > 0) --skipAfterUnicode;
            else if (!cur.skip) bytes.append(c);
        }
    }
    // Text after the last closing brace, or in a file cut short, is still waiting here.
    flush();
    // The last paragraph usually ends in \par too; one such break is removed, so "a\par b\par"
    // gives two lines and no empty third.
    if (out.endsWith(u'\n')) out.chop(1);
    return out;
}

} // namespace lume::note
