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

LayoutNameDialog::LayoutNameDialog(const QSqlDatabase& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFxpyc"));
    setWindowTitle(QStringLiteral("请输入新打印样式名称"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("请输入新的打印样式名称："), this));
    et_fmmc = new QLineEdit(this);
    et_fmmc->setObjectName(QStringLiteral("et_fmmc"));
    v->addWidget(et_fmmc);
    auto* h = new QHBoxLayout;
    butbc = namedButton("butbc", QStringLiteral("确定[F9]"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("取消[Esc]"), this);
    h->addStretch();
    h->addWidget(butbc);
    h->addWidget(BtnCancle);
    v->addLayout(h);
    connect(butbc, &QPushButton::clicked, this, &LayoutNameDialog::confirm);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
}

void LayoutNameDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    et_fmmc->setFocus();
}

void LayoutNameDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        butbc->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;   // no default button
    QDialog::keyPressEvent(e);
}

void LayoutNameDialog::confirm()
{
    const QString name = et_fmmc->text().trimmed();
    if (name.isEmpty()) {
        showInfo(QStringLiteral("打印样式名称不能为空"));
        return;
    }
    try {
        if (layoutExists(m_db, name)) {
            showInfo(QStringLiteral("【") + name + QStringLiteral("】已经存在，请重新输入新打印样式名称！"));
            et_fmmc->setFocus();
            et_fmmc->selectAll();
            return;
        }
    } catch (const DbError&) {
        showInfo(QStringLiteral("保存失败，请重试！"));
        return;
    }
    m_name = et_fmmc->text();
    accept();
}

} // namespace lume::desk::settings
