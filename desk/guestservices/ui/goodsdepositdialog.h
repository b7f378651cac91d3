// The goods deposit dialog: items picked from the catalogue with their
// quantities, stored under one voucher.
#pragma once

#include <QList>

#include "desk/guestservices/storage.h"
#include "desk/guestservices/ui/formdialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume::desk {

class Session;

// Goods deposit dialog (TFxmjcadd).
class GoodsDepositDialog : public FormDialog {
    Q_OBJECT
public:
    GoodsDepositDialog(Session& session, QWidget* parent = nullptr);
    ~GoodsDepositDialog() override;

    // Lists the catalogue of the chosen category and search text.
    void findCatalogue();
    // Chooses a category node, as a press on it does.
    void chooseCategory(QTreeWidgetItem* node);
    // addItemButton: the quantity dialog for the focused catalogue item.
    void addItem();
    // removeItemButton: removes the focused row of the deposit list.
    void removeItem();
    // Lists the deposit list again.
    void showPending();
    // confirmButton: stores the list under one voucher; closes once stored.
    void confirm();
    const QList<guestservices::CatalogueItem>& catalogue() const { return m_catalogue; }
    const QList<guestservices::PendingGoods>& pending() const { return m_pending; }
    QString dialogKey() const;

Q_SIGNALS:
    void deposited(const QString& voucher);

private:
    Session& m_session;
    bool m_stored = false;
    QString m_dialogKey;   // the work table's key for this list
    guestservices::CatalogueScope m_scope = guestservices::CatalogueScope::All;
    QString m_scopeCode = QStringLiteral("AllCplx");
    QList<guestservices::CatalogueItem> m_catalogue;
    QList<guestservices::PendingGoods> m_pending;

public:
    QLabel* voucherLabel = nullptr;
    QLineEdit* cabinetEdit = nullptr;
    QLineEdit* guestEdit = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLabel* dialogKeyLabel = nullptr;
    QTableWidget* pendingGrid = nullptr;     // on ADOQspjcqd
    QLabel* pendingFooter = nullptr;
    QPushButton* addItemButton = nullptr;
    QPushButton* removeItemButton = nullptr;
    QTableWidget* catalogueGrid = nullptr;   // on ADOQcp
    QLabel* catalogueFooter = nullptr;
    QLineEdit* catalogueFindEdit = nullptr;
    QPushButton* itemTypeButton = nullptr;
    QTreeWidget* categoryTree = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

} // namespace lume::desk
