// Changes to the catalogue as the settings program's editors make them:
// categories, items with their components and their default-menu line,
// menus with their lines, special prices and discount plans with their
// lines. Each change is one transaction that re-reads what it depends on
// under locks, always in one order (menu rows by code, then item rows, then
// their lines)
// and refuses with a message, writing nothing, when another station changed
// it; codes and names are trimmed and tested for duplicates inside it; every
// amount and rate is parsed once, with a message for bad text.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/base/money.h"
#include "foundation/db/pagedrows.h"
#include "foundation/db/resultrows.h"
#include "hotel/edits/edits.h"

namespace lume::hotel::catalogue {

// The menu every item stands on with its catalogue prices.
inline const QString kDefaultMenu = QStringLiteral("1001");

// How a change ended and what the user is told: the editors' one result;
// who makes a deletion, for its log row.
using edits::EditResult;
using edits::Editor;
using edits::LineRows;

// What still names a row, the message refusing its deletion; empty when
// nothing does. The deletions test it again under their locks. Throws DbError.
enum class Named { MajorCategory, MinorCategory, Item, Menu, DiscountPlan };
QString inUse(const QSqlDatabase& db, Named what, const QString& code);

// ---- Categories ----------------------------------------------------------------

EditResult saveMajorCategory(const QSqlDatabase& db, bool adding, const QString& code, const QString& name);
EditResult saveMinorCategory(const QSqlDatabase& db, bool adding, const QString& code, const QString& name,
                             const QString& majorCode);
// Refused while minor categories (major) or items, plan lines or
// production-plan lines (minor) name it.
EditResult deleteMajorCategory(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by);
EditResult deleteMinorCategory(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by);

// ---- Items -----------------------------------------------------------------------

// One component line: an item of a set menu or a material of another item.
struct ItemComponent {
    QString code;
    QString name;
    QString unit;
    QString cost;            // as the candidate list shows it
    int64_t quantity = 0;    // thousandths
};

// The item as its editor holds it; texts as typed.
struct ItemRecord {
    QString category, code, barcode, name, alias1, alias2, pinyin, unit;
    QString processMinutes, cost, price, memberPrice, reminderMinutes;
    bool timed = false;
    QString plan;            // hourly billing plan code, empty: none chosen
    bool setMenu = false, marketPrice = false, noMinimum = false, stopSupply = false, waiter = false;
    bool hasComponents = false, printComponents = false;
    QList<ItemComponent> components;
    // The component lines stored when the editor opened
    // (componentLinesAsLoaded): an edit is refused when another station
    // changed them meanwhile.
    LineRows loadedComponents;
};

// Adds (code and name unique among the items) or changes an item, with its
// component lines and its line on the default menu, in one transaction; the
// minor category, hourly plan and components it names are re-read
// under share locks and a save naming one deleted meanwhile is refused.
// Editing keeps the sold-out mark and the hidden flags the editor does not
// show (presale quantity, points, weighing, lock).
EditResult saveItem(const QSqlDatabase& db, bool adding, const ItemRecord& item);
// The stored components of `item`, with names, units and costs (items of a
// set menu, else materials). Throws DbError.
QList<ItemComponent> itemComponents(const QSqlDatabase& db, const QString& item, bool setMenu);
// The stored component lines of `item` (code and quantity), whatever its
// flags say, as an edit compares them at save. Throws DbError.
LineRows componentLinesAsLoaded(const QSqlDatabase& db, const QString& item);
// Deletes the item with its components and menu lines and a log row, under
// the lock of its row that the desk's orders hold for key share; refused,
// naming what uses it, while unsettled consumption lines, a unit type's or a
// business point's automatic items, a count card, a points scheme's
// exclusions, a commission rule, other items' compositions, special prices
// or discount-plan lines name it.
EditResult deleteItem(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by);

// ---- Item picker ---------------------------------------------------------------

// The items joined to their minor category, `columns` of them, under the
// further `condition` (" and …", its values bound as :a1, :a2, …), by code:
// counted whole, then read a page at a time, so that a list of every item
// shows its first page without the server sending the rest. Throws DbError.
PagedRows pagedItems(const QSqlDatabase& db, const QString& columns, const QString& condition = {},
                     const QStringList& values = {});
// The items whose code, barcode or name hold `search` (all for a blank
// one), with their minor category, by code, a page at a time. Throws DbError.
PagedRows pickerItems(const QSqlDatabase& db, const QString& search);

// ---- Menus -----------------------------------------------------------------------

struct MenuLine {
    QString key;        // Cpxxmx_xh, empty for a line added in the editor
    QString item;
    Money price;
    Money memberPrice;
    bool operator==(const MenuLine&) const = default;
};

struct MenuRecord {
    QString code, name, description;
    QList<MenuLine> lines;
};

// The lines of `menu` as stored, by item code, as its editor loads them and
// its save compares them; the editor's lines are menuLines() of them. Throws DbError.
LineRows menuLinesAsLoaded(const QSqlDatabase& db, const QString& menu);
QList<MenuLine> menuLines(const LineRows& loaded);
// Adds a menu (code unique) or rewrites an existing one with its lines in
// one transaction. An edit is refused when the stored lines are no longer
// `loaded` (another station saved them meanwhile).
EditResult saveMenu(const QSqlDatabase& db, bool adding, const MenuRecord& menu, const LineRows& loaded);
// Refused for the default menu and while a table, room or hand-tag type
// names it; else deletes it with its lines and special prices and a log row.
EditResult deleteMenu(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by);

// ---- Special prices ------------------------------------------------------------

// Adds the special prices of `item` on `menu`: refused when the item is not
// on the menu or already has one there.
EditResult addSpecialPrice(const QSqlDatabase& db, const QString& item, const QString& menu,
                           const QString& standardText, const QString& memberText);
EditResult deleteSpecialPrice(const QSqlDatabase& db, const QString& key);

// ---- Discount plans ------------------------------------------------------------

// A rate 0 to 1 typed as text, in ten-thousandths; false on bad text.
bool parseRate(const QString& text, int* tenThousandths);
QString rateText(int tenThousandths);

struct PlanLine {
    QString key;          // Dzfamx_bh, empty for a line added in the dialog
    int kind = 0;         // 0 major category, 1 minor category, 2 single item
    QString target, targetName;
    int rate = 10000;     // ten-thousandths
    bool spendCondition = false;
    Money spend;
    bool itemCondition = false;
    QString requiredItem, requiredItemName;
    bool operator==(const PlanLine&) const = default;
};
// The three kinds' texts as Dzfamx_dzlx stores them.
const QStringList& planLineKinds();

struct PlanRecord {
    QString key, name;
    QString rateText;     // as typed
    bool enabled = true;
    QString mealPeriod = QStringLiteral("***");
    QList<PlanLine> lines;
};

// The stored lines of a plan, by key, as its editor loads them and its save
// compares them; the editor's lines are planLines() of them, with the
// required items' names. Throws DbError.
LineRows planLinesAsLoaded(const QSqlDatabase& db, const QString& plan);
QList<PlanLine> planLines(const QSqlDatabase& db, const LineRows& loaded);
// Checks a line typed in the line dialog (texts as typed); on success fills
// `line` and gives an empty result message. `others` are the plan's other lines.
EditResult checkPlanLine(PlanLine& line, const QString& rateText, const QString& spendText,
                         const QList<PlanLine>& others, bool adding);
// Adds or rewrites a plan with all its lines in one transaction; an edit is
// refused when the stored lines are no longer `loaded`.
EditResult saveDiscountPlan(const QSqlDatabase& db, bool adding, const PlanRecord& plan, const LineRows& loaded);
// Refused while menus, venue types or member levels name the plan.
EditResult deleteDiscountPlan(const QSqlDatabase& db, const QString& key, const QString& name, const Editor& by);

} // namespace lume::hotel::catalogue
