// The property's name and contact data (gsxx, one row).
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::settings {

struct SettingsSession;

// The page that opens the window editing the row (the home page).
inline const QString kCompanyInfoPage = QStringLiteral("Tflogo");

struct CompanyInfo {
    QString name;      // gsxx_mc
    QString phone;     // gsxx_dh
    QString email;     // gsxx_email
    QString web;       // gsxx_net
    QString address;   // gsxx_dz
};

// The stored row; empty fields when there is none. Throws DbError.
CompanyInfo readCompanyInfo(const QSqlDatabase& db);
// How a save ended: saved, or what to tell and the field to correct (none
// for a failed write).
struct CompanyInfoSave {
    bool saved = false;
    QString message;
    QString field;   // objectName of the field
    explicit operator bool() const { return saved; }
};

// Refused unless the operator holds the home page; replaces the row (fields
// trimmed and held to their columns) in one transaction: a failure keeps the
// previous row.
CompanyInfoSave saveCompanyInfo(const SettingsSession& session, const CompanyInfo& info);

} // namespace lume::settings
