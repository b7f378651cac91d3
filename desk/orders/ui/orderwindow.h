// Order entry window (TFbkdd): the catalogue of the room type's menu beside
// the stay's lines and their totals; adds, returns, gives away and changes
// lines, holds them and gives them kitchen states, sends hurry and missed
// tickets, moves lines to another room, and on closing queues the kitchen
// job and brings the room's amount on the board up to date.
#pragma once

#include <QDialog>
#include <QList>

#include "desk/domain/deskservices.h"
#include "desk/orders/kitchenjobs.h"
#include "desk/orders/orderentry.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume::desk {
class Session;
}

namespace lume::desk::orders {

class OrderWindow : public QDialog {
    Q_OBJECT
public:
    // The room, its type code and type name as the board's selected tile has them.
    OrderWindow(Session& session, const DeskServices& services, const QString& room, const QString& typeCode,
                const QString& typeName, QWidget* parent = nullptr);

    // True when its operator asked to settle (结账[F9]).
    bool checkoutAfterOrder() const { return m_checkout; }
    const OrderContext& context() const { return m_ctx; }

    // The commands, as their buttons and keys run them.
    void addChosenItem();        // BtnZjxf
    void addChosenWithQuantity();   // 增加项目(数量)
    void takeBackLine();         // BtnTc
    void toggleGiftOfLine();     // BtnZc
    void quantityPlus();         // BtnJia
    void quantityMinus();        // BtnJian
    void quantityDialog();       // 修改数量 [/]
    void editNote();             // BtnBz
    void editStaff();            // BtnFws
    void adHocItem();            // BtnLsc
    void soldOutItems();         // BtnGqsz
    void moveLinesToRoom();      // Btnzt
    void holdLines();            // BtnGq
    void releaseHeldLines();     // BtnJg
    void hurryTicket();          // BtnCc
    void missedTicket();         // BtnLddy
    void wholeOrderState();      // 全单状态
    void setChosenLineState(const QString& state);   // 菜品状态
    void holdChosenLine();       // 挂起选中
    void holdAllNewLines();      // 挂起全部
    void releaseChosenLine();    // 解挂选中
    void releaseAllLines();      // 解挂全部

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadAll();
    void reloadCatalogue();
    void reloadPage(CataloguePage page);
    void reloadLines(const QString& selectKey = QString());
    void reloadTotals();
    void lineChosen();
    const QList<CatalogueItem>& shownItems() const;
    QTableWidget* shownGrid() const;
    std::optional<OrderLine> currentLine() const;
    void afterLineChange(const QString& key);
    void searchEnter();
    bool handleKey(QObject* watched, int key, Qt::KeyboardModifiers mods);
    void quantityStep(bool plus);
    void ticket(TicketKind kind);
    void closeOrderWindow(bool keep);

    Session& m_session;
    DeskServices m_services;
    QString m_typeCode;
    OrderContext m_ctx;
    bool m_loaded = false;
    bool m_checkout = false;
    CataloguePage m_page = CataloguePage::Catalogue;
    int m_nodeLevel = 2;
    QString m_nodeCode = kAllCategories;
    QList<CatalogueItem> m_items;     // ADOQcp
    QList<CatalogueItem> m_specials;  // ADOQTJ
    QList<CatalogueItem> m_recommended;  // ADOQTJ2
    QList<OrderLine> m_lines;         // ADOQlbxf

    QLineEdit* m_find = nullptr;       // EtFind
    QLineEdit* m_quantity = nullptr;   // EtXfsl
    QLineEdit* m_findLines = nullptr;  // EtFind2
    QTreeWidget* m_tree = nullptr;     // TreeCplx
    QPushButton* m_treeButton = nullptr;   // BtnXmlx
    QStackedWidget* m_pages = nullptr;
    QTableWidget* m_catalogue = nullptr;   // GridCp
    QTableWidget* m_specialsGrid = nullptr;   // GridTj
    QTableWidget* m_recommendedGrid = nullptr;   // GridTj2
    QTableWidget* m_linesGrid = nullptr;   // GridLbxf
    QLabel* m_pageTitle = nullptr;
    QLabel* m_count = nullptr;         // LblDdsl
    QLabel* m_amount = nullptr;        // LblXfje
    QCheckBox* m_showCategories = nullptr;   // CBXshowfl
    QLineEdit* m_categories = nullptr;       // MemoFl
    QPushButton* m_takeBack = nullptr;  // BtnTc
    QPushButton* m_gift = nullptr;      // BtnZc
    QCheckBox* m_noKitchen = nullptr;   // CbxPrint
};

} // namespace lume::desk::orders
