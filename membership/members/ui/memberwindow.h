// Member management window (TFhygl, "会员资料管理"): the member list with its
// level tree and search, the member commands, and the stored-value balance
// list embedded as a page; the one place every member operation starts from.
#pragma once

#include <QWidget>
#include <functional>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/ui/staffpicker.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace lume {
class RawPrinter;
}

namespace lume::membership {

class BalanceList;
struct MemberSession;

class MemberWindow : public QWidget {
    Q_OBJECT
public:
    explicit MemberWindow(const MemberSession& session, QWidget* parent = nullptr);

    RowsModel& members() { return m_members; }
    QTableView* grid() const { return m_grid; }
    BalanceList* balanceList() const { return m_balanceList; }
    // The member list's current row, -1 when it is empty.
    int currentRow() const;
    QString currentNumber() const;

    // Re-reads the member list and selects `number` (case-insensitive) when given.
    void refresh(const QString& number = QString());
    void search();
    void showLevel(const QString& level);
    void addMember();
    void modifyMember();
    void deleteMember();
    void toggleLoss();
    void clearPassword();
    void openAdvancedQuery();

    // Where dialogs open (modal by default; tests replace it to drive them).
    void setOpener(std::function<void(QWidget*)> opener) { m_opener = std::move(opener); }
    void setPrinter(RawPrinter* printer) { m_printer = printer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyRights();
    void selectNumber(const QString& number);
    void followRow();

    const MemberSession& m_session;
    RowsModel m_members;
    PickedStaff m_picked;
    std::function<void(QWidget*)> m_opener;
    RawPrinter* m_printer = nullptr;
    QTabWidget* m_pages;
    QTreeWidget* m_tree;
    QLineEdit* m_search;
    QCheckBox* m_exact;
    QTableView* m_grid;
    QPushButton *m_add, *m_modify, *m_delete, *m_loss, *m_clearPassword;
    BalanceList* m_balanceList = nullptr;
};

} // namespace lume::membership
