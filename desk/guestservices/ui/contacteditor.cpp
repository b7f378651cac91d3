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

// Edits one contact and hands it to saveContact. setContact loads the boxes and remembers the
// record's key; contact() reads them back, so the widgets themselves hold the working state. The
// category is a trio of boxes, a visible name and two hidden keys, which pickNode fills or clears
// together from the tree. FormDialog supplies the shortcut keys and the Enter walk; eventFilter
// handles the category box first and passes everything else down. A successful save emits saved
// and closes the dialog, while a refusal leaves it open with the input intact.
ContactEditor::ContactEditor(Session& session, ContactEdit mode, QWidget* parent)
    : FormDialog(parent), m_session(session), m_mode(mode)
{
    setObjectName(QStringLiteral("Tftjlxr"));
    setWindowTitle(QStringLiteral("联系人信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    root->addLayout(form);

    categoryEdit = textField("elx", 50, this);
    categoryEdit->setReadOnly(true);
    pickerButton = namedButton("TransparentButton1", QStringLiteral("↓"), this);
    companyEdit = textField("emc", 100, this);
    contactEdit = textField("elxr", 50, this);
    sexCombo = new QComboBox(this);
    sexCombo->setObjectName(QStringLiteral("exb"));
    sexCombo->addItems({QStringLiteral("男"), QStringLiteral("女")});
    birthDateEdit = new QDateEdit(Clock::today(), this);
    birthDateEdit->setObjectName(QStringLiteral("date1"));
    birthDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    birthDateEdit->setCalendarPopup(true);
    jobTitleEdit = textField("ezw", 50, this);
    mobileEdit = textField("esj", 30, this);
    phoneEdit = textField("edh", 30, this);
    faxEdit = textField("ecz", 30, this);
    emailEdit = textField("eemail", 100, this);
    qqEdit = textField("eqq", 30, this);
    websiteEdit = textField("ewz", 100, this);
    addressEdit = textField("edz", 255, this);
    noteEdit = textField("ebz", 255, this);
    // These two never show but travel with the category name, so that contact() can return the
    // keys of the picked node. The length limit also cuts text set by code, so 40 has to hold a
    // whole key.
    categoryKeyEdit = textField("lbh", 40, this);
    parentKeyEdit = textField("lflbh", 40, this);
    categoryKeyEdit->hide();
    parentKeyEdit->hide();

    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(categoryEdit);
    categoryRow->addWidget(pickerButton);
    const QList<QPair<QString, QWidget*>> fields = {
        {QStringLiteral("公司名称"), companyEdit}, {QStringLiteral("联 系 人"), contactEdit}, {QStringLiteral("性    别"), sexCombo},
        {QStringLiteral("出生日期"), birthDateEdit}, {QStringLiteral("职    务"), jobTitleEdit}, {QStringLiteral("移动电话"), mobileEdit},
        {QStringLiteral("固定电话"), phoneEdit}, {QStringLiteral("传    真"), faxEdit}, {QStringLiteral("Email"), emailEdit},
        {QStringLiteral("QQ    号"), qqEdit}, {QStringLiteral("网    址"), websiteEdit}, {QStringLiteral("地    址"), addressEdit},
        {QStringLiteral("备    注"), noteEdit},
    };
    form->addWidget(new QLabel(QStringLiteral("所属分类"), this), 0, 0);
    form->addLayout(categoryRow, 0, 1);
    // Row 0 is taken by the category, so entry i goes to row i + 1: the company (i = 0) lands on
    // row 1 and the note (i = 12) on row 13.
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first, this), i + 1, 0);
        form->addWidget(fields[i].second, i + 1, 1);
    }

    pickerPanel = new QWidget(this);
    pickerPanel->setObjectName(QStringLiteral("Panel3"));
    auto* pl = new QVBoxLayout(pickerPanel);
    categoryTree = new QTreeWidget(pickerPanel);
    categoryTree->setObjectName(QStringLiteral("TreeView1"));
    categoryTree->setHeaderHidden(true);
    pl->addWidget(categoryTree);
    pickerPanel->hide();
    root->addWidget(pickerPanel);
    // A failed read is reported but does not stop the constructor: the dialog still opens, with no
    // categories to pick.
    try {
        fillCategoryTree(categoryTree, loadCategories(session.db));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    keepAddingCheck = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    keepAddingCheck->setObjectName(QStringLiteral("CheckBox1"));
    saveButton = namedButton("but_bc", QStringLiteral("保存 [F5]"), this);
    cancelButton = namedButton("Button2", QStringLiteral("取消 [F4]"), this);
    buttons->addWidget(keepAddingCheck);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    // Replaces the default F9 with F5 to match the button captions. Esc still closes as well,
    // because FormDialog checks it apart from the cancel key.
    setKeys(Qt::Key_F5, Qt::Key_F4);
    // This is the order Enter follows, not the order on screen: after the fax it goes to website,
    // QQ and email. The call also installs the event filter on categoryEdit, without which
    // eventFilter below would not see its double clicks and key presses.
    setEnterOrder({categoryEdit, companyEdit, contactEdit, sexCombo, birthDateEdit, jobTitleEdit, mobileEdit, phoneEdit, faxEdit, websiteEdit, qqEdit, emailEdit, addressEdit, noteEdit}, saveButton);

    connect(pickerButton, &QPushButton::clicked, this, &ContactEditor::togglePicker);
    connect(categoryTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { pickNode(item); });
    connect(saveButton, &QPushButton::clicked, this, &ContactEditor::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the key in m_key, since no widget shows it; contact() puts it back, so a save carries the
// same key that was loaded. Without this call the key stays empty.
void ContactEditor::setContact(const Contact& c)
{
    m_key = c.key;
    categoryKeyEdit->setText(c.categoryKey);
    parentKeyEdit->setText(c.categoryParent);
    categoryEdit->setText(c.category);
    companyEdit->setText(c.company);
    contactEdit->setText(c.person);
    // findText gives -1 for a text that is not in the list, and setting that index would blank the
    // box, so the current choice is kept instead.
    const int sex = sexCombo->findText(c.sex);
    if (sex >= 0) sexCombo->setCurrentIndex(sex);
    if (c.birthDate.isValid()) birthDateEdit->setDate(c.birthDate);
    jobTitleEdit->setText(c.position);
    mobileEdit->setText(c.mobile);
    phoneEdit->setText(c.phone);
    faxEdit->setText(c.fax);
    emailEdit->setText(c.email);
    qqEdit->setText(c.qq);
    websiteEdit->setText(c.web);
    addressEdit->setText(c.address);
    noteEdit->setText(c.remark);
}

// Mirrors setContact field by field; a field added to one needs adding to the other, or its value
// is lost between loading and saving.
Contact ContactEditor::contact() const
{
    Contact c;
    c.key = m_key;
    c.category = categoryEdit->text();
    c.categoryKey = categoryKeyEdit->text();
    c.company = companyEdit->text();
    c.person = contactEdit->text();
    c.sex = sexCombo->currentText();
    c.birthDate = birthDateEdit->date();
    c.position = jobTitleEdit->text();
    c.mobile = mobileEdit->text();
    c.phone = phoneEdit->text();
    c.fax = faxEdit->text();
    c.web = websiteEdit->text();
    c.qq = qqEdit->text();
    c.email = emailEdit->text();
    c.address = addressEdit->text();
    c.remark = noteEdit->text();
    c.categoryParent = parentKeyEdit->text();
    return c;
}

void ContactEditor::save()
{
    // an empty company or position shows "无" as it is stored
    if (companyEdit->text().trimmed().isEmpty() && !categoryEdit->text().trimmed().isEmpty()) companyEdit->setText(kNothing);
    // Needs a category and a person as well: with a category but no person the position stays
    // blank. Both fillings must come before contact() reads the boxes, or the placeholder would be
    // shown but not saved.
    if (jobTitleEdit->text().trimmed().isEmpty() && !categoryEdit->text().trimmed().isEmpty() && !contactEdit->text().trimmed().isEmpty())
        jobTitleEdit->setText(kNothing);
    const ContactResult r = saveContact(m_session, m_mode, contact());
    if (!r.ok) {
        // A result that names a field is a matter of input: it is shown as information and the
        // focus goes to that box. The name is looked up among the object names set in the
        // constructor, so renaming a widget there breaks the jump. A result without a field is
        // shown as an error.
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

void ContactEditor::togglePicker() { pickerPanel->setVisible(!pickerPanel->isVisible()); }

// Accepts a leaf as the category. The root, or a node without a key, clears all three category
// boxes and leaves the picker open, so a name never stays behind without its keys.
void ContactEditor::pickNode(QTreeWidgetItem* item)
{
    if (!item) return;
    const CategoryChoice chosen = categoryOf(item);
    if (chosen.key == kRootCategory || chosen.key.isEmpty()) {
        categoryEdit->clear();
        categoryKeyEdit->clear();
        parentKeyEdit->clear();
        return;
    }
    // A group that has children is no choice: the previous category stays and the picker remains
    // open.
    if (item->childCount() > 0) return;
    categoryEdit->setText(item->text(0));
    categoryKeyEdit->setText(chosen.key);
    parentKeyEdit->setText(chosen.parent);
    pickerPanel->hide();
}

bool ContactEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == categoryEdit && event->type() == QEvent::MouseButtonDblClick) {
        togglePicker();
        return true;
    }
    // Enter is let through so that FormDialog can move on to the company. Keys that produce no
    // text, such as the arrows, also pass; a letter opens the picker if it is closed and is then
    // swallowed.
    if (watched == categoryEdit && event->type() == QEvent::KeyPress && !isEnterPress(event)
        && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
        // the category is only picked, never typed
        if (!pickerPanel->isVisible()) togglePicker();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

} // namespace lume::desk
