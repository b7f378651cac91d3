// Member management window (TFhygl, "会员资料管理"): the member list with its
// level tree and search, the member commands, and the stored-value balance
// list embedded as a page; the one place every member operation starts from.
#pragma once

#include <QWidget>
#include <functional>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"
#include "membership/members/ui/memberlistview.h"
#include "membership/members/ui/recordpage.h"
#include "membership/members/ui/staffpicker.h"

class QCheckBox;
class QComboBox;
class QLabel;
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
struct SelectedMember;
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
    // Reads the listed members again (balances and points the desk changed
    // meanwhile), keeping the list's order and the current member; a member
    // deleted meanwhile leaves the list; a failed read keeps it. A long list's
    // members not yet scrolled to stay to be taken. Done when the window comes
    // to the front and when another page is opened.
    void rereadListed();
    // Reads the levels again (the settings program adds and renames them):
    // the level trees and the count page's box follow, keeping the level
    // chosen; a failed read keeps them.
    void rereadLevels();
    // What the window does when it comes to the front and on F5: the levels,
    // the listed members and the record page shown (top-ups made at the desk
    // meanwhile) are read again.
    void readAgain();
    QTreeWidget* levelTree() const { return m_tree; }
    void search();
    void showLevel(const QString& level);
    void addMember();
    void modifyMember();
    void deleteMember();
    void toggleLoss();
    void clearPassword();
    void openAdvancedQuery();
    // The member money and card dialogs on the selected member.
    void topUp();
    void renewCountCard();
    void transfer();
    void changePassword();
    void changeCard();
    // "群发短信": the group text message to the listed members.
    void openGroupText();

    // The record pages; null when the rights string removed the page.
    RecordPage* topUps() const { return m_topUps; }
    RecordPage* transfers() const { return m_transfers; }
    RecordPage* cardChanges() const { return m_cardChanges; }
    RecordPage* countBalances() const { return m_counts; }
    RecordPage* bills() const { return m_bills; }
    RowsModel& billLines() { return m_billLines; }
    void showBillLines(int row);
    QString exportMembers();
    void setExportChooser(ExportChooser chooser);
    // Where the printed lists go (tests keep them); unset: the print preview.
    void setReportShower(ReportShower shower);
    // A click on a column header of any grid: sorts that grid's rows by the
    // column, in the direction the grids share, and turns the direction.
    void sortBy(RowsModel& model, int column);
    bool nextSortDescending() const { return m_descending; }

    // Where dialogs open (modal by default; tests replace it to drive them).
    void setOpener(std::function<void(QWidget*)> opener) { m_opener = std::move(opener); }
    void setPrinter(RawPrinter* printer) { m_printer = printer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyRights();
    void buildRecordPages();
    void sortOnHeaderClicks(QTableView* grid, RowsModel& model);
    void selectNumber(const QString& number);
    void followState();
    // Whether the main connection answers (in a chain: the head office, made
    // again when it was lost); otherwise it says so.
    bool mainAnswers();
    SelectedMember selectedMember(int row) const;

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
    QPushButton *m_topUp, *m_renew, *m_password, *m_transfer, *m_cardChange;
    BalanceList* m_balanceList = nullptr;
    RecordPage* m_topUps = nullptr;
    RecordPage* m_transfers = nullptr;
    RecordPage* m_cardChanges = nullptr;
    RecordPage* m_counts = nullptr;
    RecordPage* m_bills = nullptr;
    RowsModel m_billLines;
    QComboBox* m_countLevel = nullptr;
    QLineEdit* m_countItem = nullptr;
    QCheckBox* m_mobileOnly = nullptr;
    QList<Level> m_levels;
    ExportChooser m_exportChooser;
    ReportShower m_reportShower;
    bool m_descending = true;
};

} // namespace lume::membership
