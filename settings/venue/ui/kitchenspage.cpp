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

bool kitchens(SupplyList l) { return l == SupplyList::Kitchens; }
QString keyField(SupplyList l) { return kitchens(l) ? QStringLiteral("cphc_bh") : QStringLiteral("ck_bh"); }
QString nameField(SupplyList l) { return kitchens(l) ? QStringLiteral("cphc_mc") : QStringLiteral("ck_mc"); }
QString noteField(SupplyList l) { return kitchens(l) ? QStringLiteral("cphc_bz") : QStringLiteral("ck_bz"); }

} // namespace

SupplyDialog::SupplyDialog(const SettingsSession& session, SupplyList list, EditMode mode, const SupplyRow& row,
                           QWidget* parent)
    : QDialog(parent), m_session(session), m_list(list), m_mode(mode)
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
    if (!k) {
        defaultBox = new QCheckBox(QStringLiteral("设为默认仓库"), this);
        defaultBox->setObjectName(QStringLiteral("check_mr"));
        defaultBox->setChecked(row.isDefault);
        g->addWidget(defaultBox, 3, 1);
    }
    root->addLayout(g);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("Button1", QStringLiteral("确定[F9]"), this);
    cancelButton = namedButton("Button2", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    codeEdit->setEnabled(mode == EditMode::Add);
    connect(okButton, &QPushButton::clicked, this, &SupplyDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->chain({codeEdit, nameEdit, noteEdit, okButton});
    (new KeysFirst(this, {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))->watch();
}

void SupplyDialog::save()
{
    const EditOutcome r = saveSupplyRow(m_session, m_list, m_mode,
                                        {codeEdit->text(), nameEdit->text(), noteEdit->toPlainText(),
                                         defaultBox && defaultBox->isChecked()});
    if (!r.ok()) return tellRefusal(this, r);
    Q_EMIT saved(r.key);
    accept();
}

SupplyPage::SupplyPage(SettingsSession& session, SupplyList list, QWidget* parent)
    : QWidget(parent), m_session(session), m_list(list)
{
    const bool k = kitchens(list);
    setObjectName(k ? QStringLiteral("Tfcphc") : QStringLiteral("Tfck"));
    setWindowTitle(k ? QStringLiteral("出品部设置") : QStringLiteral("仓库设置"));
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton = namedButton("Button2", QStringLiteral("添加 [F5]"), this);
    editButton = namedButton("Button3", QStringLiteral("修改 [F4]"), this);
    deleteButton = namedButton("Button4", QStringLiteral("删除 [Del]"), this);
    for (QPushButton* b : {addButton, editButton, deleteButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);
    if (k)
        m_model = new RowsModel({{QStringLiteral("cphc_bh"), QStringLiteral("出品部编号")},
                                 {QStringLiteral("cphc_mc"), QStringLiteral("出品部名称")},
                                 {QStringLiteral("cphc_bz"), QStringLiteral("备注")}},
                                this);
    else
        m_model = new RowsModel({{QStringLiteral("ck_bh"), QStringLiteral("仓库编号")},
                                 {QStringLiteral("ck_mc"), QStringLiteral("仓库名称")},
                                 {QStringLiteral("ck_mr"), QStringLiteral("默认仓库")},
                                 {QStringLiteral("ck_bz"), QStringLiteral("仓库描述")}},
                                this);
    grid = listGrid(this, m_model, "grid");
    root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &SupplyPage::add);
    connect(editButton, &QPushButton::clicked, this, &SupplyPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &SupplyPage::remove);
    connect(grid, &QTableView::doubleClicked, this, &SupplyPage::edit);
    (new KeysFirst(this, {{Qt::Key_F5, addButton}, {Qt::Key_F4, editButton}, {Qt::Key_Delete, deleteButton}}))->watch();
    reload();
}

void SupplyPage::reload(const QString& select)
{
    try {
        m_model->setRows(supplyRows(m_session.db, m_list));
    } catch (const DbError& e) {
        m_model->clear();
        showFailure(e, kReadFailed);
    }
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_model->rows().size() && !select.isEmpty(); ++i)
        if (m_model->rows().text(i, keyField(m_list)).trimmed().compare(select, Qt::CaseInsensitive) == 0) row = i;
    if (row >= 0) grid->selectRow(row);
}

QString SupplyPage::current(const QString& field) const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? m_model->rows().text(i.row(), field).trimmed() : QString();
}

void SupplyPage::add()
{
    auto* d = new SupplyDialog(m_session, m_list, EditMode::Add, {}, this);
    connect(d, &SupplyDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void SupplyPage::edit()
{
    const QString code = current(keyField(m_list));
    if (code.isEmpty()) return;
    const SupplyRow row{code, current(nameField(m_list)), current(noteField(m_list)),
                        !kitchens(m_list) && current(QStringLiteral("ck_mr")) == u"Y"};
    auto* d = new SupplyDialog(m_session, m_list, EditMode::Edit, row, this);
    connect(d, &SupplyDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void SupplyPage::remove()
{
    const QString code = current(keyField(m_list));
    if (code.isEmpty()) return;
    if (code == kBuiltInSupply) {
        AskOrTell(QStringLiteral("b"), kitchens(m_list) ? QStringLiteral("系统默认出品部，不能删除！")
                                                        : QStringLiteral("系统内置仓库，不能删除！"));
        return;
    }
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const EditOutcome r = deleteSupplyRow(m_session, m_list, code, current(nameField(m_list)));
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reload();
}

} // namespace lume::settings
