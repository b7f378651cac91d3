// The member rules as the settings program edits them: member levels (hyjb),
// points schemes with the categories and items they leave out (hyjf, bjfsp),
// the top-up bonus mode and schemes (param, zdff) and the count cards with
// their items (jsjc, jsjcmx). The desk and the membership program read these
// rows through hotel/members.
//
// A dialog keeps the lines it edits (left-out items, count-card items) as its
// own work rows in memory, so two stations editing at once never see or save
// each other's lines; a save writes the row and all its lines in one
// transaction.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// Every save and delete below is refused ("您无此操作权限！") unless the
// session's operator holds the member settings page.

// ---- Member levels --------------------------------------------------------------------

struct MemberLevel {
    QString code{};      // hyjb_bh
    QString name{};      // hyjb_mc
    QString scheme{};    // hyjb_jffa: points scheme code, empty for none
    QString plan{};      // hyjb_dzfa: discount plan code, empty for none
    bool isDefault = false;   // hyjb_mr
};

// The level list with the names of each level's plan and scheme.
ResultRows memberLevelRows(const QSqlDatabase& db);
ResultRows discountPlanChoices(const QSqlDatabase& db);   // dzfa by dzfa_bh
ResultRows pointsSchemeRows(const QSqlDatabase& db);      // hyjf by hyjf_bh
EditOutcome saveMemberLevel(const SettingsSession& session, EditMode mode, const MemberLevel& level);
// Refused while a member holds the level.
EditOutcome deleteMemberLevel(const SettingsSession& session, const QString& code, const QString& name);

// ---- Points schemes ---------------------------------------------------------------------

// What a scheme leaves out: a minor category (kind 0, its cpxl_bh) or an
// item (kind 1, its Cpzl_bm).
struct ExcludedItem {
    QString key;    // Bjfsp_xh; empty until saved
    int kind = 0;
    QString code;
    QString name;   // the category's or item's name, as the grid shows it
};
QString excludedKindText(int kind);   // "对菜类不积分" / "对菜品不积分"

struct PointsScheme {
    QString key;                     // hyjf_bh; empty when adding
    QString name;
    bool usable = true;              // Hyjf_zt
    int kind = 0;                    // 0 "按消费金额" J, 1 "按消费次数" C, 2 "按折后金额" Z
    QString amount = QStringLiteral("100");       // eje
    QString points = QStringLiteral("1");         // efz
    QString visitPoints = QStringLiteral("6");    // efz1
};
QStringList pointsKindTexts();

// The scheme as stored; key empty when it is gone. Throws DbError.
PointsScheme loadPointsScheme(const QSqlDatabase& db, const QString& key);
// The lines a scheme leaves out, with their names. Throws DbError.
QList<ExcludedItem> excludedItems(const QSqlDatabase& db, const QString& scheme);
// The same as the page's grid reads them (Bjfsp_jflx, cpname).
ResultRows excludedItemRows(const QSqlDatabase& db, const QString& scheme);
// Why `item` may not join `lines`: the same category or item is listed; empty when it may.
QString excludedItemRefusal(const QList<ExcludedItem>& lines, const ExcludedItem& item);
// A scheme's left-out lines as the editor loads them, to compare at its save.
LineRows excludedLinesAsLoaded(const QSqlDatabase& db, const QString& scheme);
// The scheme and exactly `lines` as its left-out items, in one transaction;
// an edit is refused when the stored lines are no longer `loaded`.
EditOutcome savePointsScheme(const SettingsSession& session, EditMode mode, const PointsScheme& scheme,
                             const QList<ExcludedItem>& lines, const LineRows& loaded = {});
// Refused while a level names the scheme; its lines go with it.
EditOutcome deletePointsScheme(const SettingsSession& session, const QString& key, const QString& name);

// ---- Top-up bonus -----------------------------------------------------------------------

struct BonusSettings {
    bool fixedRatio = false;   // check_gd: mode "A"
    bool schemes = false;      // check_zdy: mode "B" (wins over "A")
    QString ratio;             // param_zdbl as stored
    bool editable = false;     // param_xg
};
BonusSettings loadBonusSettings(const QSqlDatabase& db);
// Writes param_zdff, param_zdbl, param_xg of the one parameter row (inserted
// when there is none); other columns stay. An empty ratio is "1"; a ratio
// that is no number or not above zero is refused.
EditOutcome saveBonusSettings(const SettingsSession& session, const BonusSettings& settings);

struct BonusScheme {
    QString key;   // zdff_bh; empty when adding
    QString name;
    QString paid = QStringLiteral("1");       // zdff_czje
    QString credited = QStringLiteral("1");   // zdff_zdjj
};
ResultRows bonusSchemeRows(const QSqlDatabase& db);
// Amounts must be numbers above zero.
EditOutcome saveBonusScheme(const SettingsSession& session, EditMode mode, const BonusScheme& scheme);
EditOutcome deleteBonusScheme(const SettingsSession& session, const QString& key);

// ---- Count cards --------------------------------------------------------------------------

struct CountCardItem {
    QString key;                  // jsjcmx_xh; empty until saved
    QString itemCode, itemName;   // jsjcmx_cpbh, jsjcmx_cpmc
    bool timed = false;           // Jsjcmx_jsjc "JS", else "JC"
    bool limited = true;          // Jsjcmx_xsxc "Y"
    QString quantity;             // Jsjcmx_zsl
    QString days;                 // Jsjcmx_ts
    bool perSwipeLimit = false;   // Jsjcmx_dcxz
    QString perSwipe;             // Jsjcmx_dcsl (stored "0" without the limit)
};

struct CountCard {
    QString code;      // jsjc_bh
    QString name;      // jsjc_mc
    QString minimum;   // Jsjc_kkje
    int state = 0;     // Jsjc_ztbj: 0 "可用", 1 "停用"
};

ResultRows countCardRows(const QSqlDatabase& db);
ResultRows countCardItemRows(const QSqlDatabase& db, const QString& card);
QList<CountCardItem> countCardItems(const QSqlDatabase& db, const QString& card);
// A card's lines as the editor loads them, to compare at its save.
LineRows countCardLinesAsLoaded(const QSqlDatabase& db, const QString& card);
// The card and exactly `items` as its lines, in one transaction; an edit is
// refused when the stored lines are no longer `loaded`.
EditOutcome saveCountCard(const SettingsSession& session, EditMode mode, const CountCard& card,
                          const QList<CountCardItem>& items, const LineRows& loaded = {});
// Refused while a member holds the card; its lines go with it.
EditOutcome deleteCountCard(const SettingsSession& session, const QString& code, const QString& name);

} // namespace lume::settings
