// The departments of a hotel (guest rooms, dining, recreation) and what
// belongs to each: its options table, its handheld terminals and their
// outlets, its external devices, its rights columns and its program's
// position in the module string.
#pragma once

#include <QString>

namespace lume {

enum class Department { Rooms, Dining, Recreation };

struct Venue {
    Department department;
    QString code;             // "kf", "cy", "xy": the prefix of its tables
    QString optionsTable;     // kfxtsz, cyxtsz, xyxtsz: one row of options
    QString terminalTable;    // KfDcbSet, CyDcbSet, XyDcbSet: handheld terminals
    QString outletTable;      // yydkf, yyd, yydxy: the outlets the terminals belong to
    QString devicesTable;     // kfwjsb, cywjsb, xywjsb: external devices
    QString rightsPrefix;     // "kf_", "cy_", "xy_": its rights columns
    int modulePosition = 0;   // its front desk's position in the module string
    QString program;          // the program's name in the log and the station list; empty where none writes one
};

const Venue& venue(Department department);
// The department whose code is `code` ("kf", any case); nullptr for none.
const Venue* venueByCode(const QString& code);

} // namespace lume
