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

    // BtnFind / BtnFind2: the two searches; the row of `focusKey` (jcgl_xh)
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
    // BtnWpdc / BtnSpdc: the file written, empty when nothing was.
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
    QWidget* TabWp = nullptr;     // "随身物品寄存"
    QWidget* TabSp = nullptr;     // "商品寄存"
    // belongings
    QPushButton* BtnWpcr = nullptr;
    QPushButton* BtnWpqz = nullptr;
    QPushButton* BtnWpdc = nullptr;
    QPushButton* BtnPrint = nullptr;
    QDateEdit* DateBegin = nullptr;
    QDateEdit* DateEnd = nullptr;
    QLineEdit* EtFind = nullptr;
    QComboBox* CbxDjlx = nullptr;
    QToolButton* BtnFind = nullptr;
    QTableView* belongingsGrid = nullptr;   // on ADOQJcwp
    QLabel* belongingsFooter = nullptr;
    // goods
    QPushButton* BtnSpcr = nullptr;
    QPushButton* BtnSpqc = nullptr;
    QPushButton* BtnSpdc = nullptr;
    QPushButton* BtnPrint2 = nullptr;
    QDateEdit* DateBegin2 = nullptr;
    QDateEdit* DateEnd2 = nullptr;
    QLineEdit* EtFind2 = nullptr;
    QComboBox* CBXgllx = nullptr;
    QToolButton* BtnFind2 = nullptr;
    QTableView* goodsGrid = nullptr;        // on ADOQJcxfxm
    QTableView* takeOutGrid = nullptr;      // on ADOQJcxfxm_mx
};

} // namespace lume::desk
