// The order window's dialogs over a list of chosen lines: holding and
// releasing lines (TFSelXfxx), the whole order's kitchen state (TFqdzt),
// hurry and missed tickets (TFxfprint), moving lines to another room
// (TFxmzt) and its room picker (TFCtSel).
#pragma once

#include <QList>
#include <QStringList>

#include "desk/orders/kitchenjobs.h"
#include "desk/orders/movelines.h"
#include "desk/orders/ui/orderdialogs.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace lume {
class PictureList;
class RoomTile;
}

namespace lume::desk::orders {

// A dialog whose grid lists lines with a mark each: a click on a row turns
// its mark over, "全选/全不选 [F8]" (and F8) marks all or none. OK works on
// the marked lines in grid order.
class LineSelectionDialog : public OrderDialog {
    Q_OBJECT
public:
    // `dishCaptions`: the item columns read "菜品名称" and "菜品小类".
    explicit LineSelectionDialog(bool dishCaptions, QWidget* parent = nullptr);

    void setLines(const QList<OrderLine>& lines);
    bool hasLines() const { return !m_lines.isEmpty(); }
    QStringList markedKeys() const;
    void markAll(bool on);

protected:
    bool keyPressed(int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The layout the subclass adds its own controls to, below the grid.
    QVBoxLayout* body() const { return m_body; }

    QTableWidget* m_grid;    // cxGridDBTableView4
    QCheckBox* m_all;        // CbxAll
    QList<OrderLine> m_lines;
    QList<bool> m_marks;

private:
    void showMark(int row);
    QVBoxLayout* m_body;
};

// 点单项目挂起操作 / 挂起项目解挂操作.
class HoldDialog : public LineSelectionDialog {
    Q_OBJECT
public:
    enum class Mode { Hold = 1, Release = 2 };
    HoldDialog(const OrderContext& ctx, Mode mode, QWidget* parent = nullptr);
    // Loads the lines to offer; false, after the message, when there are none.
    bool load();

protected:
    void okClicked() override;
    void showEvent(QShowEvent* e) override;

private:
    OrderContext m_ctx;
    Mode m_mode;
};

// 全单状态（菜品状态批量设置）: one kitchen state for the chosen lines.
class KitchenStateDialog : public LineSelectionDialog {
    Q_OBJECT
public:
    explicit KitchenStateDialog(const OrderContext& ctx, QWidget* parent = nullptr);

protected:
    void okClicked() override;

private:
    void reload();
    OrderContext m_ctx;
    QRadioButton* m_new;     // RBnew
    QRadioButton* m_old;     // RBold
    QComboBox* m_state;      // CBX1
};

// 催单打印 / 漏单打印: a kitchen job naming the chosen ordered lines.
class TicketDialog : public LineSelectionDialog {
    Q_OBJECT
public:
    TicketDialog(const OrderContext& ctx, TicketKind kind, QWidget* parent = nullptr);
    // Loads the lines to offer; false when there are none.
    bool load();

protected:
    void okClicked() override;

private:
    OrderContext m_ctx;
    TicketKind m_kind;
};

// 消费转单: the chosen lines go to the open stay of the typed room.
class MoveLinesDialog : public LineSelectionDialog {
    Q_OBJECT
public:
    explicit MoveLinesDialog(const OrderContext& ctx, QWidget* parent = nullptr);
    bool load();
    bool moved() const { return m_moved; }
    QLineEdit* targetField() const { return m_target; }

protected:
    void okClicked() override;
    bool enterIn(QObject* field) override;
    void showEvent(QShowEvent* e) override;

private:
    void pickRoom();
    OrderContext m_ctx;
    QLineEdit* m_target;     // EtMbct
    bool m_moved = false;
};

// 选择餐台: the occupied rooms of the station's point as tiles; OK hands the
// picked one's room number back.
class RoomPickerDialog : public OrderDialog {
    Q_OBJECT
public:
    RoomPickerDialog(const QSqlDatabase& db, const QString& siteCode, QWidget* parent = nullptr);
    ~RoomPickerDialog() override;
    // The picked room once OK was accepted.
    QString pickedRoom() const { return m_result; }
    // Picks the tile as a left click on it does.
    void pick(RoomTile* tile);

protected:
    void okClicked() override;

private:
    QScrollArea* m_scroll;   // ScrollBoxCt
    PictureList* m_pictures;
    QList<RoomTile*> m_tiles;
    RoomTile* m_picked = nullptr;
    int m_pickedImage = -1;
    QString m_result;
};

} // namespace lume::desk::orders
