// Service-fee plans page and dialog.
#include "settings/venue/ui/servicefeespage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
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

QLineEdit* numberEdit(const char* name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
}

} // namespace

ServiceFeeDialog::ServiceFeeDialog(const SettingsSession& session, EditMode mode, const ServiceFeePlan& plan, QWidget* parent)
    : QDialog(parent), m_session(session), m_db(session.db), m_mode(mode), m_key(plan.key)
{
    setObjectName(QStringLiteral("Tfzjfwfy"));
    setWindowTitle(QStringLiteral("服务费收取方式"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("收取方式"), this);
    auto* g = new QGridLayout(group);
    nameEdit = new QLineEdit(plan.name, group);
    nameEdit->setObjectName(QStringLiteral("emc"));
    kindList = new QComboBox(group);
    kindList->setObjectName(QStringLiteral("ejffs"));
    kindList->addItems(serviceFeeKinds());
    kindList->setCurrentIndex(mode == EditMode::Add ? 0 : plan.kind);
    amountLabel = new QLabel(QStringLiteral("计取金额"), group);
    amountEdit = numberEdit("eje", plan.amount, group);
    capEdit = numberEdit("efd", plan.cap, group);
    g->addWidget(new QLabel(QStringLiteral("方案名称"), group), 0, 0);
    g->addWidget(nameEdit, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("计费方式"), group), 1, 0);
    g->addWidget(kindList, 1, 1);
    g->addWidget(amountLabel, 2, 0);
    g->addWidget(amountEdit, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("封顶金额"), group), 3, 0);
    g->addWidget(capEdit, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("说明：封顶金额为0时表示不封顶"), group), 4, 0, 1, 2);
    root->addWidget(group);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("Button1", QStringLiteral("确定 [F9]"), this);
    cancelButton = namedButton("Button2", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    connect(kindList, &QComboBox::activated, this, [this](int kind) { amountLabel->setText(serviceFeeAmountCaption(kind)); });
    connect(okButton, &QPushButton::clicked, this, &ServiceFeeDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->chain({nameEdit, kindList, amountEdit, capEdit, okButton});
    (new KeysFirst(this, {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))->watch();
}

void ServiceFeeDialog::save()
{
    const EditOutcome r = saveServiceFeePlan(m_session, m_mode, {m_key, nameEdit->text(), kindList->currentIndex(),
                                                             amountEdit->text(), capEdit->text()});
    if (!r.ok()) return tellRefusal(this, r);
    Q_EMIT saved(r.key);
    accept();
}

ServiceFeesPage::ServiceFeesPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tffwfsz"));
    setWindowTitle(QStringLiteral("服务费设置"));
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton = namedButton("Button1", QStringLiteral("添加 [F5]"), this);
    editButton = namedButton("Button2", QStringLiteral("修改 [F4]"), this);
    deleteButton = namedButton("Button3", QStringLiteral("删除 [Del]"), this);
    for (QPushButton* b : {addButton, editButton, deleteButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);
    m_model = new RowsModel({{QStringLiteral("fwfy_mc"), QStringLiteral("方案名称")},
                             {QStringLiteral("Fwfy_jsfsmc"), QStringLiteral("计费方式")},
                             {QStringLiteral("fwfy_je"), QStringLiteral("计费金额/比例")},
                             {QStringLiteral("fwfy_fdje"), QStringLiteral("封顶金额")}},
                            this);
    grid = listGrid(this, m_model, "DBGrid1");
    root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &ServiceFeesPage::add);
    connect(editButton, &QPushButton::clicked, this, &ServiceFeesPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &ServiceFeesPage::remove);
    connect(grid, &QTableView::doubleClicked, this, &ServiceFeesPage::edit);
    (new KeysFirst(this, {{Qt::Key_F5, addButton}, {Qt::Key_F4, editButton}, {Qt::Key_Delete, deleteButton}}))->watch();
    reload();
}

void ServiceFeesPage::reload(const QString& select)
{
    try {
        m_model->setRows(serviceFeeRows(m_session.db));
    } catch (const DbError& e) {
        m_model->clear();
        showFailure(e, kReadFailed);
    }
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_model->rows().size() && !select.isEmpty(); ++i)
        if (m_model->rows().text(i, QStringLiteral("fwfy_bh")).trimmed() == select) row = i;
    if (row >= 0) grid->selectRow(row);
}

QString ServiceFeesPage::current(const QString& field) const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? m_model->rows().text(i.row(), field).trimmed() : QString();
}

void ServiceFeesPage::add()
{
    auto* d = new ServiceFeeDialog(m_session, EditMode::Add, {}, this);
    connect(d, &ServiceFeeDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void ServiceFeesPage::edit()
{
    const QString key = current(QStringLiteral("fwfy_bh"));
    if (key.isEmpty()) return;
    ServiceFeePlan p;
    p.key = key;
    p.name = current(QStringLiteral("fwfy_mc"));
    p.kind = int(serviceFeeKinds().indexOf(current(QStringLiteral("Fwfy_jsfsmc"))));
    p.amount = current(QStringLiteral("fwfy_je"));
    p.cap = current(QStringLiteral("fwfy_fdje"));
    auto* d = new ServiceFeeDialog(m_session, EditMode::Edit, p, this);
    connect(d, &ServiceFeeDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void ServiceFeesPage::remove()
{
    const QString key = current(QStringLiteral("fwfy_bh"));
    if (key.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const EditOutcome r = deleteServiceFeePlan(m_session, key, current(QStringLiteral("fwfy_mc")));
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reload();
}

} // namespace lume::settings
