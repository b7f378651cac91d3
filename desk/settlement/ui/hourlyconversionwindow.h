// The hourly to whole-day window (Tfzdzqt, "钟点转全天"): the rooms whose open
// stay is charged by the hour, the chosen stay with its type's list price,
// and the conversion at the whole-day price typed.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume::desk {
class Session;
struct DeskServices;
}

namespace lume::desk::settlement {

class HourlyConversionWindow : public QDialog {
    Q_OBJECT
public:
    // `services` must outlive the window.
    HourlyConversionWindow(const Session& session, const DeskServices& services, QWidget* parent = nullptr);

    QTreeWidget* roomTree = nullptr;   // 所有钟点房
    QLineEdit* findField = nullptr;      // ebh search
    QPushButton* findButton = nullptr;   // butSearch
    QLabel* room = nullptr;            // 当前房号
    QLabel* guest = nullptr;           // 客户姓名
    QLabel* arrival = nullptr;         // 进店时间
    QLabel* deposit = nullptr;         // 预付金额
    QLabel* amount = nullptr;          // 累计消费
    QLabel* listPrice = nullptr;       // 预设房价
    QLabel* typeName = nullptr;        // 房间类型
    QLineEdit* wholeDayPriceField = nullptr;  // efj 全天房价
    QPushButton* confirmButton = nullptr; // BUTBC 确定 [F9]

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void choose(QTreeWidgetItem* item);
    void search();
    void convert();

    const Session& m_session;
    const DeskServices& m_services;
    QString m_stayKey;
};

} // namespace lume::desk::settlement
