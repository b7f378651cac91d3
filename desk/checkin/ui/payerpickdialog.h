// The pick dialog ("会员刷卡"): the member or the agreement unit that pays for
// a stay, refusing a member whose card is not in order and an expired or
// disabled unit.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

#include "desk/checkin/registration.h"

class QTableView;

namespace lume::desk::checkin {

class PayerPickDialog : public QDialog {
    Q_OBJECT
public:
    enum class Page { Member, Unit };

    // Shows `page` and runs its search at once.
    PayerPickDialog(const QSqlDatabase& db, Page page, QWidget* parent = nullptr);
    ~PayerPickDialog() override;

    struct Pick {
        int result = 0;                   // 0 nothing, 1 a unit, 2 a member
        QString code;                     // hy_bh / Xydw_bh
        QString name;                     // hy_mc / Xydw_dwmc
        std::optional<GuestEntry> guest;  // a member's identity for the guest page
    };
    Pick pick() const;

private:
    void searchMembers();
    void searchUnits();
    void showStays(QTableView* grid, const QString& payerCode);
    void confirmMember();
    void confirmUnit();

    struct Private;
    Private* d;
};

} // namespace lume::desk::checkin
