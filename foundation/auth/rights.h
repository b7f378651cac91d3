// Rights strings of an operator's group: one digit per function of a rights
// column, "2" granted.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace lume {

// The rights columns of a group (czqx), in the order the login loads them.
const QStringList& rightsColumns();

// Granted when the digit at `position` is "2". A position beyond the end is
// not granted. Positions count from 1.
bool rightGranted(const QString& digits, int position);
// The front desk's other form: refused when the digit at `position` is "1";
// a position beyond the end counts as "1".
bool rightRefusedAt(const QString& digits, int position);
// Allowed when at least one of the positions holds "2".
bool anyRightGranted(const QString& digits, std::initializer_list<int> positions);

} // namespace lume
