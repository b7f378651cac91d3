// Home page and company information.
#include "settings/company/ui/homepage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/widgetparts.h"
#include "settings/company/companyinfo.h"
#include "settings/domain/asktell.h"

namespace lume::settings {

CompanyInfoWindow::CompanyInfoWindow(QSqlDatabase db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Tfgsxx"));
    setWindowTitle(QStringLiteral("公司信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    emc = edit("emc");
    edh = edit("edh");
    eyx = edit("eyx");
    ewz = edit("ewz");
    edz = edit("edz");
    form->addRow(QStringLiteral("公司名称"), emc);
    form->addRow(QStringLiteral("公司电话"), edh);
    form->addRow(QStringLiteral("电子邮箱"), eyx);
    form->addRow(QStringLiteral("公司网址"), ewz);
    form->addRow(QStringLiteral("公司地址"), edz);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    butbc = namedButton("butbc", QStringLiteral("保存 [F9]"), this);
    BUTqx = namedButton("BUTqx", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(butbc);
    buttons->addWidget(BUTqx);
    root->addLayout(buttons);
    connect(butbc, &QPushButton::clicked, this, &CompanyInfoWindow::save);
    connect(BUTqx, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    enter->chain({emc, edh, eyx, ewz, edz, butbc});
    for (QWidget* w : std::initializer_list<QWidget*>{emc, edh, eyx, ewz, edz, butbc, BUTqx}) w->installEventFilter(this);
    try {
        const CompanyInfo c = readCompanyInfo(db);
        emc->setText(c.name);
        edh->setText(c.phone);
        eyx->setText(c.email);
        ewz->setText(c.web);
        edz->setText(c.address);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    emc->setFocus();
}

void CompanyInfoWindow::save()
{
    if (!saveCompanyInfo(m_db, {emc->text(), edh->text(), eyx->text(), ewz->text(), edz->text()})) {
        AskOrTell(QStringLiteral("b"), kChangeFailed);
        return;
    }
    AskOrTell(QStringLiteral("b"), QStringLiteral("保存成功！"));
}

bool CompanyInfoWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, butbc}, {Qt::Key_Escape, BUTqx}}))
        return true;
    return QDialog::eventFilter(watched, e);
}

HomePage::HomePage(QSqlDatabase db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("Tflogo"));
    BitBtn1 = namedButton("BitBtn1", QStringLiteral("设置"), this);
    BitBtn1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &HomePage::openCompanyInfo);
}

void HomePage::openCompanyInfo()
{
    showModal(new CompanyInfoWindow(m_db, this), opener);
}

void HomePage::paintEvent(QPaintEvent*)
{
    // The picture: a calm gradient with the program's name, drawn to the page's size.
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x23, 0xA5, 0xBB));
    g.setColorAt(1, QColor(0xF4, 0xF8, 0xFB));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 0, 0, -height() / 3), Qt::AlignCenter, QStringLiteral("系统设置"));
}

} // namespace lume::settings
