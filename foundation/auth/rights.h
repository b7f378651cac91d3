// Rights strings of an operator's group: one digit per function of a rights
// column, "2" granted.
#pragma once

#include <QString>
#include <QStringList>

namespace lume {

// The rights columns of a group (czqx), in the order the login loads them.
const QStringList& rightsColumns();

// Granted when the digit at `position` is "2". A position beyond the end is
// not granted. Positions count from 1.
bool rightGranted(const QString& digits, int position);

// A rights string as it is stored, read the one way every program reads it:
// the blanks a fixed-width column pads with at its end are dropped; a string
// that then holds anything but "1" and "2" (a leading blank, a letter) cannot
// be read, since its positions could only be guessed, and grants nothing.
struct StoredRights {
    QString digits;        // what the positions hold; empty when unreadable
    bool readable = true;
};
StoredRights readRightsString(const QString& stored);

} // namespace lume
