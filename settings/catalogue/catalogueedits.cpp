// The catalogue's changes, each behind its page's right.
#include "settings/catalogue/catalogueedits.h"

#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

// Puts a page right in front of the catalogue's changes. Each function names the page that guards
// its rows and hands onPage a lambda; onPage asks pageRefusal about the session's account, and
// runs the lambda on the session's connection if nothing is refused. The lambda calls the function
// of the same name in hotel::catalogue, and its EditResult goes back to the caller unchanged.
// Values are passed on as given, so nothing here trims or checks them. The page is fixed for most
// kinds of row, while periodsPage picks it by table for periods, shifts and the rotation.
QString periodsPage(cat::PeriodTable table)
{
    // Without a default label the compiler can warn when an enumerator is added to PeriodTable but
    // has no page here.
    switch (table) {
    case cat::PeriodTable::MealPeriods: return QStringLiteral("Tfcdsz");
    case cat::PeriodTable::RoomShifts: return QStringLiteral("Tfbckf");
    case cat::PeriodTable::RecreationShifts: return QStringLiteral("Tfbcxy");
    }
    // Reached only by a value outside the three enumerators, such as one cast from a number; it
    // then falls under the meal periods' page.
    return QStringLiteral("Tfcdsz");
}

namespace cataloguechanges {

namespace {

// Runs `change` when the operator holds `page`, else refuses.
template <typename Change>
EditResult onPage(const SettingsSession& session, const QString& page, Change change)
{
    // An empty text from pageRefusal means the page is held. Any other text becomes the refusal's
    // message, and `change` is not called, so a refused change touches no row.
    if (const QString no = pageRefusal(page, session.account); !no.isEmpty()) return EditResult::refused(no);
    // Runs before onPage returns, which is why the callers' lambdas may capture their parameters
    // by reference.
    return change(session.db);
}

} // namespace

// `adding` goes through untouched, here and in the other saves; this layer does not look up
// whether the code exists.
EditResult saveMajorCategory(const SettingsSession& session, bool adding, const QString& code, const QString& name)
{
    return onPage(session, kItemsPage, [&](const QSqlDatabase& db) { return cat::saveMajorCategory(db, adding, code, name); });
}

EditResult saveMinorCategory(const SettingsSession& session, bool adding, const QString& code, const QString& name,
                             const QString& majorCode)
{
    return onPage(session, kItemsPage,
                  [&](const QSqlDatabase& db) { return cat::saveMinorCategory(db, adding, code, name, majorCode); });
}

// The deletes that take a name also pass session.editor() on; the saves do not.
EditResult deleteMajorCategory(const SettingsSession& session, const QString& code, const QString& name)
{
    return onPage(session, kItemsPage,
                  [&](const QSqlDatabase& db) { return cat::deleteMajorCategory(db, code, name, session.editor()); });
}

EditResult deleteMinorCategory(const SettingsSession& session, const QString& code, const QString& name)
{
    return onPage(session, kItemsPage,
                  [&](const QSqlDatabase& db) { return cat::deleteMinorCategory(db, code, name, session.editor()); });
}

EditResult saveItem(const SettingsSession& session, bool adding, const cat::ItemRecord& item)
{
    return onPage(session, kItemsPage, [&](const QSqlDatabase& db) { return cat::saveItem(db, adding, item); });
}

EditResult deleteItem(const SettingsSession& session, const QString& code, const QString& name)
{
    return onPage(session, kItemsPage,
                  [&](const QSqlDatabase& db) { return cat::deleteItem(db, code, name, session.editor()); });
}

// `loaded` travels beside the menu to cat::saveMenu without being compared here; saveDiscountPlan
// does the same with its plan.
EditResult saveMenu(const SettingsSession& session, bool adding, const cat::MenuRecord& menu,
                    const hotel::edits::LineRows& loaded)
{
    return onPage(session, kMenusPage, [&](const QSqlDatabase& db) { return cat::saveMenu(db, adding, menu, loaded); });
}

EditResult deleteMenu(const SettingsSession& session, const QString& code, const QString& name)
{
    return onPage(session, kMenusPage,
                  [&](const QSqlDatabase& db) { return cat::deleteMenu(db, code, name, session.editor()); });
}

// Both prices are still text here, so turning them into numbers is left to cat::addSpecialPrice.
EditResult addSpecialPrice(const SettingsSession& session, const QString& item, const QString& menu,
                           const QString& standardText, const QString& memberText)
{
    return onPage(session, kSpecialPricesPage, [&](const QSqlDatabase& db) {
        return cat::addSpecialPrice(db, item, menu, standardText, memberText);
    });
}

// Takes the key alone: unlike the other deletes it passes neither a name nor session.editor().
EditResult deleteSpecialPrice(const SettingsSession& session, const QString& key)
{
    return onPage(session, kSpecialPricesPage, [&](const QSqlDatabase& db) { return cat::deleteSpecialPrice(db, key); });
}

EditResult saveDiscountPlan(const SettingsSession& session, bool adding, const cat::PlanRecord& plan,
                            const hotel::edits::LineRows& loaded)
{
    return onPage(session, kDiscountPlansPage,
                  [&](const QSqlDatabase& db) { return cat::saveDiscountPlan(db, adding, plan, loaded); });
}

EditResult deleteDiscountPlan(const SettingsSession& session, const QString& key, const QString& name)
{
    return onPage(session, kDiscountPlansPage,
                  [&](const QSqlDatabase& db) { return cat::deleteDiscountPlan(db, key, name, session.editor()); });
}

// The same `table` chooses the right and the rows, so the two cannot drift apart: RoomShifts asks
// for Tfbckf and then saves a room shift.
EditResult savePeriod(const SettingsSession& session, cat::PeriodTable table, bool adding, const cat::PeriodRecord& period)
{
    return onPage(session, periodsPage(table),
                  [&](const QSqlDatabase& db) { return cat::savePeriod(db, table, adding, period); });
}

EditResult deletePeriod(const SettingsSession& session, cat::PeriodTable table, const QString& code, const QString& name)
{
    return onPage(session, periodsPage(table),
                  [&](const QSqlDatabase& db) { return cat::deletePeriod(db, table, code, name, session.editor()); });
}

// Asks for the right that savePeriod asks for with RecreationShifts, Tfbcxy, so who may change
// those shifts may change their rotation too.
EditResult saveRotation(const SettingsSession& session, bool rotates, const QString& days)
{
    return onPage(session, periodsPage(cat::PeriodTable::RecreationShifts),
                  [&](const QSqlDatabase& db) { return cat::saveRotation(db, rotates, days); });
}

EditResult saveUnit(const SettingsSession& session, bool adding, const QString& serial, const QString& name, int scope,
                    const QString& order)
{
    return onPage(session, kUnitsPage,
                  [&](const QSqlDatabase& db) { return cat::saveUnit(db, adding, serial, name, scope, order); });
}

EditResult deleteUnit(const SettingsSession& session, const QString& name)
{
    return onPage(session, kUnitsPage, [&](const QSqlDatabase& db) { return cat::deleteUnit(db, name, session.editor()); });
}

// Material types and materials share kMaterialsPage, so one right covers all four changes from
// here down.
EditResult saveMaterialType(const SettingsSession& session, bool adding, const QString& code, const QString& name,
                            const QString& remark)
{
    return onPage(session, kMaterialsPage,
                  [&](const QSqlDatabase& db) { return cat::saveMaterialType(db, adding, code, name, remark); });
}

EditResult deleteMaterialType(const SettingsSession& session, const QString& code, const QString& name)
{
    return onPage(session, kMaterialsPage,
                  [&](const QSqlDatabase& db) { return cat::deleteMaterialType(db, code, name, session.editor()); });
}

EditResult saveMaterial(const SettingsSession& session, bool adding, const cat::MaterialRecord& material)
{
    return onPage(session, kMaterialsPage, [&](const QSqlDatabase& db) { return cat::saveMaterial(db, adding, material); });
}

EditResult deleteMaterial(const SettingsSession& session, const QString& code, const QString& name)
{
    return onPage(session, kMaterialsPage,
                  [&](const QSqlDatabase& db) { return cat::deleteMaterial(db, code, name, session.editor()); });
}

} // namespace cataloguechanges

} // namespace lume::settings
