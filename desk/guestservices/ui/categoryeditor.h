// The address book's category editor: the name of a new sibling, a new
// child or the chosen category's new name.
#pragma once

#include "desk/guestservices/ui/formdialog.h"

#include "desk/guestservices/addressbook.h"

class QLineEdit;
class QPushButton;

namespace lume::desk {

// Category editor (Tffl).
class CategoryEditor : public FormDialog {
    Q_OBJECT
public:
    CategoryEditor(const QSqlDatabase& db, guestservices::CategoryEdit mode,
                   const guestservices::CategoryChoice& current, QWidget* parent = nullptr);

    // saveButton: saves, and closes once saved.
    void save();

Q_SIGNALS:
    // The category written under `name`.
    void saved(const guestservices::CategoryResult& result, const QString& name);

private:
    QSqlDatabase m_db;
    guestservices::CategoryEdit m_mode;
    guestservices::CategoryChoice m_current;

public:
    QLineEdit* categoryEdit = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

} // namespace lume::desk
