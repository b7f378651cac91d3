// Windows-style INI files: sections and keys without regard to case, UTF-8,
// written through at once (every reader of the same path sees the change).
// A write replaces the file only when its whole new content is on disk; when
// it fails (a full disk) the file and what the program reads stay as before.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lume {

// One key of a write of several at once.
struct IniValue {
    QString section;
    QString key;
    QString value;
};

class IniFile {
public:
    // `secret`: the file holds a password, so it is written with mode 0600.
    explicit IniFile(const QString& path, bool secret = false);

    const QString& path() const { return m_path; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    double readFloat(const QString& section, const QString& key, double def = 0.0) const;

    // False when the file could not be written; it is then unchanged.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    // Several keys in one replacement of the file: all of them or none.
    bool writeValues(const QList<IniValue>& values);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const;   // the keys, in file order
    QStringList readSections() const;
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

private:
    QString m_path;
    bool m_secret;
};

} // namespace lume
