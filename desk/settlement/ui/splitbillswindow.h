// The split window (TFctcf, "拆分账单"): stays picked from the groups'
// tree become independent bills; its "合并账单" button asks for the merge
// window after it closes.
#pragma once

#include <QDialog>
#include <QList>

#include "desk/settlement/billgroups.h"

class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume::desk {
class Session;
}

namespace lume::desk::settlement {

class SplitBillsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SplitBillsWindow(const Session& session, QWidget* parent = nullptr);

    // True when it was closed with its "合并账单" button.
    bool mergeRequested() const { return m_mergeRequested; }

    QTreeWidget* groupTree = nullptr;    // 可供拆分的账单
    QTableWidget* splitList = nullptr;   // 拆分区
    QPushButton* splitButton = nullptr;  // but_cfzd >>
    QPushButton* confirmButton = nullptr; // but_bccf 确定[F9]
    QPushButton* mergeButton = nullptr;  // but_hbzd 合并账单

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pick();
    void split();

    const Session& m_session;
    QList<GroupStay> m_picked;
    QString m_logMainRoom;
    bool m_mergeRequested = false;
};

} // namespace lume::desk::settlement
