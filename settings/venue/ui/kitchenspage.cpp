// Kitchens and warehouses pages.
#include "settings/venue/ui/kitchenspage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

namespace {

// Serves two similar lists, kitchens and warehouses, with one dialog and one page. A SupplyList
// value chosen at construction decides the captions, the database field names and whether the
// default box exists. The page reads its rows for that list, turns the selected one into a
// SupplyRow for the dialog, and the dialog saves it for the same list. Page and dialog must
// therefore agree on the list, which the page ensures by passing on its own m_list.
bool kitchens(SupplyList l) { return l == SupplyList::Kitchens; }
// The three field helpers pair cphc_ names with kitchens and ck_ names with any other value, so
// the shape and dialogFor() name the same fields.
QString keyField(SupplyList l) { return kitchens(l) ? QStringLiteral("cphc_bh") : QStringLiteral("ck_bh"); }
QString nameField(SupplyList l) { return kitchens(l) ? QStringLiteral("cphc_mc") : QStringLiteral("ck_mc"); }
QString noteField(SupplyList l) { return kitchens(l) ? QStringLiteral("cphc_bz") : QStringLiteral("ck_bz"); }

} // namespace

SupplyDialog::SupplyDialog(const SettingsSession& session, SupplyList list, EditMode mode, const SupplyRow& row,
                           QWidget* parent)
    : EditorDialog(session, mode, parent), m_list(list)
{
    const bool k = kitchens(list);
    setObjectName(k ? QStringLiteral("Tfzjhc") : QStringLiteral("TFzjck"));
    setWindowTitle(k ? (mode == EditMode::Add ? QStringLiteral("添加出品部") : QStringLiteral("修改出品部"))
                     : (mode == EditMode::Add ? QStringLiteral("增加仓库") : QStringLiteral("修改仓库")));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    codeEdit = new QLineEdit(row.code, this);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    nameEdit = new QLineEdit(row.name, this);
    nameEdit->setObjectName(QStringLiteral("emc"));
    noteEdit = new QPlainTextEdit(row.note, this);
    noteEdit->setObjectName(QStringLiteral("ememo"));
    noteEdit->setMaximumHeight(60);
    g->addWidget(new QLabel(k ? QStringLiteral("出品部编号") : QStringLiteral("仓库编号"), this), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(new QLabel(k ? QStringLiteral("出品部名称") : QStringLiteral("仓库名称"), this), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addWidget(new QLabel(k ? QStringLiteral("备注信息") : QStringLiteral("仓库描述"), this), 2, 0);
    g->addWidget(noteEdit, 2, 1);
    // Only warehouses have a default. For kitchens defaultBox stays null, so code that uses it has
    // to test the pointer first.
    if (!k) {
        defaultBox = new QCheckBox(QStringLiteral("设为默认仓库"), this);
        defaultBox->setObjectName(QStringLiteral("check_mr"));
        defaultBox->setChecked(row.isDefault);
        g->addWidget(defaultBox, 3, 1);
    }
    root->addLayout(g);
    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));
    // The code identifies the stored row, so it can be entered for a new row but not changed in an
    // edit.
    codeEdit->setEnabled(mode == EditMode::Add);
    watchKeys({codeEdit, nameEdit, noteEdit, okButton});
}

void SupplyDialog::save()
{
    // The values follow the member order of SupplyRow: code, name, note, default. The pointer test
    // comes first, so a kitchen, which has no box, is sent as not default.
    endSave(this, saveSupplyRow(m_session, m_list, m_mode,
                                        {codeEdit->text(), nameEdit->text(), noteEdit->toPlainText(),
                                         defaultBox && defaultBox->isChecked()}));
}

namespace {

// Builds the page description for one list. It is a free function because its result is needed for
// the base class, before the page's own members exist.
RecordPageShape supplyShape(SupplyList list)
{
    const bool k = kitchens(list);
    RecordPageShape shape{
        .objectName = k ? QStringLiteral("Tfcphc") : QStringLiteral("Tfck"),
        .caption = k ? QStringLiteral("出品部设置") : QStringLiteral("仓库设置"),
        .keyField = keyField(list),
        .nameField = nameField(list),
        .buttonNames = {"Button2", "Button3", "Button4"},
        .keyCase = Qt::CaseInsensitive,
        .builtInKey = kBuiltInSupply,
        .builtInDelete = k ? QStringLiteral("系统默认出品部，不能删除！") : QStringLiteral("系统内置仓库，不能删除！")};
    // The columns differ in number as well as in names: warehouses have an additional one that
    // shows the default mark.
    if (k)
        shape.columns = {{QStringLiteral("cphc_bh"), QStringLiteral("出品部编号")},
                         {QStringLiteral("cphc_mc"), QStringLiteral("出品部名称")},
                         {QStringLiteral("cphc_bz"), QStringLiteral("备注")}};
    else
        shape.columns = {{QStringLiteral("ck_bh"), QStringLiteral("仓库编号")},
                         {QStringLiteral("ck_mc"), QStringLiteral("仓库名称")},
                         {QStringLiteral("ck_mr"), QStringLiteral("默认仓库")},
                         {QStringLiteral("ck_bz"), QStringLiteral("仓库描述")}};
    return shape;
}

} // namespace

// supplyShape() gets the parameter and not m_list, because the base class is constructed before
// m_list is set.
SupplyPage::SupplyPage(SettingsSession& session, SupplyList list, QWidget* parent)
    : RecordPage(session, supplyShape(list), parent), m_list(list)
{
    // readRows() uses m_list, so this call belongs in the body, where m_list is set and virtual
    // calls reach this class.
    ready();
}

ResultRows SupplyPage::readRows()
{
    return supplyRows(m_session.db, m_list);
}

RecordDialog* SupplyPage::dialogFor(const QString& key)
{
    if (key.isEmpty()) return new SupplyDialog(m_session, m_list, EditMode::Add, {}, this);
    // The row is built from the selected grid row. For kitchens the test stops before asking for
    // ck_mr, a field that belongs to warehouses; for warehouses only the exact text "Y" means
    // default.
    const SupplyRow row{key, current(nameField(m_list)), current(noteField(m_list)),
                        !kitchens(m_list) && current(QStringLiteral("ck_mr")) == u"Y"};
    return new SupplyDialog(m_session, m_list, EditMode::Edit, row, this);
}

QString SupplyPage::deleteRow(const QString& key, const QString& name)
{
    return deleteSupplyRow(m_session, m_list, key, name).message;
}

} // namespace lume::settings
