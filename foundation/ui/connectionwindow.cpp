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

// Lets the user choose a site and server, then saves them to the query ini and connects. The first
// show fills the lists and boxes from the database and m_values. OK gathers the input into a copy
// and follows one of two orders: with writeOnlyAfterTest it connects, writes the file and then
// updates m_values; otherwise it writes, updates m_values and connects last. The dialog accepts
// only when both the write and the connection succeeded, and siteLoader, if set, runs just before
// the success message.
const QString kCaption = QStringLiteral("提示信息");

} // namespace

ConnectionWindow::ConnectionWindow(QSqlDatabase db, ConnectionValues& values, QWidget* parent)
    : QDialog(parent), m_db(db), m_values(values)
{
    setObjectName(QStringLiteral("Tfdlsz"));
    setWindowTitle(QStringLiteral("登录设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_group = new QGroupBox(QStringLiteral("设置信息"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_site = new QComboBox(m_group);
    m_site->setObjectName(QStringLiteral("esit"));
    m_site->setEditable(false);
    m_catalogue = new QComboBox(m_group);
    m_catalogue->setObjectName(QStringLiteral("ebill"));
    m_catalogue->setEditable(false);
    // This text stays in the box when fill cannot read the database.
    m_server = new QLineEdit(QStringLiteral("127.0.0.1"), m_group);
    m_server->setObjectName(QStringLiteral("elink"));
    m_password = new QLineEdit(m_group);
    m_password->setObjectName(QStringLiteral("epass"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout(m_group);
    form->addRow(QStringLiteral("工作站点"), m_site);
    form->addRow(QStringLiteral("选择账套"), m_catalogue);
    form->addRow(QStringLiteral("连接选择"), m_server);
    form->addRow(QStringLiteral("SA  密码"), m_password);

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("BtnOK"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* root = new QVBoxLayout(this);
    root->addWidget(m_group);
    root->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &ConnectionWindow::saveAndConnect);
    connect(m_cancelButton, &QPushButton::clicked, this, &ConnectionWindow::cancel);
}

ConnectionWindow::~ConnectionWindow() = default;

void ConnectionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; filling again would overwrite what the user has typed
    // or chosen.
    if (!m_filled) {
        m_filled = true;
        fill();
    }
}

void ConnectionWindow::fill()
{
    // Without a connection the first read fails and the window keeps its
    // initial texts and empty lists.
    QSqlQuery q = newQuery(m_db);
    if (!OpenSQL(q, QStringLiteral("select * from yydkf order by Yyd_bh"))) return;
    m_site->clear();
    while (q.next()) m_site->addItem(fieldText(q, QStringLiteral("yyd_bh")));
    // Reuses the query once the sites are read. A failure here leaves the sites listed, but the
    // server and password boxes keep their initial texts.
    if (!OpenWithParams(q, QStringLiteral("select * from account where Account_zt=:a1 order by account_date desc,Account_mc"),
                        {QStringLiteral("Y")}))
        return;
    m_catalogue->clear();
    while (q.next()) m_catalogue->addItem(fieldText(q, QStringLiteral("account_mc")));
    // Releases the result set, so the connection is not held by a finished read when OK
    // reconnects.
    q.finish();

    m_server->setText(m_values.server);
    m_password->setText(m_values.password);
    // The match covers the whole text and ignores case. A code that is not in the list gives -1,
    // which leaves nothing selected; saveAndConnect then reads an empty text and falls back to
    // 1001.
    m_site->setCurrentIndex(m_site->findText(m_values.siteCode, Qt::MatchFixedString));
    m_catalogue->setCurrentIndex(m_catalogue->findText(m_values.catalogue, Qt::MatchFixedString));
}

void ConnectionWindow::saveAndConnect()
{
    // Override cursors stack, so each path below restores this one exactly once, and does so
    // before a message waits for the user.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts from the current values, so whatever the window does not set is written back to the
    // file unchanged.
    ConnectionValues ini = m_values;
    ini.server = m_server->text().trimmed();
    ini.password = m_password->text().trimmed();
    ini.siteCode = m_site->currentText().trimmed();
    if (writeOnlyAfterTest) {
        const ConnectionValues before = m_values;
        // Must be read before the trial connection, which works on the same m_db and changes its
        // state.
        const bool wasOpen = m_db.isOpen();
        const bool connected = ConnectDatabase(m_db, ini.catalogue, ini.server, ini.password);
        QApplication::restoreOverrideCursor();
        if (!connected) {
            // The program keeps working on what it had.
            if (wasOpen) ConnectDatabase(m_db, before.catalogue, before.server, before.password);
            showInfo(QStringLiteral("连接失败！"), kCaption);
            return;
        }
        if (!writeQueryIni(queryIniPath(), ini)) {
            showInfo(QStringLiteral("保存失败！"), kCaption);
            return;
        }
        // Reached only after both the connection and the write succeeded; a failed trial leaves
        // m_values as it was.
        m_values.server = ini.server;
        m_values.password = ini.password;
        // The fallback applies after the write, so the file keeps the empty code while the running
        // program uses 1001.
        m_values.siteCode = ini.siteCode.isEmpty() ? QStringLiteral("1001") : ini.siteCode;
        // Runs after the connection is open and m_values is updated, with the fallback code if no
        // site was chosen.
        if (siteLoader) siteLoader(m_values.siteCode);
        showInfo(QStringLiteral("保存成功！"), kCaption);
        accept();
        return;
    }
    // In this order the settings are kept even if the connection then fails: the file and m_values
    // already hold the new ones, and the window stays open for another try.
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

void ConnectionWindow::cancel() { reject(); }

} // namespace lume
