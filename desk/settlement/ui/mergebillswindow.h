// The merge window (TFcthb, "合并账单"): open stays move into a merge area,
// whose first or selected row is the main stay that pays for all.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "desk/settlement/billgroups.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lume::desk {
class Session;
}

namespace lume::desk::settlement {

class MergeBillsWindow : public QDialog {
    Q_OBJECT
public:
    // `presetRooms` move into the merge area when the window shows.
    MergeBillsWindow(const Session& session, const QStringList& presetRooms, QWidget* parent = nullptr);

    QTableWidget* openList = nullptr;    // 正在消费的桌台
    QTableWidget* mergeList = nullptr;   // 合并区
    QLineEdit* roomField = nullptr;      // esph 指定餐台编号
    QLineEdit* mainBillField = nullptr;  // ezdh 合并后主单号
    QPushButton* addButton = nullptr;    // but_tjh >>
    QPushButton* backButton = nullptr;   // but_cf <<
    QPushButton* confirmButton = nullptr; // but_hb 确定[F9]

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void moveToMerge();
    void moveBack();
    void findRoom();
    void merge();
    void setMain(int mergeRow);
    void refill();

    const Session& m_session;
    QStringList m_presetRooms;
    QList<GroupStay> m_open;
    QList<GroupStay> m_merge;
    QString m_mainKey;
};

} // namespace lume::desk::settlement
