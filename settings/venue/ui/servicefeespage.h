// The service-fee plans page (Tffwfsz) and its dialog (Tfzjfwfy).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/servicefees.h"
#include "settings/venue/ui/venuewidgets.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace lume::settings {

struct SettingsSession;

// One dialog serves adding and editing, told apart by the mode given to the constructor.
class ServiceFeeDialog : public EditorDialog {
    Q_OBJECT
public:
    ServiceFeeDialog(const SettingsSession& session, EditMode mode, const ServiceFeePlan& plan = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    // Set once by the constructor and handed back unchanged by save(); empty for a plan being
    // added.
    QString m_key;
public:
    QLineEdit* nameEdit = nullptr;     // emc
    QComboBox* kindList = nullptr;     // ejffs
    QLabel* amountLabel = nullptr;
    QLineEdit* amountEdit = nullptr;   // eje
    QLineEdit* capEdit = nullptr;      // efd
};

class ServiceFeesPage : public RecordPage {
    Q_OBJECT
public:
    explicit ServiceFeesPage(SettingsSession& session, QWidget* parent = nullptr);
protected:
    ResultRows readRows() override;
    // An empty key gives a dialog for a new plan, any other key one filled from the current row.
    // The page is the dialog's parent.
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
};

} // namespace lume::settings
