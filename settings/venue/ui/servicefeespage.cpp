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

// The pattern limits which characters can be typed, not their shape: an empty text, "." and
// "1.2.3" all match it. What save() hands on from these fields is therefore plain text that may
// not be a number. A text set by code, such as the stored amount given here, does not pass through
// the validator.
QLineEdit* numberEdit(const char* name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
}

} // namespace

// Builds the form from plan and keeps nothing of it but the key, which has no field of its own.
// From then on the widgets hold the values, and save() reads them back. An added plan comes with
// the default plan, so its key is empty.
ServiceFeeDialog::ServiceFeeDialog(const SettingsSession& session, EditMode mode, const ServiceFeePlan& plan, QWidget* parent)
    : EditorDialog(session, mode, parent), m_key(plan.key)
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
    // plan.kind is a position in serviceFeeKinds(), the same list that fills the box. A kind of
    // -1, which dialogFor yields for an unknown kind text, leaves the box with no choice.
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
    addOkCancel(root, "Button1", QStringLiteral("确定 [F9]"));
    connect(kindList, &QComboBox::activated, this, [this](int kind) { amountLabel->setText(serviceFeeAmountCaption(kind)); });
    watchKeys({nameEdit, kindList, amountEdit, capEdit, okButton});
}

// The current index of the box is the kind's number, so the box must keep the order of
// serviceFeeKinds().
void ServiceFeeDialog::save()
{
    endSave(this, saveServiceFeePlan(m_session, m_mode, {m_key, nameEdit->text(), kindList->currentIndex(),
                                                             amountEdit->text(), capEdit->text()}));
}

ServiceFeesPage::ServiceFeesPage(SettingsSession& session, QWidget* parent)
    : RecordPage(session,
                 {.objectName = QStringLiteral("Tffwfsz"),
                  .caption = QStringLiteral("服务费设置"),
                  .columns = {{QStringLiteral("fwfy_mc"), QStringLiteral("方案名称")},
                              {QStringLiteral("Fwfy_jsfsmc"), QStringLiteral("计费方式")},
                              {QStringLiteral("fwfy_je"), QStringLiteral("计费金额/比例")},
                              {QStringLiteral("fwfy_fdje"), QStringLiteral("封顶金额")}},
                  .keyField = QStringLiteral("fwfy_bh"),
                  .nameField = QStringLiteral("fwfy_mc"),
                  .gridName = "DBGrid1"},
                 parent)
{
    // Run here and not in the base constructor: by now virtual calls reach the readRows of this
    // class.
    ready();
}

ResultRows ServiceFeesPage::readRows()
{
    return serviceFeeRows(m_session.db);
}

// An empty key asks for a new plan. Otherwise the fields are taken from the current row without
// reading the database again, so key has to be the key of that row.
RecordDialog* ServiceFeesPage::dialogFor(const QString& key)
{
    if (key.isEmpty()) return new ServiceFeeDialog(m_session, EditMode::Add, {}, this);
    ServiceFeePlan p;
    p.key = key;
    p.name = current(QStringLiteral("fwfy_mc"));
    // The row carries the kind's caption, so its number is found by position: the second caption
    // gives 1, and a caption not in the list gives -1.
    p.kind = int(serviceFeeKinds().indexOf(current(QStringLiteral("Fwfy_jsfsmc"))));
    p.amount = current(QStringLiteral("fwfy_je"));
    p.cap = current(QStringLiteral("fwfy_fdje"));
    return new ServiceFeeDialog(m_session, EditMode::Edit, p, this);
}

QString ServiceFeesPage::deleteRow(const QString& key, const QString& name)
{
    return deleteServiceFeePlan(m_session, key, name).message;
}

} // namespace lume::settings
