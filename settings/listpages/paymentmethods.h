// The payment methods (fkfs) as their list page maintains them.
#pragma once

#include "settings/listpages/listtable.h"

namespace lume::settings {

// The six methods every program relies on, by code.
const QStringList& builtInPaymentMethods();

const ListTable& paymentMethodsTable();

} // namespace lume::settings
