// A read's whole reply taken cell by cell as text, straight from the
// server's reply where the driver gives it, so a read of thousands of rows
// makes no QVariant per cell.
#pragma once

#include <QSqlQuery>
#include <QString>

namespace lume {

class ReplyText {
public:
    // `query` has run, is not forward-only, and outlives this.
    explicit ReplyText(QSqlQuery& query);

    int size() const { return m_size; }
    // The cells come straight from the server's reply (else through the query).
    bool direct() const { return m_reply != nullptr; }
    bool isNull(int row, int column) const;
    // The cell as the query's value gives it as text (numerics exact when
    // the query reads them so); empty for NULL (whatever type the driver
    // would give it) or a cell out of range.
    QString text(int row, int column) const;
    int toInt(int row, int column) const { return text(row, column).toInt(); }

private:
    QSqlQuery& m_query;
    const void* m_reply = nullptr;   // the driver's PGresult, when at hand
    int m_size = 0;
    int m_columns = 0;
};

} // namespace lume
