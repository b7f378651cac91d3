// Department devices page.
#include "settings/departments/ui/devicespage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/venue/departmentsettings.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Builds a department's devices form from the table of device columns and moves its values to and
// from the database. The constructor makes one control per column and files it in m_controls under
// the column's name; load and values then walk the same table to find each control again. A
// column's kind decides the widget class, and the static_casts in load and values depend on that
// same choice, so the three switches have to agree. The save button and F9 both end in save, which
// hands the collected values to saveDevices.
QStringList portEntries()
{
    QStringList out;
    // A port is loaded and saved by its position in this list, so the order matters: com1 is 0,
    // com3 is 2, and the empty entry has the index kDevicePorts.
    for (int i = 1; i <= kDevicePorts; ++i) out << QStringLiteral("com%1").arg(i);
    out << QString();   // no port
    return out;
}

} // namespace

DevicesPage::DevicesPage(SettingsSession& session, Department department, QWidget* parent)
    : QWidget(parent), m_session(session), m_department(department)
{
    const DevicesPageSpec& spec = devicesPage(department);
    setObjectName(spec.window);
    setWindowTitle(spec.caption);
    auto* root = new QVBoxLayout(this);
    QList<QGridLayout*> layouts;
    for (const QString& caption : deviceGroups()) {
        auto* g = new QGroupBox(caption, this);
        m_groups << g;
        layouts << new QGridLayout(g);
        root->addWidget(g);
        // The group is already in m_groups, so size() - 1 is its own position, 0 for the first
        // caption. A group left out is hidden but still gets its controls below.
        g->setVisible(spec.shownGroups.contains(m_groups.size() - 1));
    }
    for (const DeviceColumn& c : deviceColumns()) {
        QGroupBox* g = m_groups[c.group];
        QGridLayout* lay = layouts[c.group];
        const int row = lay->rowCount();
        QWidget* w = nullptr;
        switch (c.kind) {
        case DeviceColumn::CardKind:
        case DeviceColumn::Port:
        case DeviceColumn::Choice: {
            auto* box = new QComboBox(g);
            box->addItems(c.kind == DeviceColumn::CardKind ? cardKindNames()
                          : c.kind == DeviceColumn::Port   ? portEntries()
                                                           : telephoneSystems());
            // Filling an empty combo box selects its first entry; this undoes that, so a
            // department with no stored row shows no choice instead of entry 0.
            box->setCurrentIndex(-1);
            w = box;
            break;
        }
        case DeviceColumn::Text:
        case DeviceColumn::Secret: {
            auto* e = new QLineEdit(g);
            // a password of the lock system is not shown on the screen
            if (c.kind == DeviceColumn::Secret) e->setEchoMode(QLineEdit::Password);
            w = e;
            break;
        }
        case DeviceColumn::Flag:
            w = new QCheckBox(c.label, g);
            break;
        }
        // The object name is what save looks up to focus the control that saveDevices names.
        w->setObjectName(c.control);
        // A tick box carries its own caption, so it gets no label in column 0.
        if (c.kind != DeviceColumn::Flag) lay->addWidget(new QLabel(c.label, g), row, 0);
        lay->addWidget(w, row, 1);
        if (c.control == u"com_dhpath") {
            // the folder is typed; the button has no action
            folderButton = namedButton("Button1", QStringLiteral("..."), g);
            folderButton->setEnabled(false);
            lay->addWidget(folderButton, row, 2);
        }
        m_controls.insert(c.column, w);
    }
    saveButton = namedButton("Button2", QStringLiteral("保存 [F9]"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveButton);
    root->addLayout(bottom);
    root->addStretch(1);
    connect(saveButton, &QPushButton::clicked, this, &DevicesPage::save);
    // Runs once all children exist, since a widget created later would not get the filter. With
    // it, F9 works whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
    load();
}

// Fills the controls from the department's stored row. A failed read is not reported and leaves
// the controls as they are.
void DevicesPage::load()
{
    QMap<QString, QVariant> row;
    try {
        row = readDevices(m_session.db, m_department);
    } catch (const DbError&) {
        return;
    }
    if (row.isEmpty()) return;   // the controls keep their empty start
    for (const DeviceColumn& c : deviceColumns()) {
        QWidget* w = m_controls.value(c.column);
        const QVariant v = row.value(c.column);
        switch (c.kind) {
        case DeviceColumn::CardKind:
        case DeviceColumn::Port:
        case DeviceColumn::Choice: {
            // the stored index of the chosen entry; anything else chooses none
            auto* box = static_cast<QComboBox*>(w);
            bool ok = false;
            const int i = v.toInt(&ok);
            // With 4 entries a stored 3 picks the last one; 4, -1 or text that is no number picks
            // none.
            box->setCurrentIndex(ok && i >= 0 && i < box->count() ? i : -1);
            break;
        }
        case DeviceColumn::Text:
        case DeviceColumn::Secret:
            static_cast<QLineEdit*>(w)->setText(v.toString());
            break;
        case DeviceColumn::Flag:
            // Any number but 0 ticks the box, so both 1 and the -1 that values writes count as
            // set; null leaves it clear.
            static_cast<QCheckBox*>(w)->setChecked(!v.isNull() && v.toInt() != 0);
            break;
        }
    }
}

// Collects a value for every device column, indexes and flags as integers and the rest as text, in
// the form load reads back.
QMap<QString, QVariant> DevicesPage::values() const
{
    QMap<QString, QVariant> out;
    for (const DeviceColumn& c : deviceColumns()) {
        QWidget* w = m_controls.value(c.column);
        QVariant v;
        switch (c.kind) {
        case DeviceColumn::CardKind:
        case DeviceColumn::Port:
        case DeviceColumn::Choice:
            v = static_cast<QComboBox*>(w)->currentIndex();   // -1: none chosen
            break;
        case DeviceColumn::Text:
        case DeviceColumn::Secret:
            v = static_cast<QLineEdit*>(w)->text();
            break;
        case DeviceColumn::Flag:
            v = static_cast<QCheckBox*>(w)->isChecked() ? -1 : 0;
            break;
        }
        out.insert(c.column, v);
    }
    return out;
}

// A refusal is told in every department, a success only where the page spec asks for it. Returns
// whether the values were saved.
bool DevicesPage::save()
{
    const DevicesSave s = saveDevices(m_session, m_department, values());
    if (!s.saved || devicesPage(m_department).tellsSaved) AskOrTell(QStringLiteral("b"), s.message);
    if (!s.saved)
        if (QWidget* w = findChild<QWidget*>(s.control)) w->setFocus();
    return s.saved;
}

bool DevicesPage::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true keeps the key from the focused control; other keys go on to it as usual.
    if (e->type() == QEvent::KeyPress && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, saveButton}}))
        return true;
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
