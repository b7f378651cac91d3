// A read's whole reply taken cell by cell as text, straight from the
// server's reply where the driver gives it, so a read of thousands of rows
// makes no QVariant per cell.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <memory>
#include <vector>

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
    // The cell as text() gives it, the same string for every cell of the
    // column that holds the same text: a column of few values (a state, a
    // type) read over thousands of rows makes one string per value. A
    // column found to hold many values is read as text() from then on.
    // `value`, when given, gets the number of the cell's value among those
    // of its column (0, 1, … in the order first read), or -1 for a NULL or
    // a column of many values: what a caller keys its own work per value by.
    QString repeatedText(int row, int column, int* value = nullptr) const;
    int toInt(int row, int column) const { return text(row, column).toInt(); }
    // The two cells of the row hold the same text (two NULLs included).
    bool sameText(int row, int column, int other) const;

private:
    QSqlQuery& m_query;
    const void* m_reply = nullptr;   // the driver's PGresult, when at hand
    int m_size = 0;
    int m_columns = 0;
    // Per column, the strings made so far and a table of them by a hash of
    // their bytes (a hash this cheap: the texts are short).
    struct Repeated {
        QList<QPair<QByteArray, QString>> values;
        std::array<qint16, 512> table;   // index into values, -1 free
        bool many = false;
    };
    mutable std::vector<std::unique_ptr<Repeated>> m_repeated;   // by column, made when first read
};

} // namespace lume
