// The suite's rights map: every rights column of a rights group (czqx), how
// many positions it has and the caption of each. Every program's guarded
// actions name their positions in these columns, and the settings program
// edits the groups by this map.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lume {

struct RightsColumn {
    QString column;            // the czqx column, as the table names it
    QString caption;           // the column's node in the rights editor
    QStringList positions;     // the caption of each position, position 1 first

    int length() const { return int(positions.size()); }
};

// The module string: one position per program.
inline const QString kModuleColumn = QStringLiteral("Czqx_fun");

// The module string first, then every rights column, in the table's order:
// catering (cy_), recreation (xy_), rooms (kf_), inventory (kc_), personnel
// (rs_), point of sale (pos_qx) and the settings program (xtsz_).
const QList<RightsColumn>& rightsMap();

// The column of the map named `column`, in any case; nullptr when the suite
// has no such column.
const RightsColumn* rightsColumn(const QString& column);

// The caption of `position` (from 1) of `column`; empty when the column has
// no such position.
QString rightCaption(const QString& column, int position);

// A rights string that grants every position of `column` ("2" each) or none
// ("1" each), as long as the column.
QString fullRights(const QString& column, bool granted = true);

} // namespace lume
