// Units page and unit dialog.
#include "settings/catalogue/ui/unitspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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
#include "hotel/catalogue/materials.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

UnitDialog::UnitDialog(SettingsSession& session, const QString& serial, QWidget* parent)
    : QDialog(parent), m_session(session), m_serial(serial)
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
    scopeBox->setCurrentIndex(0);
    orderEdit = new QLineEdit(QStringLiteral("0"), this);
    orderEdit->setObjectName(QStringLiteral("esx"));
    orderEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), orderEdit));
    grid->addWidget(new QLabel(QStringLiteral("单位名称"), this), 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("适用范围"), this), 1, 0);
    grid->addWidget(scopeBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("显示顺序"), this), 2, 0);
    grid->addWidget(orderEdit, 2, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    cancelButton = namedButton("BtnCancel", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    if (!serial.isEmpty()) {
        try {
            const ResultRows rows = readUnits(session.db);
            for (int i = 0; i < rows.size(); ++i)
                if (rows.text(i, QStringLiteral("jjdw_xh")) == serial) {
                    nameEdit->setText(rows.text(i, QStringLiteral("jjdw_mc")).trimmed());
                    orderEdit->setText(rows.text(i, QStringLiteral("jjdw_sx")).trimmed());
                    scopeBox->setCurrentIndex(rows.value(i, QStringLiteral("jjdw_fw")).toInt());
                }
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
        nameEdit->setEnabled(false);
    }
    auto* enter = new EnterMovesOn(this);
    enter->chain({nameEdit, scopeBox, orderEdit, okButton});
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    connect(okButton, &QPushButton::clicked, this, &UnitDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    (nameEdit->isEnabled() ? static_cast<QWidget*>(nameEdit) : orderEdit)->setFocus();
}

void UnitDialog::save()
{
    if (orderEdit->text().trimmed().isEmpty()) orderEdit->setText(QStringLiteral("0"));
    const cat::EditResult r = cataloguechanges::saveUnit(m_session, m_serial.isEmpty(), m_serial, nameEdit->text(),
                                            scopeBox->currentIndex(), orderEdit->text());
    if (!r.ok()) {
        tell(r.message);
        if (auto* e = findChild<QLineEdit*>(r.field)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    Q_EMIT saved(r.key);
    accept();
}

bool UnitDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    return QDialog::eventFilter(watched, e);
}

UnitsPage::UnitsPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("计价单位设置"));
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    addButton = namedButton("Button1", QStringLiteral("添加 [F5]"), this);
    editButton = namedButton("Button2", QStringLiteral("修改 [F4]"), this);
    deleteButton = namedButton("Button3", QStringLiteral("删除 [Del]"), this);
    for (QPushButton* b : {addButton, editButton, deleteButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);
    m_model = new RowsModel({{QStringLiteral("jjdw_mc"), QStringLiteral("计价单位")},
                             {QStringLiteral("jjdw_fwmc"), QStringLiteral("适用范围")},
                             {QStringLiteral("jjdw_sx"), QStringLiteral("显示顺序")}},
                            this);
    grid = listGrid(this, m_model, "cxGrid1");
    root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &UnitsPage::add);
    connect(editButton, &QPushButton::clicked, this, &UnitsPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &UnitsPage::remove);
    connect(grid, &QTableView::doubleClicked, this, &UnitsPage::edit);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    reload();
}

void UnitsPage::reload()
{
    try {
        m_model->setRows(readUnits(m_session.db));
    } catch (const DbError& e) {
        m_model->clear();
        showFailure(e, kReadFailed);
    }
    if (m_model->rowCount() > 0) grid->selectRow(0);
}

void UnitsPage::add()
{
    auto* d = new UnitDialog(m_session, {}, this);
    connect(d, &UnitDialog::saved, this, [this] { reload(); });
    showModal(d, opener);
}

void UnitsPage::edit()
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid()) return;
    auto* d = new UnitDialog(m_session, m_model->rows().text(i.row(), QStringLiteral("jjdw_xh")), this);
    connect(d, &UnitDialog::saved, this, [this] { reload(); });
    showModal(d, opener);
}

void UnitsPage::remove()
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid()) return;
    const QString name = m_model->rows().text(i.row(), QStringLiteral("jjdw_mc")).trimmed();
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢得，确定删除吗？"))) return;
    const cat::EditResult r = cataloguechanges::deleteUnit(m_session, name);
    if (!r.ok()) tell(r.message);
    reload();
}

bool UnitsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e),
                       {{Qt::Key_F5, addButton}, {Qt::Key_F4, editButton}, {Qt::Key_Delete, deleteButton}}))
        return true;
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
