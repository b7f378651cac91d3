// The order window's small dialogs: the return dialog (TFreturnxm), the
// line note and ordering staff (TFzfsm), the market price and add-quantity
// dialog (TFbjxm), the quantity dialog (TFxgdcsl) and the ad-hoc item
// (TFlsxm). Each asks for its values; the order window does the writing,
// except the ad-hoc item, which books its line itself.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "desk/orders/addline.h"
#include "desk/orders/lineedits.h"
#include "foundation/ui/widgetparts.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;

namespace lume::desk::orders {

// Fills `tree` with the category nodes, each holding its code (Qt::UserRole)
// and level (Qt::UserRole + 1), and expands it.
void fillCategoryTree(QTreeWidget* tree, const QList<CategoryNode>& nodes);

// A read-only grid of whole rows, one selected at a time, with these column
// titles and the order windows' compact rows.
QTableWidget* orderGrid(QWidget* parent, const char* name, const QStringList& headers);
// The "确定[F9]" (BtnOK) and "取消[ESC]" (BtnCancle) buttons of a dialog.
QHBoxLayout* okCancel(QDialog* d, const std::function<void()>& ok);

// F9 runs OK, Esc cancels, before the focused control sees the key.
class OrderDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // Call once every control exists: the dialog then sees their keys first.
    void watchKeys();
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void okClicked() = 0;
    // Enter in a field; true when handled.
    virtual bool enterIn(QObject* field) { return false; }
    // Any other key, seen before the focused control; true when handled.
    virtual bool keyPressed(int key) { return false; }
};

// 退单: how much of a line to return and why.
class ReturnDialog : public OrderDialog {
    Q_OBJECT
public:
    // `returnable` in thousandths; the reasons are read from `db`.
    ReturnDialog(const QSqlDatabase& db, const QString& itemName, int64_t returnable, QWidget* parent = nullptr);
    // Filled when OK was accepted; quantity 0 otherwise.
    ReturnAnswer answer() const { return m_answer; }

protected:
    void okClicked() override;
    bool enterIn(QObject* field) override;
    void showEvent(QShowEvent* e) override;

private:
    QSqlDatabase m_db;
    QLineEdit* m_quantity;     // EtTdsl
    QComboBox* m_reason;       // CBtdsm
    QCheckBox* m_print;        // CheckBoxPrint
    QCheckBox* m_whole;        // CBX_zdtd
    QLabel* m_returnable;      // LblKtsl (hidden)
    ReturnAnswer m_answer;
};

// 备注说明 / 下单员工: one field of the line, or of every unsettled line.
class LineFieldDialog : public OrderDialog {
    Q_OBJECT
public:
    LineFieldDialog(const QSqlDatabase& db, const OrderLine& line, const QString& stayKey, LineField field,
                    QWidget* parent = nullptr);

protected:
    void okClicked() override;
    bool enterIn(QObject* field) override;

private:
    QSqlDatabase m_db;
    OrderLine m_line;
    QString m_stayKey;
    LineField m_field;
    QLineEdit* m_note;     // EtZf
    QLineEdit* m_staff;    // EtXdyg
    QCheckBox* m_wholeNote;    // CBxBz
    QCheckBox* m_wholeStaff;   // CbxYg
};

// 时价项目 (tag 2): the price of a market-price item before it is added.
// 增加项目数量 (tag 1): the quantity to add an item with, at its list price.
class MarketPriceDialog : public OrderDialog {
    Q_OBJECT
public:
    MarketPriceDialog(const CatalogueItem& item, const QString& quantityText, QWidget* parent = nullptr);
    // Add-quantity mode: the price shown is `price` and cannot be changed.
    MarketPriceDialog(const QString& itemName, const Money& price, QWidget* parent = nullptr);
    std::optional<MarketPrice> answer() const { return m_answer; }
    // The typed quantity text once OK was clicked in add-quantity mode.
    std::optional<QString> quantityText() const { return m_quantityText; }

protected:
    void okClicked() override;
    bool enterIn(QObject* field) override;
    void showEvent(QShowEvent* e) override;

private:
    // The controls; the form, for the caller to hide the quantity row.
    QFormLayout* build(const QString& itemName, const Money& price, const QString& quantityText);
    bool m_addQuantity = false;   // tag 1
    QLineEdit* m_price;      // EtDj
    QLineEdit* m_quantity;   // EtSl (hidden in market-price mode)
    std::optional<MarketPrice> m_answer;
    std::optional<QString> m_quantityText;
};

// 修改数量: the line's new quantity; the difference is what changes.
class QuantityDialog : public OrderDialog {
    Q_OBJECT
public:
    QuantityDialog(const OrderLine& line, QWidget* parent = nullptr);
    // new quantity − current, in thousandths; nothing unless OK was accepted.
    std::optional<int64_t> delta() const { return m_delta; }

protected:
    void okClicked() override;
    bool enterIn(QObject* field) override;

private:
    OrderLine m_line;
    QLineEdit* m_quantity;   // EtSl
    std::optional<int64_t> m_delta;
};

// 消费临项目: a line for something that is not in the catalogue.
class AdHocDialog : public OrderDialog {
    Q_OBJECT
public:
    AdHocDialog(const OrderContext& ctx, QWidget* parent = nullptr);
    bool added() const { return m_added; }

protected:
    void okClicked() override;
    bool enterIn(QObject* field) override;

private:
    void chooseCategory();
    OrderContext m_ctx;
    QLineEdit *m_name, *m_price, *m_quantity, *m_type, *m_cost, *m_note;
    QLabel* m_typeCode;      // LblXtype (hidden)
    QComboBox* m_unit;       // CBunit
    QWidget* m_typePanel;    // PnlType
    QTreeWidget* m_tree;     // TreeView1
    bool m_added = false;
};

} // namespace lume::desk::orders
