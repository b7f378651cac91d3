// Several texts bound as one parameter: a PostgreSQL array literal with each
// element quoted, so no character of a value can split or end it.
#pragma once

#include <QString>
#include <QStringList>

namespace lume {

// `= any(cast(:a1 as text[]))` takes it; a null QString is an SQL NULL.
QString textArrayLiteral(const QStringList& values);

// A text as a quoted SQL literal, for a statement made from the code's own
// texts that binds nothing (a generated trigger, a held name list).
QString sqlTextLiteral(QString text);

} // namespace lume
