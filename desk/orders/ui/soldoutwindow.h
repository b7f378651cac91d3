// Sold-out items window (TFxmgq): marks catalogue items sold out and
// restores them; opened from the order window.
#pragma once

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include "desk/orders/soldout.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QTreeWidget;

namespace lume::desk::orders {

class SoldOutWindow : public QDialog {
    Q_OBJECT
public:
    explicit SoldOutWindow(const QSqlDatabase& db, QWidget* parent = nullptr);

    void markChosen();       // BtnZj
    void restoreChosen();    // BtnDel
    void restoreAll();       // Button1

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchAvailable();
    void searchSoldOut();
    static void fill(QTableWidget* grid, const QList<SoldOutRow>& rows, bool withCategory);

    QSqlDatabase m_db;
    QLineEdit* m_find;        // EtFind
    QLineEdit* m_findSoldOut; // EtFind2
    QLabel* m_category;       // LblCplx
    QTreeWidget* m_tree;      // TreeView1
    QTableWidget* m_available;
    QTableWidget* m_soldOut;
    QList<SoldOutRow> m_availableRows;
    QList<SoldOutRow> m_soldOutRows;
};

} // namespace lume::desk::orders
