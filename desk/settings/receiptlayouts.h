// The receipt layouts of table ZdStyle as the settings window designs them:
// the nineteen items of a layout, listing, loading, saving (the built-in
// layouts stay as they are), deleting, and the preview with sample data.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace lume::desk::settings {

// One item of every layout, in the order a layout's rows are written.
struct LayoutItemSpec {
    const char* key;          // ZdStyle_nr
    int section;              // 1 header, 2 detail, 3 footer
    const char* caption;      // the designer's check box
    bool shown;               // design values
    int width;
    int row;                  // 0 for detail items
    int order;
    const char* sample;       // what the preview shows in the header, title or footer
};
const QList<LayoutItemSpec>& layoutItems();

// One item as the designer holds it: numbers as typed.
struct LayoutItem {
    QString key;
    bool shown = false;
    QString width;
    QString row;     // ignored for detail items
    QString order;
};

struct LayoutDraft {
    QString lineWidth;           // et_rowbyte
    QList<LayoutItem> items;     // the nineteen, in layoutItems() order
};

// The design values of the designer (a new layout of 32 bytes).
LayoutDraft defaultDraft();

// Whether `name` (blanks around it ignored) is one of the layouts every
// database starts with.
bool isBuiltInLayout(const QString& name);

// Every layout name, narrowest paper first. Throws DbError.
QStringList layoutNamesByWidth(const QSqlDatabase& db);
// The width of a layout's first row, whatever it shows; nothing when the
// layout has no rows. Throws DbError.
std::optional<int> layoutRowWidth(const QSqlDatabase& db, const QString& name);
// A layout's rows; nothing when it has none. Throws DbError.
std::optional<LayoutDraft> loadLayout(const QSqlDatabase& db, const QString& name);

// The check before a save: the ticked detail widths must be whole numbers
// adding up to at most the line width.
enum class DraftCheck { Ok, TooWide, NotNumber };
DraftCheck checkDetailWidths(const LayoutDraft& draft);

enum class LayoutWrite { Done, BuiltIn, NameTaken, Missing, Failed };

// Replaces the rows of an own layout in one transaction. A built-in name is
// refused (BuiltIn), so is a layout another station deleted (Missing), and
// a number that is not whole (Failed); nothing is written then.
LayoutWrite saveLayout(const QSqlDatabase& db, const QString& name, const LayoutDraft& draft);
// Writes the rows under a new name in one transaction; a name in use is
// refused (NameTaken).
LayoutWrite saveLayoutAs(const QSqlDatabase& db, const QString& name, const LayoutDraft& draft);
// Deletes an own layout; a built-in one is refused.
LayoutWrite deleteLayout(const QSqlDatabase& db, const QString& name);
// Whether a layout of that name exists. Throws DbError.
bool layoutExists(const QSqlDatabase& db, const QString& name);

// What the preview shows around the layout.
struct PreviewTexts {
    QString header;                 // Et1
    QStringList footers;            // et2 .. et4
    int detailMode = 0;             // Mxdyfs
    bool printReturns = false;      // DyTc
};

// The preview's lines, built from the draft written to the connection's own
// work rows (never a table per operator); nothing when the draft could not
// be written. The first line is the title.
std::optional<QStringList> previewLines(const QSqlDatabase& db, const QString& operatorCode,
                                        const LayoutDraft& draft, const PreviewTexts& texts);

} // namespace lume::desk::settings
