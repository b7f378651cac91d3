// The catalogue's changes as the settings pages make them. Each is refused
// ("您无此操作权限！") unless the operator holds the page that keeps the rows,
// then runs hotel/catalogue's change on the session's connection, with the
// session's operator and work station in its log row.
#pragma once

#include <QList>
#include <QString>

#include "hotel/catalogue/catalogueedits.h"
#include "hotel/catalogue/materials.h"
#include "hotel/catalogue/periods.h"

namespace lume::settings {

struct SettingsSession;

// The page windows that keep the rows.
inline const QString kItemsPage = QStringLiteral("Tfcpzl");            // categories and items
inline const QString kMenusPage = QStringLiteral("Tfcpsz");
inline const QString kSpecialPricesPage = QStringLiteral("Tftjsz");
inline const QString kDiscountPlansPage = QStringLiteral("Tfyhfa");
inline const QString kUnitsPage = QStringLiteral("TFjjdw");
inline const QString kMaterialsPage = QStringLiteral("Tfwllx");        // material types and materials
// The meal periods', the room shifts' or the recreation shifts' page.
QString periodsPage(hotel::catalogue::PeriodTable table);

namespace cataloguechanges {

using hotel::catalogue::EditResult;

EditResult saveMajorCategory(const SettingsSession& session, bool adding, const QString& code, const QString& name);
EditResult saveMinorCategory(const SettingsSession& session, bool adding, const QString& code, const QString& name,
                             const QString& majorCode);
EditResult deleteMajorCategory(const SettingsSession& session, const QString& code, const QString& name);
EditResult deleteMinorCategory(const SettingsSession& session, const QString& code, const QString& name);

EditResult saveItem(const SettingsSession& session, bool adding, const hotel::catalogue::ItemRecord& item);
EditResult deleteItem(const SettingsSession& session, const QString& code, const QString& name);

EditResult saveMenu(const SettingsSession& session, bool adding, const hotel::catalogue::MenuRecord& menu,
                    const hotel::edits::LineRows& loaded);
EditResult deleteMenu(const SettingsSession& session, const QString& code, const QString& name);

EditResult addSpecialPrice(const SettingsSession& session, const QString& item, const QString& menu,
                           const QString& standardText, const QString& memberText);
EditResult deleteSpecialPrice(const SettingsSession& session, const QString& key);

EditResult saveDiscountPlan(const SettingsSession& session, bool adding, const hotel::catalogue::PlanRecord& plan,
                            const hotel::edits::LineRows& loaded);
EditResult deleteDiscountPlan(const SettingsSession& session, const QString& key, const QString& name);

EditResult savePeriod(const SettingsSession& session, hotel::catalogue::PeriodTable table, bool adding,
                      const hotel::catalogue::PeriodRecord& period);
EditResult deletePeriod(const SettingsSession& session, hotel::catalogue::PeriodTable table, const QString& code,
                        const QString& name);
// The rotation belongs to the recreation shifts' page.
EditResult saveRotation(const SettingsSession& session, bool rotates, const QString& days);

EditResult saveUnit(const SettingsSession& session, bool adding, const QString& serial, const QString& name, int scope,
                    const QString& order);
EditResult deleteUnit(const SettingsSession& session, const QString& name);

EditResult saveMaterialType(const SettingsSession& session, bool adding, const QString& code, const QString& name,
                            const QString& remark);
EditResult deleteMaterialType(const SettingsSession& session, const QString& code, const QString& name);
EditResult saveMaterial(const SettingsSession& session, bool adding, const hotel::catalogue::MaterialRecord& material);
EditResult deleteMaterial(const SettingsSession& session, const QString& code, const QString& name);

} // namespace cataloguechanges

} // namespace lume::settings
