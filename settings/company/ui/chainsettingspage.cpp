// The chain settings page.
#include "settings/company/ui/chainsettingspage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "settings/company/chainsettings.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Shows one chain row for editing and writes it back, with the program code as the key that ties
// reading and writing together. The code sits in a hidden label, which both load() and save()
// read, so changing that label's text moves the page to another row. Each show of the page loads
// the row again, and the save button runs save(). The session is held by reference and must
// outlive the page.
ChainSettingsPage::ChainSettingsPage(const SettingsSession& session, const QString& programCode, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFLsSet"));
    programLabel = new QLabel(programCode, this);
    programLabel->setObjectName(QStringLiteral("LblSoft"));
    programLabel->hide();
    auto* group = new QGroupBox(this);
    onBox = new QCheckBox(QStringLiteral("启用会员连锁"));
    onBox->setObjectName(QStringLiteral("CBXqyls"));
    serverEdit = new QLineEdit;
    serverEdit->setObjectName(QStringLiteral("edtZdSqlIp"));
    passwordEdit = new QLineEdit;
    passwordEdit->setObjectName(QStringLiteral("edtZdSqlMm"));
    // a password is never shown
    passwordEdit->setEchoMode(QLineEdit::Password);
    branchEdit = new QLineEdit;
    branchEdit->setObjectName(QStringLiteral("edtFdBs"));
    auto* hint = new QLabel(QStringLiteral("分店标识固定有四个字符(仅限英文字母和数字)组成,每个分店要确保标识唯一."));
    hint->setStyleSheet(QStringLiteral("color: red"));
    hint->setWordWrap(true);
    saveButton = new QPushButton(QStringLiteral("保存"));
    saveButton->setObjectName(QStringLiteral("BtnSave"));
    // The layout belongs to the group box, so the controls made without a parent above become the
    // group's children as their rows are added.
    auto* form = new QFormLayout(group);
    form->addRow(onBox);
    form->addRow(QStringLiteral("总店SQL服务器IP："), serverEdit);
    form->addRow(QStringLiteral("总店SQL服务器密码："), passwordEdit);
    form->addRow(QStringLiteral("分店标识："), branchEdit);
    form->addRow(hint);
    form->addRow(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    connect(saveButton, &QPushButton::clicked, this, &ChainSettingsPage::save);
}

void ChainSettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Text typed but not saved is replaced here whenever a stored row is found.
    load();
}

void ChainSettingsPage::load()
{
    ChainRow row;
    if (!loadChainRow(m_session.db, programLabel->text(), &row)) return;
    onBox->setChecked(row.on);
    serverEdit->setText(row.server);
    passwordEdit->setText(row.password);
    branchEdit->setText(row.branchId);
}

bool ChainSettingsPage::save()
{
    ChainRow row;
    row.programCode = programLabel->text();
    row.on = onBox->isChecked();
    row.server = serverEdit->text();
    row.password = passwordEdit->text();
    row.branchId = branchEdit->text();
    // The texts go over exactly as typed, without trimming; what is accepted is decided in
    // saveChainRow, not on this page.
    const ChainSaveResult r = saveChainRow(m_session, row);
    MessageRequest m;
    m.icon = r.error ? MsgIcon::Error : MsgIcon::Information;
    m.caption = chainMsg::Caption;
    m.text = r.message;
    messages().show(m);
    // The result names the control by its object name, so these literals must match the names set
    // in the constructor. Focus moves after the message has been requested.
    if (r.focus == u"edtZdSqlIp") serverEdit->setFocus();
    if (r.focus == u"edtFdBs") {
        branchEdit->setFocus();
        branchEdit->selectAll();
    }
    return r.saved;
}

} // namespace lume::settings
