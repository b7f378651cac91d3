// The quantity dialog of the goods deposit: how much of one item, and the
// expiry date when one applies.
#pragma once

#include "desk/guestservices/storage.h"
#include "desk/guestservices/ui/formdialog.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

// Deposit quantity dialog (TFjcxfxmsl).
class QuantityDialog : public FormDialog {
    Q_OBJECT
public:
    // Adds `item` to the deposit list under `dialogKey`.
    QuantityDialog(const QSqlDatabase& db, const QString& dialogKey, const guestservices::CatalogueItem& item,
                   QWidget* parent = nullptr);

    // confirmButton: adds the item to the list; closes once added.
    void confirm();

Q_SIGNALS:
    void added();

protected:
    QWidget* nextAfter(QWidget* field) const override;

private:
    QSqlDatabase m_db;
    QString m_dialogKey;
    guestservices::CatalogueItem m_item;

public:
    QLabel* itemNameLabel = nullptr;
    QLabel* itemCodeLabel = nullptr;
    QLineEdit* countEdit = nullptr;
    QLabel* unitLabel = nullptr;
    QCheckBox* expiryCheck = nullptr;
    QDateEdit* expiryDateEdit = nullptr;
    QPushButton* confirmButton = nullptr;
};

} // namespace lume::desk
