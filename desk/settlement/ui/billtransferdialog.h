// The bill-transfer dialog: carries the room bill over to an open tab of the
// bath or catering department instead of collecting it at the desk.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include "desk/settlement/checkout.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

// Bill transfer (Tfpd).
class BillTransferDialog : public QDialog {
    Q_OBJECT
public:
    BillTransferDialog(const QSqlDatabase& db, const QString& billNumber, const QString& room, const QString& amount,
                       QWidget* parent = nullptr);

    // 检测状态: finds the latest open tab under the number; shows its boxes on failure.
    bool check();

signals:
    // 确定: the check passed; the settlement runs the transfer and closes this
    // dialog when it went through.
    void transferRequested(const settlement::BillTransfer& transfer);

private:
    bool recreation() const;
    QString numberLabel() const;

    QSqlDatabase m_db;
    QString m_tabKey;
    QComboBox* m_departmentBox = nullptr;
    QLabel* m_numberCaption = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    QLabel* m_stateLabel = nullptr;
    QLabel* m_depositLabel = nullptr;
    QLabel* m_openedLabel = nullptr;
};

} // namespace lume::desk
