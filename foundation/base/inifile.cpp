// INI reading and writing with a process-wide cache per file.
#include "foundation/base/inifile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <functional>

#include "foundation/base/gbk.h"
#include "foundation/base/wholefile.h"

namespace lume {

namespace {

// Keeps one parsed copy of each INI file in a process-wide map and serves reads and writes from
// it. A read takes the mutex, lets load() refresh the copy if the file changed, and searches it
// for the section and key. A write goes through change(), which edits a copy, saves it and then
// puts it in the cache. The mutex is not recursive, so code that holds it must not call a method
// that locks it again.
struct Entry {
    QString key;
    QString value;
};
struct Section {
    QString name;
    QList<Entry> entries;
};
struct Doc {
    QList<Section> sections;
    QDateTime mtime;
    // -1 matches no real file size, so a file that appears later is read.
    qint64 size = -1;
    bool loaded = false;

    // The pointer holds only until a section is added or removed, since the list may then move its
    // elements.
    Section* find(const QString& name)
    {
        for (Section& s : sections)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
        return nullptr;
    }
};

// Held for a whole lookup or edit, because load() may rewrite the sections that another thread
// would be reading.
QMutex g_mutex;
QHash<QString, Doc>& docs()
{
    static QHash<QString, Doc> d;
    return d;
}

QString decodeText(const QByteArray& raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(raw);
    // The GBK attempt starts again from the raw bytes. As save() writes UTF-8, such a file turns
    // into UTF-8 at its first write.
    if (utf8.hasError()) text = gbk::decode(raw);   // a file brought over from a Windows station
    // A byte order mark left in front would hide the "[" of the first line, and that section's
    // header would be missed.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// Doc holds sections and key lines only. Comments and lines without a key are not kept, so a later
// save() writes the file without them.
void parse(Doc& doc, const QString& text)
{
    doc.sections.clear();
    Section* cur = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            const int end = line.indexOf(u']');
            // For "[Main]" end is 5 and four characters are taken. Without a closing bracket the
            // length is -1, which takes the rest of the line.
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // A repeated header continues the earlier section, so section names stay unique.
            cur = doc.find(name);
            if (!cur) {
                doc.sections.append(Section{name, {}});
                cur = &doc.sections.last();
            }
            continue;
        }
        if (!cur) continue;
        const int eq = line.indexOf(u'=');
        // This drops lines without "=" (-1) and with an empty key (0). Only the first "=" divides:
        // "a=b=c" gives "a" the value "b=c".
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        for (Entry& e : cur->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) { found = true; break; }
        // Of duplicate keys the first one wins.
        if (!found) cur->entries.append(Entry{key, value});
    }
}

// Loads the file when it changed on disk since we last read it.
Doc& load(const QString& path)
{
    // A path seen for the first time gets an empty Doc here. The reference holds only while no
    // other path is added to the hash, which the caller's lock ensures.
    Doc& doc = docs()[path];
    QFileInfo fi(path);
    if (!fi.exists()) {
        // A file that has vanished reads as empty, not as its last content.
        if (doc.loaded && doc.size >= 0) { doc.sections.clear(); doc.size = -1; }
        doc.loaded = true;
        return doc;
    }
    if (doc.loaded && fi.lastModified() == doc.mtime && fi.size() == doc.size) return doc;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        parse(doc, decodeText(f.readAll()));
        doc.mtime = fi.lastModified();
        doc.size = fi.size();
    } else {
        doc.sections.clear();
    }
    doc.loaded = true;
    return doc;
}

// Replaces the file only once its whole new content is on disk: every write,
// the flush and the sync are checked, and on any failure the temporary file
// is thrown away and the old file stays as it was (a full disk must not leave
// an empty query.ini behind).
bool save(const QString& path, Doc& doc, bool secret)
{
    QString text;
    for (const Section& s : doc.sections) {
        text += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries) text += e.key + u'=' + e.value + u'\n';
        text += u'\n';
    }
    if (!writeWholeFile(path, text.toUtf8(), nullptr, secret)) return false;
    // Taking over the new file's time and size spares the next load() from parsing what was just
    // written.
    QFileInfo fi(path);
    doc.mtime = fi.lastModified();
    doc.size = fi.size();
    return true;
}

// An existing key keeps its place and spelling and only its value changes; new sections and keys
// go to the end.
void setValue(Doc& doc, const QString& section, const QString& key, const QString& value)
{
    Section* s = doc.find(section);
    if (!s) {
        doc.sections.append(Section{section, {}});
        s = &doc.sections.last();
    }
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.append(Entry{key, value});
}

// The entry lies inside the Doc, so its value must be copied before the lock is released.
const Entry* findEntry(Doc& doc, const QString& section, const QString& key)
{
    Section* s = doc.find(section);
    if (!s) return nullptr;
    for (const Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

// The edit works on a copy that replaces the cached content only once the
// file holds it, so after a failed save every reader still sees the file.
bool change(const QString& path, bool secret, const std::function<bool(Doc&)>& edit)
{
    // The lock spans load, edit and save, so two threads writing different keys cannot drop each
    // other's change.
    QMutexLocker lock(&g_mutex);
    Doc& cached = load(path);
    Doc next = cached;
    // An edit that finds nothing to erase counts as success and leaves the file untouched.
    if (!edit(next)) return true;   // nothing to change
    if (!save(path, next, secret)) return false;
    cached = next;
    return true;
}

} // namespace

// The absolute path is the cache key, so a relative path and its absolute form share one Doc, and
// a later change of the working directory does not matter.
IniFile::IniFile(const QString& path, bool secret)
    : m_path(QFileInfo(path).absoluteFilePath()), m_secret(secret)
{
}

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    QMutexLocker lock(&g_mutex);
    const Entry* e = findEntry(load(m_path), section, key);
    // A key that is present with an empty value gives the empty string, not the default.
    return e ? e->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString v = readString(section, key);
    bool ok = false;
    int n = v.toInt(&ok);
    // Base 10 refuses the prefix, so it is cut off first: "0x1F" becomes "1F" and gives 31. An
    // absent key arrives as an empty string and ends at the default.
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Numbers other than 0 are true; a word such as "true" is no number and gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    bool ok = false;
    const double d = readString(section, key).toDouble(&ok);
    return ok ? d : def;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeValues({{section, key, value}});
}

bool IniFile::writeValues(const QList<IniValue>& values)
{
    return change(m_path, m_secret, [&](Doc& doc) {
        // The edit reports a change even when the values are the same, so the file is written each
        // time.
        for (const IniValue& v : values) setValue(doc, v.section, v.key, v.value);
        return true;
    });
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const
{
    QMutexLocker lock(&g_mutex);
    return load(m_path).find(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    QMutexLocker lock(&g_mutex);
    return findEntry(load(m_path), section, key) != nullptr;
}

QStringList IniFile::readSection(const QString& section) const
{
    QMutexLocker lock(&g_mutex);
    QStringList keys;
    if (Section* s = load(m_path).find(section))
        for (const Entry& e : s->entries) keys << e.key;
    return keys;
}

QStringList IniFile::readSections() const
{
    QMutexLocker lock(&g_mutex);
    QStringList names;
    for (const Section& s : load(m_path).sections) names << s.name;
    return names;
}

bool IniFile::eraseSection(const QString& section)
{
    return change(m_path, m_secret, [&](Doc& doc) {
        // Names are unique without regard to case, so the search may stop at the first match.
        for (int i = 0; i < doc.sections.size(); ++i)
            if (doc.sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
                doc.sections.removeAt(i);
                return true;
            }
        return false;
    });
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    return change(m_path, m_secret, [&](Doc& doc) {
        Section* s = doc.find(section);
        if (!s) return false;
        for (int i = 0; i < s->entries.size(); ++i)
            if (s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
                // Removing the last key leaves the empty section in place, and sectionExists()
                // still finds it.
                s->entries.removeAt(i);
                return true;
            }
        return false;
    });
}

} // namespace lume
