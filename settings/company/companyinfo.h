// The property's name and contact data (gsxx, one row).
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::settings {

struct CompanyInfo {
    QString name;      // gsxx_mc
    QString phone;     // gsxx_dh
    QString email;     // gsxx_email
    QString web;       // gsxx_net
    QString address;   // gsxx_dz
};

// The stored row; empty fields when there is none. Throws DbError.
CompanyInfo readCompanyInfo(const QSqlDatabase& db);
// Replaces the row (fields trimmed) in one transaction: a failure keeps the
// previous row. False on failure.
bool saveCompanyInfo(const QSqlDatabase& db, const CompanyInfo& info);

} // namespace lume::settings
