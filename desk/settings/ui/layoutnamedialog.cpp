// The name dialog of a new receipt layout.
#include "desk/settings/ui/layoutnamedialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/settings/receiptlayouts.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

// Asks for the name of a new receipt layout and closes as accepted once the name passes two
// checks: it is not blank, and no layout in the database has it yet. The button and F9 both lead
// to confirm(), which keeps the dialog open on a refusal. After acceptance the caller reads the
// name from acceptedName().
LayoutNameDialog::LayoutNameDialog(const QSqlDatabase& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFxpyc"));
    setWindowTitle(QStringLiteral("请输入新打印样式名称"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("请输入新的打印样式名称："), this));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("et_fmmc"));
    v->addWidget(nameEdit);
    auto* h = new QHBoxLayout;
    okButton = namedButton("butbc", QStringLiteral("确定[F9]"), this);
    cancelButton = namedButton("BtnCancle", QStringLiteral("取消[Esc]"), this);
    h->addStretch();
    h->addWidget(okButton);
    h->addWidget(cancelButton);
    v->addLayout(h);
    connect(okButton, &QPushButton::clicked, this, &LayoutNameDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void LayoutNameDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    nameEdit->setFocus();
}

// F9 goes through the button, so it does nothing while the button is disabled. Other keys reach
// QDialog, where Esc rejects.
void LayoutNameDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        okButton->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;   // no default button
    QDialog::keyPressEvent(e);
}

void LayoutNameDialog::confirm()
{
    const QString name = nameEdit->text().trimmed();
    if (name.isEmpty()) {
        showInfo(QStringLiteral("打印样式名称不能为空"));
        return;
    }
    // A failed lookup does not accept the name, since a duplicate could not be ruled out.
    try {
        if (layoutExists(m_db, name)) {
            showInfo(QStringLiteral("【") + name + QStringLiteral("】已经存在，请重新输入新打印样式名称！"));
            nameEdit->setFocus();
            nameEdit->selectAll();
            return;
        }
    } catch (const DbError&) {
        showInfo(QStringLiteral("保存失败，请重试！"));
        return;
    }
    // The checks used the trimmed name, but the text is handed back with any outer spaces.
    m_name = nameEdit->text();
    accept();
}

} // namespace lume::desk::settings
