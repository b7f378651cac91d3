// The guest-history dialog ("来宾信息"): finds a guest registered before so a
// returning guest need not be typed again.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

#include "desk/checkin/registration.h"

namespace lume::desk::checkin {

class GuestHistoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuestHistoryDialog(const QSqlDatabase& db, QWidget* parent = nullptr);
    ~GuestHistoryDialog() override;

    // After exec() returned Accepted: the guest chosen ("确定 [F9]" or a double click).
    std::optional<GuestRow> chosen() const;

private:
    void search();
    void confirm();

    struct Private;
    Private* d;
};

} // namespace lume::desk::checkin
