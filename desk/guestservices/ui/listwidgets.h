// The read-only list grids of the guest-services dialogs that keep their
// rows as items.
#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

namespace lume::desk {

// A read-only grid numbering its rows, whose focused row is drawn bold in
// white on teal.
QTableWidget* listGrid(const char* objectName, const QStringList& headers, QWidget* parent);

} // namespace lume::desk
