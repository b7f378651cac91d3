// Guest records (Tfbkxx, "宾客信息管理"): the register of guests of a range on
// two pages, those off the blacklist ("入住宾客信息") and those on it
// ("黑名单信息"); a guest's photo, the blacklist, and deleting a record.
#pragma once

#include "foundation/ui/listwindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class GuestRecordsWindow : public ListWindow {
    Q_OBJECT
public:
    explicit GuestRecordsWindow(Session& session, QWidget* parent = nullptr);
    // The Find of the page shown.
    void find() override;
    void findGuests();        // BtnFind
    void findBlacklist();     // RzToolButton1
    void showPhoto();         // 显示照片
    void blacklist();         // 入黑名单
    void deleteGuest();       // 删除
    void release();           // the blacklist page's 删除
    const RowsModel& guests() const { return *m_guests; }
    const RowsModel& blacklisted() const { return *m_blacklisted; }
    QWidget* photoPanel() const { return m_photoPanel; }

private:
    QString currentKey(QTableView* grid, const RowsModel* model) const;

    Session& m_session;
    QTabWidget* m_pages = nullptr;      // PageControl1
    RowsModel* m_guests = nullptr;
    RowsModel* m_blacklisted = nullptr;
    QTableView* m_guestGrid = nullptr;  // cxGrid2
    QTableView* m_blackGrid = nullptr;  // cxGrid1
    QComboBox* m_sex = nullptr;         // comxb
    QLineEdit* m_text = nullptr;        // ebh
    QComboBox* m_sex2 = nullptr;        // exb1
    QLineEdit* m_text2 = nullptr;       // exm1
    QWidget* m_photoPanel = nullptr;    // panbz
    QLabel* m_photo = nullptr;          // Imagephoto
};

} // namespace lume::desk::queries
