// A department's external devices page (Tfcywjsb, Tfkfwjsb, Tfxywjsb): one
// page built from the device columns, showing the groups of its department
// (the hidden groups' values are kept and saved all the same).
#pragma once

#include <QHash>
#include <QWidget>

#include "settings/departments/departmentdevices.h"

class QGroupBox;
class QPushButton;

namespace lume::settings {

class DevicesPage : public QWidget {
    Q_OBJECT
public:
    DevicesPage(SettingsSession& session, Department department, QWidget* parent = nullptr);

    QWidget* control(const QString& column) const { return m_controls.value(column); }
    QGroupBox* group(int index) const { return m_groups.value(index); }

public Q_SLOTS:
    void load();
    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QMap<QString, QVariant> values() const;

    SettingsSession& m_session;
    Department m_department;
    QHash<QString, QWidget*> m_controls;
    QList<QGroupBox*> m_groups;

public:
    QPushButton* saveButton = nullptr;   // Button2 "保存 [F9]"
    QPushButton* folderButton = nullptr;   // Button1 "..."
};

} // namespace lume::settings
