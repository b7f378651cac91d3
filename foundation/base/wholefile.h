// Writing a file whole or not at all: the new content goes to a temporary
// file beside it and replaces the old one only once every byte is on disk.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

// False, with the old file untouched, when any byte could not be written
// (a full disk included); `error` then says why. `ownerOnly` makes the file
// readable by its owner alone (files that hold a password).
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr, bool ownerOnly = false);

} // namespace lume
