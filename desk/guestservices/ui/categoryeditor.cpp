// The category editor.
#include "desk/guestservices/ui/categoryeditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/messageservice.h"

namespace lume::desk {

using namespace guestservices;

// Asks for one category name and saves it as a new sibling, a new child or a rename, depending on
// the mode given at construction. The confirm button and Enter in the field both lead to save(),
// which writes through saveCategory(). On success it emits saved() and closes, leaving the caller
// to update its tree.
CategoryEditor::CategoryEditor(const QSqlDatabase& db, CategoryEdit mode, const CategoryChoice& current,
                               QWidget* parent)
    : FormDialog(parent), m_db(db), m_mode(mode), m_current(current)
{
    setObjectName(QStringLiteral("Tffl"));
    setWindowTitle(QStringLiteral("分类"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    root->addLayout(row);
    row->addWidget(new QLabel(QStringLiteral("联系人类型"), this));
    categoryEdit = new QLineEdit(this);
    categoryEdit->setObjectName(QStringLiteral("elx"));
    categoryEdit->setMaxLength(kCategoryNameBytes);   // the column's width, in whole characters
    row->addWidget(categoryEdit);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    saveButton = namedButton("butbc", QStringLiteral("确定 [F5]"), this);
    cancelButton = namedButton("butqx", QStringLiteral("取消 [F4]"), this);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    connect(saveButton, &QPushButton::clicked, this, &CategoryEditor::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setKeys(Qt::Key_F5, Qt::Key_F4);
    setEnterOrder({}, saveButton);
    onEnter(categoryEdit, [this] { save(); });
}

// Outer blanks are trimmed first, so a name of blanks alone reaches saveCategory() as empty. After
// a reported failure the dialog stays open with the focus back in the field.
void CategoryEditor::save()
{
    const QString name = categoryEdit->text().trimmed();
    const CategoryResult r = saveCategory(m_db, m_mode, name, m_current);
    if (!r.ok) {
        // A failure without a message leaves the dialog open and says nothing.
        if (r.message.isEmpty()) return;
        if (r.message == addressMsg::NameEmpty || r.message == addressMsg::NameTaken)
            showInfo(r.message, addressMsg::Caption);
        else
            showError(r.message, addressMsg::Caption);
        categoryEdit->setFocus();
        return;
    }
    // Carries the trimmed name, the same one that was saved.
    Q_EMIT saved(r, name);
    accept();
}

} // namespace lume::desk
