// A department's business options page (Tfcyxtsz, Tfkfxtsz, Tfxyxtsz): one
// page built from the option columns for any of the three departments. On
// the room page the front desk's own options are shown but kept by the
// desk's settings window.
#pragma once

#include <QHash>
#include <QWidget>

#include "settings/departments/departmentoptions.h"

class QPushButton;

namespace lume::settings {

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(SettingsSession& session, Department department, QWidget* parent = nullptr);

    // The control of a column.
    QWidget* control(const QString& column) const { return m_controls.value(column); }

public Q_SLOTS:
    void load();
    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QMap<QString, QString> values() const;

    SettingsSession& m_session;
    Department m_department;
    QHash<QString, QWidget*> m_controls;

public:
    QPushButton* saveButton = nullptr;   // Button1 "保存 [F9]"
};

} // namespace lume::settings
