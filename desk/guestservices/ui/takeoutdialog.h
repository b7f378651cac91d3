// The goods take-out dialog: part or all of what remains of one stored item.
#pragma once

#include "desk/guestservices/storage.h"
#include "desk/guestservices/ui/formdialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

class Session;

// Goods take-out dialog (TFjcxfxm_qc).
class TakeOutDialog : public FormDialog {
    Q_OBJECT
public:
    // For the goods row `row` as the desk lists it.
    TakeOutDialog(Session& session, const guestservices::StoredRow& row, QWidget* parent = nullptr);

    // confirmButton: takes the quantity out; closes once taken, or when the row
    // changed meanwhile.
    void confirm();

Q_SIGNALS:
    // The desk lists its goods again with the row of `key` current.
    void finishedWith(const QString& key);

private:
    Session& m_session;
    guestservices::StoredRow m_row;

public:
    QLabel* voucherLabel = nullptr;
    QLabel* cabinetLabel = nullptr;
    QLabel* guestLabel = nullptr;
    QLabel* phoneLabel = nullptr;
    QLabel* itemNameLabel = nullptr;
    QLabel* itemCodeLabel = nullptr;
    QLabel* remainingLabel = nullptr;
    QLabel* unitLabel = nullptr;
    QLineEdit* takeOutEdit = nullptr;
    QPushButton* confirmButton = nullptr;
};

} // namespace lume::desk
