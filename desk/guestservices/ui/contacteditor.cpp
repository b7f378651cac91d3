// The contact editor.
#include "desk/guestservices/ui/contacteditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/guestservices/ui/categorytree.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk {

using namespace guestservices;

ContactEditor::ContactEditor(Session& session, ContactEdit mode, QWidget* parent)
    : FormDialog(parent), m_session(session), m_mode(mode)
{
    setObjectName(QStringLiteral("Tftjlxr"));
    setWindowTitle(QStringLiteral("联系人信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    root->addLayout(form);

    elx = textField("elx", 50, this);
    elx->setReadOnly(true);
    TransparentButton1 = namedButton("TransparentButton1", QStringLiteral("↓"), this);
    emc = textField("emc", 100, this);
    elxr = textField("elxr", 50, this);
    exb = new QComboBox(this);
    exb->setObjectName(QStringLiteral("exb"));
    exb->addItems({QStringLiteral("男"), QStringLiteral("女")});
    date1 = new QDateEdit(Clock::today(), this);
    date1->setObjectName(QStringLiteral("date1"));
    date1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date1->setCalendarPopup(true);
    ezw = textField("ezw", 50, this);
    esj = textField("esj", 30, this);
    edh = textField("edh", 30, this);
    ecz = textField("ecz", 30, this);
    eemail = textField("eemail", 100, this);
    eqq = textField("eqq", 30, this);
    ewz = textField("ewz", 100, this);
    edz = textField("edz", 255, this);
    ebz = textField("ebz", 255, this);
    lbh = textField("lbh", 40, this);
    lflbh = textField("lflbh", 40, this);
    lbh->hide();
    lflbh->hide();

    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(elx);
    categoryRow->addWidget(TransparentButton1);
    const QList<QPair<QString, QWidget*>> fields = {
        {QStringLiteral("公司名称"), emc}, {QStringLiteral("联 系 人"), elxr}, {QStringLiteral("性    别"), exb},
        {QStringLiteral("出生日期"), date1}, {QStringLiteral("职    务"), ezw}, {QStringLiteral("移动电话"), esj},
        {QStringLiteral("固定电话"), edh}, {QStringLiteral("传    真"), ecz}, {QStringLiteral("Email"), eemail},
        {QStringLiteral("QQ    号"), eqq}, {QStringLiteral("网    址"), ewz}, {QStringLiteral("地    址"), edz},
        {QStringLiteral("备    注"), ebz},
    };
    form->addWidget(new QLabel(QStringLiteral("所属分类"), this), 0, 0);
    form->addLayout(categoryRow, 0, 1);
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first, this), i + 1, 0);
        form->addWidget(fields[i].second, i + 1, 1);
    }

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* pl = new QVBoxLayout(Panel3);
    TreeView1 = new QTreeWidget(Panel3);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    pl->addWidget(TreeView1);
    Panel3->hide();
    root->addWidget(Panel3);
    try {
        fillCategoryTree(TreeView1, loadCategories(session.db));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    CheckBox1 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    but_bc = namedButton("but_bc", QStringLiteral("保存 [F5]"), this);
    Button2 = namedButton("Button2", QStringLiteral("取消 [F4]"), this);
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(but_bc);
    buttons->addWidget(Button2);

    setKeys(Qt::Key_F5, Qt::Key_F4);
    setEnterOrder({elx, emc, elxr, exb, date1, ezw, esj, edh, ecz, ewz, eqq, eemail, edz, ebz}, but_bc);

    connect(TransparentButton1, &QPushButton::clicked, this, &ContactEditor::togglePicker);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { pickNode(item); });
    connect(but_bc, &QPushButton::clicked, this, &ContactEditor::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void ContactEditor::setContact(const Contact& c)
{
    m_key = c.key;
    lbh->setText(c.categoryKey);
    lflbh->setText(c.categoryParent);
    elx->setText(c.category);
    emc->setText(c.company);
    elxr->setText(c.person);
    const int sex = exb->findText(c.sex);
    if (sex >= 0) exb->setCurrentIndex(sex);
    if (c.birthDate.isValid()) date1->setDate(c.birthDate);
    ezw->setText(c.position);
    esj->setText(c.mobile);
    edh->setText(c.phone);
    ecz->setText(c.fax);
    eemail->setText(c.email);
    eqq->setText(c.qq);
    ewz->setText(c.web);
    edz->setText(c.address);
    ebz->setText(c.remark);
}

Contact ContactEditor::contact() const
{
    Contact c;
    c.key = m_key;
    c.category = elx->text();
    c.categoryKey = lbh->text();
    c.company = emc->text();
    c.person = elxr->text();
    c.sex = exb->currentText();
    c.birthDate = date1->date();
    c.position = ezw->text();
    c.mobile = esj->text();
    c.phone = edh->text();
    c.fax = ecz->text();
    c.web = ewz->text();
    c.qq = eqq->text();
    c.email = eemail->text();
    c.address = edz->text();
    c.remark = ebz->text();
    c.categoryParent = lflbh->text();
    return c;
}

void ContactEditor::save()
{
    // an empty company or position shows "无" as it is stored
    if (emc->text().trimmed().isEmpty() && !elx->text().trimmed().isEmpty()) emc->setText(kNothing);
    if (ezw->text().trimmed().isEmpty() && !elx->text().trimmed().isEmpty() && !elxr->text().trimmed().isEmpty())
        ezw->setText(kNothing);
    const ContactResult r = saveContact(m_session, m_mode, contact());
    if (!r.ok) {
        if (!r.field.isEmpty()) {
            showInfo(r.message, addressMsg::Caption);
            if (auto* field = findChild<QWidget*>(r.field)) field->setFocus();
        } else {
            showError(r.message, addressMsg::Caption);
        }
        return;
    }
    Q_EMIT saved(r.key);
    accept();
}

void ContactEditor::togglePicker() { Panel3->setVisible(!Panel3->isVisible()); }

void ContactEditor::pickNode(QTreeWidgetItem* item)
{
    if (!item) return;
    const CategoryChoice chosen = categoryOf(item);
    if (chosen.key == kRootCategory || chosen.key.isEmpty()) {
        elx->clear();
        lbh->clear();
        lflbh->clear();
        return;
    }
    if (item->childCount() > 0) return;
    elx->setText(item->text(0));
    lbh->setText(chosen.key);
    lflbh->setText(chosen.parent);
    Panel3->hide();
}

bool ContactEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == elx && event->type() == QEvent::MouseButtonDblClick) {
        togglePicker();
        return true;
    }
    if (watched == elx && event->type() == QEvent::KeyPress && !isEnterPress(event)
        && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
        // the category is only picked, never typed
        if (!Panel3->isVisible()) togglePicker();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

} // namespace lume::desk
