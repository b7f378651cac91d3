// Units page and unit dialog.
#include "settings/catalogue/ui/unitspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/materials.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

// One constructor serves both uses: an empty serial leaves the defaults in place, while any other
// serial loads the stored unit over them and locks the name.
UnitDialog::UnitDialog(SettingsSession& session, const QString& serial, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_serial(serial)
{
    setObjectName(QStringLiteral("Tfzjdw"));
    setWindowTitle(serial.isEmpty() ? QStringLiteral("增加计价单位") : QStringLiteral("修改计价单位"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("emc"));
    scopeBox = new QComboBox(this);
    scopeBox->setObjectName(QStringLiteral("efw"));
    scopeBox->addItems(cat::unitScopes());
    // The default for a new unit; for an existing one the stored scope replaces it further down.
    scopeBox->setCurrentIndex(0);
    orderEdit = new QLineEdit(QStringLiteral("0"), this);
    orderEdit->setObjectName(QStringLiteral("esx"));
    // Digits only, so no sign or decimal point can be typed. The pattern also accepts an empty
    // field, which save() turns into 0.
    orderEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), orderEdit));
    grid->addWidget(new QLabel(QStringLiteral("单位名称"), this), 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("适用范围"), this), 1, 0);
    grid->addWidget(scopeBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("显示顺序"), this), 2, 0);
    grid->addWidget(orderEdit, 2, 1);
    root->addLayout(grid);
    addOkCancel(root, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancel");
    if (!serial.isEmpty()) {
        try {
            const ResultRows rows = readUnits(session.db);
            // The unit is found by scanning the full list for its serial, so the dialog reads
            // through the same function as the page's grid.
            for (int i = 0; i < rows.size(); ++i)
                if (rows.text(i, QStringLiteral("jjdw_xh")) == serial) {
                    nameEdit->setText(rows.text(i, QStringLiteral("jjdw_mc")).trimmed());
                    orderEdit->setText(rows.text(i, QStringLiteral("jjdw_sx")).trimmed());
                    // The stored scope number is used directly as a position in cat::unitScopes(),
                    // and save() passes the position back. Reordering that list would change what
                    // stored units mean: a stored 1 selects whichever entry comes second.
                    scopeBox->setCurrentIndex(rows.value(i, QStringLiteral("jjdw_fw")).toInt());
                }
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
        // The name of an existing unit can't be edited, but save() still passes its text along.
        // Focus then starts in the order field instead.
        nameEdit->setEnabled(false);
    }
    // This comes after addOkCancel because the list includes okButton, which the lines above don't
    // create themselves.
    watchKeys({nameEdit, scopeBox, orderEdit, okButton});
    (nameEdit->isEnabled() ? static_cast<QWidget*>(nameEdit) : orderEdit)->setFocus();
}

// The empty serial doubles as the "new unit" flag for saveUnit, and endSave receives the result
// together with this dialog.
void UnitDialog::save()
{
    if (orderEdit->text().trimmed().isEmpty()) orderEdit->setText(QStringLiteral("0"));
    endSave(this, cataloguechanges::saveUnit(m_session, m_serial.isEmpty(), m_serial, nameEdit->text(),
                                             scopeBox->currentIndex(), orderEdit->text()));
}

// The field names here must match columns delivered by readUnits. The key field jjdw_xh is the
// same column the dialog compares with its serial.
UnitsPage::UnitsPage(SettingsSession& session, QWidget* parent)
    : RecordPage(session,
                 {.caption = QStringLiteral("计价单位设置"),
                  .columns = {{QStringLiteral("jjdw_mc"), QStringLiteral("计价单位")},
                              {QStringLiteral("jjdw_fwmc"), QStringLiteral("适用范围")},
                              {QStringLiteral("jjdw_sx"), QStringLiteral("显示顺序")}},
                  .keyField = QStringLiteral("jjdw_xh"),
                  .nameField = QStringLiteral("jjdw_mc"),
                  .gridName = "cxGrid1",
                  .deleteQuestion = QStringLiteral("删除后将不能恢得，确定删除吗？")},
                 parent)
{
    // Called from this body because virtual calls reach the UnitsPage overrides only once the
    // RecordPage base is built.
    ready();
}

ResultRows UnitsPage::readRows()
{
    return readUnits(m_session.db);
}

// An empty key gives a dialog for a new unit, any other key one for that unit. The page becomes
// the dialog's parent and so its owner under Qt.
RecordDialog* UnitsPage::dialogFor(const QString& key)
{
    return new UnitDialog(m_session, key, this);
}

// Deletes by name and leaves the key unused; the name is the jjdw_mc value set as nameField above.
QString UnitsPage::deleteRow(const QString&, const QString& name)
{
    return refusalOf(cataloguechanges::deleteUnit(m_session, name));
}

} // namespace lume::settings
