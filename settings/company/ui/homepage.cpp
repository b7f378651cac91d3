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
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Lets the user edit the company's details in a dialog, and paints the home page that can open it.
// The dialog reads the stored details while it is being built, and save() hands all five fields to
// saveCompanyInfo at once, then reports the result. HomePage makes a new dialog for each opening,
// so the fields start from what is stored at that moment. Both classes keep the session by
// reference, so it must outlive them.
CompanyInfoWindow::CompanyInfoWindow(const SettingsSession& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfgsxx"));
    setWindowTitle(QStringLiteral("公司信息"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The name given here is also how save() finds a refused field, so it has to agree with the
    // field names saveCompanyInfo returns.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    nameEdit = edit("emc");
    phoneEdit = edit("edh");
    emailEdit = edit("eyx");
    websiteEdit = edit("ewz");
    addressEdit = edit("edz");
    form->addRow(QStringLiteral("公司名称"), nameEdit);
    form->addRow(QStringLiteral("公司电话"), phoneEdit);
    form->addRow(QStringLiteral("电子邮箱"), emailEdit);
    form->addRow(QStringLiteral("公司网址"), websiteEdit);
    form->addRow(QStringLiteral("公司地址"), addressEdit);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    saveButton = namedButton("butbc", QStringLiteral("保存 [F9]"), this);
    cancelButton = namedButton("BUTqx", QStringLiteral("取消[Esc]"), this);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &CompanyInfoWindow::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    enter->chain({nameEdit, phoneEdit, emailEdit, websiteEdit, addressEdit, saveButton});
    // Key presses go to the widget that has the focus, so each one is watched for F9 and Escape.
    // Both buttons must exist by now, because eventFilter() uses their pointers.
    for (QWidget* w : std::initializer_list<QWidget*>{nameEdit, phoneEdit, emailEdit, websiteEdit, addressEdit,
                                                      saveButton, cancelButton})
        w->installEventFilter(this);
    // A failed read is reported and the dialog still opens, with its fields left empty.
    try {
        const CompanyInfo c = readCompanyInfo(session.db);
        nameEdit->setText(c.name);
        phoneEdit->setText(c.phone);
        emailEdit->setText(c.email);
        websiteEdit->setText(c.web);
        addressEdit->setText(c.address);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    nameEdit->setFocus();
}

void CompanyInfoWindow::save()
{
    // The values are matched by position: name, phone, e-mail, website, address. Swapping two of
    // them would still compile, since all are strings.
    const CompanyInfoSave r = saveCompanyInfo(
        m_session, {nameEdit->text(), phoneEdit->text(), emailEdit->text(), websiteEdit->text(), addressEdit->text()});
    if (!r) {
        AskOrTell(QStringLiteral("b"), r.message);
        // A refusal may name no field, or one that is not a line edit here; the focus then stays
        // where it is.
        if (!r.field.isEmpty())
            if (auto* field = findChild<QLineEdit*>(r.field)) field->setFocus();
        return;
    }
    // Saving does not close the dialog; the cancel button or Escape does that.
    AskOrTell(QStringLiteral("b"), QStringLiteral("保存成功！"));
}

bool CompanyInfoWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true uses up the key, so Escape acts through the cancel button alone and is not
    // handled again by the dialog.
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, saveButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    return QDialog::eventFilter(watched, e);
}

HomePage::HomePage(const SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tflogo"));
    settingsButton = namedButton("BitBtn1", QStringLiteral("设置"), this);
    settingsButton->hide();
    connect(settingsButton, &QPushButton::clicked, this, &HomePage::openCompanyInfo);
}

void HomePage::openCompanyInfo()
{
    // The opener is passed on as it is when the button is clicked, so it can be set after the page
    // is built.
    showModal(new CompanyInfoWindow(m_session, this), opener);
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
    // Cutting a third off the bottom raises the centred title. On a page 600 high the rectangle is
    // 400 high, so the text is centred near 200 instead of 300.
    p.drawText(rect().adjusted(0, 0, 0, -height() / 3), Qt::AlignCenter, QStringLiteral("系统设置"));
}

} // namespace lume::settings
