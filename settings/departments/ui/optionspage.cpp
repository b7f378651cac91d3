// Department options page.
#include "settings/departments/ui/optionspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/venue/departmentsettings.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Builds a department's options form from the table of option columns, fills it from the database
// and writes it back. The constructor makes a control for each column the department shows and
// files it by column name; load and values walk the same table and skip columns that have no
// control. Columns this page does not write are disabled, with a tooltip saying where they are
// changed, yet values still collects them. The save button, F9 and, outside Dining, Enter all lead
// to save, which passes the values to saveOptions and shows its message.
OptionsPage::OptionsPage(SettingsSession& session, Department department, QWidget* parent)
    : QWidget(parent), m_session(session), m_department(department)
{
    const OptionsPageSpec& spec = optionsPage(department);
    setObjectName(spec.window);
    setWindowTitle(spec.caption);
    auto* root = new QVBoxLayout(this);
    const QStringList shown = shownOptionColumns(department);
    const QStringList written = writtenOptionColumns(department);
    QList<QGroupBox*> groups;
    QList<QGridLayout*> layouts;
    for (const QString& caption : optionGroups()) {
        auto* g = new QGroupBox(caption, this);
        groups << g;
        layouts << new QGridLayout(g);
    }
    // True for Recreation as well as Rooms: both take a column's roomCaption where it has one.
    const bool room = department != Department::Dining;
    bool flagKept = false;   // the last tick box is the front desk's
    for (const OptionColumn& c : optionColumns()) {
        if (!shown.contains(c.column)) continue;
        QGroupBox* g = groups[c.group];
        QGridLayout* lay = layouts[c.group];
        const int row = lay->rowCount();
        QWidget* w = nullptr;
        switch (c.kind) {
        case OptionColumn::Flag: {
            // The part before the bar labels the box; the part after it goes to grid column 2,
            // leaving column 1 free for the value that belongs between them.
            const QStringList parts = (room && !c.roomCaption.isEmpty() ? c.roomCaption : c.caption).split(u'|');
            auto* box = new QCheckBox(parts.first(), g);
            w = box;
            lay->addWidget(box, row, 0);
            // the text after the box's own edit, "点仍在店的客人加收过夜费"
            if (parts.size() > 1) lay->addWidget(new QLabel(parts.last(), g), row, 2);
            break;
        }
        case OptionColumn::Choice: {
            auto* box = new QComboBox(g);
            // For a choice the caption holds the entries themselves: "A|B" gives A at index 0 and
            // B at index 1, and that index is the stored value.
            box->addItems(c.caption.split(u'|'));
            box->setCurrentIndex(0);
            w = box;
            // Row - 1 is the row of the tick box just added. A new grid already counts one row, so
            // the first box goes to row 1, rowCount() becomes 2, and the value lands at row 1
            // beside it. The column table therefore has to list a value right after its tick box.
            lay->addWidget(box, row - 1, 1);
            break;
        }
        case OptionColumn::Time: {
            auto* t = new QTimeEdit(QTime(0, 0, 0), g);
            t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            w = t;
            lay->addWidget(t, row - 1, 1);
            break;
        }
        case OptionColumn::Minutes:
        case OptionColumn::Amount: {
            // For minutes and amounts the caption is no label but the default, which stays when
            // the database has nothing for the column.
            auto* e = new QLineEdit(c.caption, g);   // the initial text
            // Limits typing: minutes take up to 9 digits, which still fits a 32-bit int, and
            // amounts up to 15 digits with two decimals, so 12.50 can be typed but 12.505 and -5
            // cannot. An empty field passes, and text set by load is not checked.
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(c.kind == OptionColumn::Minutes ? QStringLiteral("[0-9]{0,9}")
                                                                   : QStringLiteral("[0-9]{0,15}(\\.[0-9]{0,2})?")),
                e));
            w = e;
            lay->addWidget(e, row - 1, 1);
            break;
        }
        }
        w->setObjectName(c.control);
        m_controls.insert(c.column, w);
        // A value beside a tick box goes with it: the front desk's settings
        // window keeps both when it keeps the box.
        const bool kept = !written.contains(c.column) || (c.kind != OptionColumn::Flag && flagKept);
        // Remembered until the next shown tick box: if a box is not in `written`, the time or
        // amount after it is disabled too, even when its own column is in `written`.
        if (c.kind == OptionColumn::Flag) flagKept = !written.contains(c.column);
        if (kept) {
            w->setEnabled(false);
            w->setToolTip(QStringLiteral("此项在前台系统设置中修改"));
        }
    }
    // A group without any shown column stays out of the page's layout. It has to be hidden as
    // well, because as a child of the page it would otherwise appear at the top left corner.
    for (int i = 0; i < groups.size(); ++i) {
        if (layouts[i]->isEmpty()) {
            groups[i]->hide();
            continue;
        }
        root->addWidget(groups[i]);
    }
    // On the room page these two groups are kept but not shown.
    if (department == Department::Rooms) {
        // The numbers are positions in optionGroups(), so reordering the captions there means
        // changing them here. The controls inside remain in m_controls and are loaded and
        // collected like the others.
        groups[4]->hide();
        groups[5]->hide();
    }
    saveButton = namedButton("Button1", QStringLiteral("保存 [F9]"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveButton);
    root->addLayout(bottom);
    root->addStretch(1);
    connect(saveButton, &QPushButton::clicked, this, &OptionsPage::save);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
    load();
}

// Puts the stored options into the controls that exist; it can be called again, as it only sets
// values.
void OptionsPage::load()
{
    QMap<QString, QString> row;
    try {
        row = readOptions(m_session.db, m_department);
    } catch (const DbError&) {
        return;   // the controls keep what they show
    }
    for (const OptionColumn& c : optionColumns()) {
        QWidget* w = m_controls.value(c.column);
        if (!w) continue;
        const QString v = row.value(c.column);
        // Without a stored row, times and texts keep their present contents, while a choice goes
        // on with an empty value, which reads as 0 and selects its first entry.
        if (row.isEmpty() && c.kind != OptionColumn::Flag && c.kind != OptionColumn::Choice) continue;
        switch (c.kind) {
        case OptionColumn::Flag:
            static_cast<QCheckBox*>(w)->setChecked(flagOn(v));
            break;
        case OptionColumn::Choice: {
            auto* box = static_cast<QComboBox*>(w);
            const int i = v.toInt();
            // An index outside the list falls back to the first entry: with 3 entries, a stored 5
            // becomes 0.
            box->setCurrentIndex(i >= 0 && i < box->count() ? i : 0);
            break;
        }
        case OptionColumn::Time: {
            const QTime t = QTime::fromString(v, QStringLiteral("HH:mm:ss"));
            // Text that is no valid time, such as an empty string or 25:00:00, leaves the
            // control's time unchanged.
            if (t.isValid()) static_cast<QTimeEdit*>(w)->setTime(t);
            break;
        }
        case OptionColumn::Minutes:
        case OptionColumn::Amount:
            if (!v.isEmpty()) static_cast<QLineEdit*>(w)->setText(v);
            break;
        }
    }
}

// Returns everything as text. Disabled controls are included; a column this department does not
// show is missing from the map, not present as empty.
QMap<QString, QString> OptionsPage::values() const
{
    QMap<QString, QString> out;
    for (const OptionColumn& c : optionColumns()) {
        QWidget* w = m_controls.value(c.column);
        if (!w) continue;
        switch (c.kind) {
        case OptionColumn::Flag:
            out.insert(c.column, flagText(static_cast<QCheckBox*>(w)->isChecked()));
            break;
        case OptionColumn::Choice:
            // A box with nothing chosen reports -1, which is stored as 0.
            out.insert(c.column, QString::number(qMax(0, static_cast<QComboBox*>(w)->currentIndex())));
            break;
        case OptionColumn::Time:
            // Must stay the same format load parses, or a saved time would not be read back.
            out.insert(c.column, static_cast<QTimeEdit*>(w)->time().toString(QStringLiteral("HH:mm:ss")));
            break;
        case OptionColumn::Minutes:
        case OptionColumn::Amount:
            out.insert(c.column, static_cast<QLineEdit*>(w)->text());
            break;
        }
    }
    return out;
}

// The message is shown after success and failure alike; on failure the focus then goes to the
// control saveOptions names.
bool OptionsPage::save()
{
    const OptionsSave s = saveOptions(m_session, m_department, values());
    AskOrTell(QStringLiteral("b"), s.message);
    if (!s.saved)
        if (QWidget* w = findChild<QWidget*>(s.control)) w->setFocus();
    return s.saved;
}

bool OptionsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (pressForKey(k, {{Qt::Key_F9, saveButton}})) return true;
        // the room and recreation pages save on Enter as well
        if (m_department != Department::Dining && isEnterPress(e)) {
            // Goes through the button, so Enter takes the same path as a click and does nothing
            // while the button is disabled. On the Dining page Enter reaches the focused control
            // instead.
            saveButton->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
