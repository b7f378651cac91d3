// The units page (TFjjdw, "计价单位设置") and its dialog (Tfzjdw).
#pragma once

#include "settings/listpages/ui/recordpage.h"

class QComboBox;
class QLineEdit;

namespace lume::settings {

class UnitDialog : public RecordDialog {
    Q_OBJECT
public:
    // `serial` empty: a new unit.
    UnitDialog(SettingsSession& session, const QString& serial, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    SettingsSession& m_session;
    QString m_serial;
public:
    QLineEdit* nameEdit = nullptr;    // emc
    QComboBox* scopeBox = nullptr;    // efw
    QLineEdit* orderEdit = nullptr;   // esx
};

class UnitsPage : public RecordPage {
    Q_OBJECT
public:
    explicit UnitsPage(SettingsSession& session, QWidget* parent = nullptr);
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
};

} // namespace lume::settings
