// The cooking requests page (Tfzfyq) and its dialog (TFzjzfyq).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/cookingrequests.h"
#include "settings/venue/ui/venuewidgets.h"

// Declares a page that lists cooking requests and the dialog that adds or edits one. The page
// overrides the RecordPage hooks that read rows, build the dialog and delete; the dialog overrides
// save().
class QComboBox;
class QLineEdit;

namespace lume::settings {

struct SettingsSession;

class CookingRequestDialog : public EditorDialog {
    Q_OBJECT
public:
    CookingRequestDialog(const SettingsSession& session, EditMode mode, const CookingRequest& request = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    // Starting values for save(); it carries storedCode and extraCharge, which have no widget
    // here.
    CookingRequest m_request;
public:
    QLineEdit* codeEdit = nullptr;   // ebh
    QLineEdit* textEdit = nullptr;   // emc
    QComboBox* typeList = nullptr;   // elx
};

// F9 adds here; F5 does nothing.
class CookingRequestsPage : public RecordPage {
    Q_OBJECT
public:
    explicit CookingRequestsPage(SettingsSession& session, QWidget* parent = nullptr);
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
};

} // namespace lume::settings
