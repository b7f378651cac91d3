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

} // namespace lume
