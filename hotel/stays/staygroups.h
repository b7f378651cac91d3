// Stay groups: stays merged into another stay's bill (UnionSplit), which are
// settled and completed together.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lume::hotel {

// The stays completed with a stay: the stay alone, or for a merged stay
// (`mergeFlag`, Ktdjxx_zdbj, "Y" main, "N" merged in) its main stay first and
// then every stay merged into it in the order they were merged. An error ends
// the list where it stands (*ok false).
QStringList stayGroupStays(const QSqlDatabase& db, const QString& stayKey, const QString& mergeFlag,
                           bool* ok = nullptr);

} // namespace lume::hotel
