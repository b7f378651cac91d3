// Seed rows of a new suite database.
#include "seeds.h"

namespace lume::setup {

bool seedRows(QSqlDatabase& db, QString* error)
{
    Q_UNUSED(db);
    Q_UNUSED(error);
    return true;
}

} // namespace lume::setup
