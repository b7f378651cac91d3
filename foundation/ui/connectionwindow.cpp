// Connection settings window.
#include "foundation/ui/connectionwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/datamodule.h"

namespace lume {

namespace {

const QString kCaption = QStringLiteral("提示信息");

} // namespace

ConnectionWindow::ConnectionWindow(QSqlDatabase db, ConnectionValues& values, QWidget* parent)
    : QDialog(parent), m_db(db), m_values(values)
{
    setObjectName(QStringLiteral("Tfdlsz"));
    setWindowTitle(QStringLiteral("登录设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("设置信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    esit = new QComboBox(GroupBox1);
    esit->setObjectName(QStringLiteral("esit"));
    esit->setEditable(false);
    ebill = new QComboBox(GroupBox1);
    ebill->setObjectName(QStringLiteral("ebill"));
    ebill->setEditable(false);
    elink = new QLineEdit(QStringLiteral("127.0.0.1"), GroupBox1);
    elink->setObjectName(QStringLiteral("elink"));
    epass = new QLineEdit(GroupBox1);
    epass->setObjectName(QStringLiteral("epass"));
    epass->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("工作站点"), esit);
    form->addRow(QStringLiteral("选择账套"), ebill);
    form->addRow(QStringLiteral("连接选择"), elink);
    form->addRow(QStringLiteral("SA  密码"), epass);

    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(GroupBox1);
    root->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &ConnectionWindow::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &ConnectionWindow::BtnCancelClick);
}

ConnectionWindow::~ConnectionWindow() = default;

void ConnectionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_filled) {
        m_filled = true;
        FormShow();
    }
}

void ConnectionWindow::FormShow()
{
    // Without a connection the first read fails and the window keeps its
    // initial texts and empty lists.
    QSqlQuery q = newQuery(m_db);
    if (!OpenSQL(q, QStringLiteral("select * from yydkf order by Yyd_bh"))) return;
    esit->clear();
    while (q.next()) esit->addItem(fieldText(q, QStringLiteral("yyd_bh")));
    if (!OpenWithParams(q, QStringLiteral("select * from account where Account_zt=:a1 order by account_date desc"),
                        {QStringLiteral("Y")}))
        return;
    ebill->clear();
    while (q.next()) ebill->addItem(fieldText(q, QStringLiteral("account_mc")));
    q.finish();

    elink->setText(m_values.server);
    epass->setText(m_values.password);
    esit->setCurrentIndex(esit->findText(m_values.siteCode, Qt::MatchFixedString));
    ebill->setCurrentIndex(ebill->findText(m_values.catalogue, Qt::MatchFixedString));
}

void ConnectionWindow::BtnOKClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ConnectionValues ini = m_values;
    ini.server = elink->text().trimmed();
    ini.password = epass->text().trimmed();
    ini.siteCode = esit->currentText().trimmed();
    const bool written = writeQueryIni(queryIniPath(), ini);
    if (!written) {
        QApplication::restoreOverrideCursor();
        // Saying "保存成功！" over a file that was not written would mislead.
        showInfo(QStringLiteral("保存失败！"), kCaption);
        return;
    }
    ConnectionValues& v = m_values;
    v.server = ini.server;
    v.password = ini.password;
    v.siteCode = ini.siteCode.isEmpty() ? QStringLiteral("1001") : ini.siteCode;
    QApplication::restoreOverrideCursor();

    if (ConnectDatabase(m_db, v.catalogue, v.server, v.password)) {
        if (siteLoader) siteLoader(v.siteCode);
        showInfo(QStringLiteral("保存成功！"), kCaption);
        accept();
    } else {
        showInfo(QStringLiteral("连接失败！"), kCaption);
    }
}

void ConnectionWindow::BtnCancelClick() { reject(); }

} // namespace lume
