// The shift a program started by the front desk acts in. The desk ends the
// programs it started at a handover; this holds as well for one it did not
// end (started at another station, or still running): every transaction of
// such a program first checks, under the share lock on the operator's row
// that his handover takes for update, that no handover has ended the shift
// it was started in, so no money is ever booked to an operator who has
// handed over.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace lume::hotel {

struct OperatorShift {
    QString operatorCode;
    // kcjb_bh of the handover that began the shift; empty before his first
    QString handoverKey;
};

// The operator's shift open now. Throws DbError.
OperatorShift openShift(const QSqlDatabase& db, const QString& operatorCode);

// What a write is refused with once the shift has ended.
QString shiftEndedText(const QString& operatorCode);

// Inside the caller's transaction: holds the operator's row for share and
// answers shiftEndedText when a later handover ended `shift` (another text
// when the operator is gone); empty while it is open. Throws DbError.
QString shiftEndedRefusal(QSqlQuery& query, const OperatorShift& shift);

// The shift a started program acts in: the one whose handover key is
// `named` (what the desk that started it named), else the one open now.
// Throws DbError.
OperatorShift startedShift(const QSqlDatabase& db, const QString& operatorCode, const std::optional<QString>& named);

// From now on every transaction on `db`'s connection checks first, with
// shiftEndedRefusal, that `shift` is still open. The operator's shifts are
// kept in `shifts`' database (the branch's, where `db` is the head office's
// in a chain); there the check holds no lock past its own statement.
void writeOnlyInShift(const QSqlDatabase& db, const OperatorShift& shift, const QSqlDatabase& shifts);

} // namespace lume::hotel
