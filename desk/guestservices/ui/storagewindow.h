// The storage desk: one page for guests' belongings and one for stored
// goods, each with its search, deposit, take-away or take-out and export.
#pragma once

#include "desk/guestservices/ui/formdialog.h"
#include <QList>
#include <QSet>
#include <functional>

#include "foundation/base/dateperiods.h"
#include "desk/guestservices/storage.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace lume {
class RowsModel;
}

namespace lume::desk {

class Session;
struct DeskServices;

// Storage desk (TFwpjc).
class StorageWindow : public FormDialog {
    Q_OBJECT
public:
    StorageWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // belongingsFindButton / goodsFindButton: the two searches; the row of `focusKey` (jcgl_xh)
    // or `focusVoucher` becomes current when listed.
    void searchBelongings(const QString& focusVoucher = QString());
    void searchGoods(const QString& focusKey = QString());
    void applyPreset(DatePreset preset);
    const QList<guestservices::StoredRow>& belongings() const { return m_belongings; }
    const QList<guestservices::StoredRow>& goods() const { return m_goods; }

    // The commands of the pages.
    void depositBelongings();
    void takeAwayBelongings();
    void depositGoods();
    void takeOutGoods();
    // Where an export asks for the file (the offered name in, the chosen
    // path out, empty when cancelled); a save dialog unless replaced.
    void setExportFileChooser(std::function<QString(const QString&)> chooser) { m_chooseFile = std::move(chooser); }
    // exportBelongingsButton / exportGoodsButton: the file written, empty when nothing was.
    QString exportBelongings();
    QString exportGoods();

private:
    void build();
    QWidget* buildBelongingsPage();
    QWidget* buildGoodsPage();
    void showTakeOuts(int goodsRow);
    bool belongingsOpenFilter() const;

    Session& m_session;
    const DeskServices& m_services;
    std::function<QString(const QString&)> m_chooseFile;
    QList<guestservices::StoredRow> m_belongings;
    QList<guestservices::StoredRow> m_goods;
    RowsModel* m_belongingsRows = nullptr;
    RowsModel* m_goodsRows = nullptr;
    RowsModel* m_takeOutRows = nullptr;

public:
    QTabWidget* pages = nullptr;
    QWidget* belongingsPage = nullptr;     // "随身物品寄存"
    QWidget* goodsPage = nullptr;     // "商品寄存"
    // belongings
    QPushButton* depositBelongingsButton = nullptr;
    QPushButton* takeAwayBelongingsButton = nullptr;
    QPushButton* exportBelongingsButton = nullptr;
    QPushButton* printBelongingsButton = nullptr;
    QDateEdit* belongingsFromEdit = nullptr;
    QDateEdit* belongingsToEdit = nullptr;
    QLineEdit* belongingsFindEdit = nullptr;
    QComboBox* belongingsTypeCombo = nullptr;
    QToolButton* belongingsFindButton = nullptr;
    QTableView* belongingsGrid = nullptr;   // on ADOQJcwp
    QLabel* belongingsFooter = nullptr;
    // goods
    QPushButton* depositGoodsButton = nullptr;
    QPushButton* takeOutGoodsButton = nullptr;
    QPushButton* exportGoodsButton = nullptr;
    QPushButton* printGoodsButton = nullptr;
    QDateEdit* goodsFromEdit = nullptr;
    QDateEdit* goodsToEdit = nullptr;
    QLineEdit* goodsFindEdit = nullptr;
    QComboBox* goodsTypeCombo = nullptr;
    QToolButton* goodsFindButton = nullptr;
    QTableView* goodsGrid = nullptr;        // on ADOQJcxfxm
    QTableView* takeOutGrid = nullptr;      // on ADOQJcxfxm_mx
};

} // namespace lume::desk
