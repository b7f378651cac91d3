// Built-in receipt layouts: one row per printable field of each paper width.
#include "setup/core/seedsrows.h"

namespace lume::setup::seeds {

namespace {

// Seeds the table ZdStyle with one row for each field in each of five receipt layouts. A constant
// table holds the fields, each with five cells of a show flag and a width, and a second array
// holds the line widths. One layout number indexes the cells, the line widths and the layout
// names, so all three must keep the same order.
struct Cell {
    int show;
    int width;
};

// Section, line and order are the same in every layout; the five cells are
// the 58, 76, 80, 100 and 120 mm layouts.
struct Field {
    const char* key;
    int wz;
    int hang;
    int sx;
    Cell cells[5];
};

// The shown widths of fields with the same wz and hang add up to the line width. In the first
// layout wz 2 gives 12 + 7 + 5 + 8 = 32; hidden cells do not count.
const Field kFields[] = {
    {"zdbs", 1, 1, 1, {{1, 32}, {1, 40}, {1, 42}, {1, 50}, {1, 60}}},
    {"zdh", 1, 2, 2, {{1, 32}, {1, 40}, {1, 42}, {1, 50}, {1, 60}}},
    {"ztmc", 1, 3, 3, {{1, 20}, {1, 22}, {1, 22}, {1, 26}, {1, 30}}},
    {"fwy", 1, 4, 4, {{1, 16}, {1, 20}, {1, 22}, {1, 26}, {1, 30}}},
    {"rs", 1, 3, 5, {{1, 12}, {1, 18}, {1, 20}, {1, 24}, {1, 30}}},
    {"begintime", 1, 5, 6, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"endtime", 1, 6, 7, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"printtime", 1, 7, 8, {{1, 32}, {1, 40}, {1, 42}, {1, 50}, {1, 60}}},
    {"syy", 1, 4, 9, {{1, 16}, {1, 20}, {1, 20}, {1, 24}, {1, 30}}},
    {"xmmc", 2, 0, 1, {{1, 12}, {1, 12}, {1, 12}, {1, 16}, {1, 16}}},
    {"dj", 2, 0, 2, {{0, 1}, {1, 7}, {1, 8}, {1, 8}, {1, 8}}},
    {"zhdj", 2, 0, 3, {{1, 7}, {1, 7}, {1, 8}, {1, 8}, {1, 8}}},
    {"zk", 2, 0, 4, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    {"sl", 2, 0, 5, {{1, 5}, {1, 6}, {1, 6}, {1, 6}, {1, 6}}},
    {"dw", 2, 0, 6, {{0, 1}, {0, 1}, {0, 1}, {1, 4}, {1, 6}}},
    {"je", 2, 0, 7, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 8}}},
    {"hhje", 2, 0, 8, {{1, 8}, {1, 8}, {1, 8}, {1, 8}, {1, 8}}},
    {"yh", 2, 0, 9, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    {"qianzi", 3, 1, 1, {{0, 1}, {1, 40}, {1, 42}, {1, 50}, {1, 60}}},
};

const int kLineWidths[5] = {32, 40, 42, 50, 60};

} // namespace

void insert_ZdStyle(QSqlQuery& q)
{
    // This order must match the values in each Row below, where the show flag comes before the
    // key.
    const QStringList columns = {"ZdStyle_ycmc", "ZdStyle_Width", "ZdStyle_wz", "ZdStyle_show",
                                 "ZdStyle_nr",   "ZdStyle_nrcd",  "ZdStyle_hang", "ZdStyle_sx"};
    QList<Row> rows;
    for (int layout = 0; layout < 5; ++layout) {
        for (const Field& f : kFields) {
            const Cell& c = f.cells[layout];
            rows << Row{layoutNames()[layout], QString::number(kLineWidths[layout]), QString::number(f.wz),
                        QString::number(c.show), QString::fromLatin1(f.key), QString::number(c.width),
                        QString::number(f.hang), QString::number(f.sx)};
        }
    }
    // 19 fields in 5 layouts make 95 rows, passed on in one call.
    insertRows(q, QStringLiteral("ZdStyle"), columns, rows);
}

} // namespace lume::setup::seeds
