// Cooking requests page and dialog.
#include "settings/venue/ui/cookingrequestspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

CookingRequestDialog::CookingRequestDialog(const SettingsSession& session, EditMode mode, const CookingRequest& request, QWidget* parent)
    : QDialog(parent), m_session(session), m_db(session.db), m_mode(mode), m_request(request)
{
    setObjectName(QStringLiteral("TFzjzfyq"));
    setWindowTitle(mode == EditMode::Add ? QStringLiteral("增加做法要求") : QStringLiteral("修改做法要求"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    codeEdit = new QLineEdit(request.code, this);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    textEdit = new QLineEdit(request.text, this);
    textEdit->setObjectName(QStringLiteral("emc"));
    typeList = codeList("elx", this);
    Choices categories;
    try {
        categories = readChoices(m_db, QStringLiteral("select cpxl_mc,cpxl_bh from cpxl order by cpxl_bh"));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    fillCodeList(typeList, categories, {QStringLiteral("基本类型"), kEveryCategory});
    if (mode == EditMode::Edit) chooseCode(typeList, request.type);
    g->addWidget(new QLabel(QStringLiteral("顺 序 号"), this), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("做法要求"), this), 1, 0);
    g->addWidget(textEdit, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("做法类型"), this), 2, 0);
    g->addWidget(typeList, 2, 1);
    root->addLayout(g);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("Button1", QStringLiteral("确定 [F9]"), this);
    cancelButton = namedButton("Button2", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &CookingRequestDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->chain({codeEdit, textEdit, typeList, okButton});
    (new KeysFirst(this, {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))->watch();
}

void CookingRequestDialog::save()
{
    CookingRequest r = m_request;
    r.code = codeEdit->text();
    r.text = textEdit->text();
    r.type = chosenCode(typeList);
    if (r.extraCharge.trimmed().isEmpty()) r.extraCharge = QStringLiteral("0");
    const EditOutcome o = saveCookingRequest(m_session, m_mode, r);
    if (!o.ok()) return tellRefusal(this, o);
    Q_EMIT saved(o.key);
    accept();
}

CookingRequestsPage::CookingRequestsPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfzfyq"));
    setWindowTitle(QStringLiteral("做法要求设置"));
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton = namedButton("Button1", QStringLiteral("添加 [F9]"), this);
    editButton = namedButton("Button2", QStringLiteral("修改 [F4]"), this);
    deleteButton = namedButton("Button3", QStringLiteral("删除 [Del]"), this);
    for (QPushButton* b : {addButton, editButton, deleteButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);
    m_model = new RowsModel({{QStringLiteral("Zfyq_bh"), QStringLiteral("顺序号")},
                             {QStringLiteral("Zfyq_mc"), QStringLiteral("做法要求")},
                             {QStringLiteral("cpxl_mc"), QStringLiteral("所属菜类")}},
                            this);
    grid = listGrid(this, m_model, "DBGrid1");
    root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &CookingRequestsPage::add);
    connect(editButton, &QPushButton::clicked, this, &CookingRequestsPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &CookingRequestsPage::remove);
    connect(grid, &QTableView::doubleClicked, this, &CookingRequestsPage::edit);
    // F9 adds here; F5 does nothing.
    (new KeysFirst(this, {{Qt::Key_F9, addButton}, {Qt::Key_F4, editButton}, {Qt::Key_Delete, deleteButton}}))->watch();
    reload();
}

void CookingRequestsPage::reload(const QString& select)
{
    try {
        m_model->setRows(cookingRequestRows(m_session.db));
    } catch (const DbError& e) {
        m_model->clear();
        showFailure(e, kReadFailed);
    }
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_model->rows().size() && !select.isEmpty(); ++i)
        if (m_model->rows().text(i, QStringLiteral("Zfyq_bh")).trimmed() == select) row = i;
    if (row >= 0) grid->selectRow(row);
}

QString CookingRequestsPage::current(const QString& field) const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? m_model->rows().text(i.row(), field).trimmed() : QString();
}

void CookingRequestsPage::add()
{
    auto* d = new CookingRequestDialog(m_session, EditMode::Add, {}, this);
    connect(d, &CookingRequestDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void CookingRequestsPage::edit()
{
    const QString code = current(QStringLiteral("Zfyq_bh"));
    if (code.isEmpty()) return;
    CookingRequest r;
    r.storedCode = code;
    r.code = code;
    r.text = current(QStringLiteral("Zfyq_mc"));
    r.type = current(QStringLiteral("zfyq_lx"));
    r.extraCharge = current(QStringLiteral("Zfyq_je"));
    auto* d = new CookingRequestDialog(m_session, EditMode::Edit, r, this);
    connect(d, &CookingRequestDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void CookingRequestsPage::remove()
{
    const QString code = current(QStringLiteral("Zfyq_bh"));
    if (code.isEmpty()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    const EditOutcome r = deleteCookingRequest(m_session, code, current(QStringLiteral("Zfyq_mc")));
    if (!r.ok()) AskOrTell(QStringLiteral("b"), r.message);
    reload();
}

} // namespace lume::settings
