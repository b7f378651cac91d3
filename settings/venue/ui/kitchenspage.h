// The kitchens page (Tfcphc, dialog Tfzjhc) and the warehouses page (Tfck,
// dialog TFzjck).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/kitchens.h"
#include "settings/venue/ui/venuewidgets.h"

// Declares one dialog and one page that each serve both kitchens and warehouses, told apart by a
// SupplyList value. The page overrides the RecordPage hooks and hands its list to the dialog.
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace lume::settings {

struct SettingsSession;

class SupplyDialog : public EditorDialog {
    Q_OBJECT
public:
    SupplyDialog(const SettingsSession& session, SupplyList list, EditMode mode, const SupplyRow& row = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    // Decides which list save() writes to; it is set once by the constructor.
    SupplyList m_list;
public:
    QLineEdit* codeEdit = nullptr;        // ebh
    QLineEdit* nameEdit = nullptr;        // emc
    QPlainTextEdit* noteEdit = nullptr;   // ememo
    // Stays null for kitchens, so test it before use.
    QCheckBox* defaultBox = nullptr;      // check_mr (warehouses only)
};

class SupplyPage : public RecordPage {
    Q_OBJECT
public:
    SupplyPage(SettingsSession& session, SupplyList list, QWidget* parent = nullptr);
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
private:
    // Used by readRows(), dialogFor() and deleteRow(), so it must be set before the first of them
    // runs.
    SupplyList m_list;
};

} // namespace lume::settings
