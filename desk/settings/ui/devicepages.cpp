// The device and rules pages of the settings window.
#include "desk/settings/ui/devicepages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/settings/businessrules.h"
#include "desk/settings/stationdevices.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

namespace {

// Builds three settings pages and moves their values between widgets and stored settings. The
// constructors lay out and wire the widgets, load() fills them, and save() collects them again and
// reports the outcome in message boxes. The two device pages work on a StationDevices record; the
// rules page and the text-message part of the first page go through the session's database. Once
// the writing is done, a page that holds a session refreshes it before running the m_saved
// callback, so the callback meets the reloaded session. The port lists share one mapping: list row
// plus one is the port number.
template <class W>
W* item(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Fills a list with COM1 to COM9 in ascending order. selectPort() and portOf() work by row
// position and not by the caption, so a gap or another order here would make them pick the wrong
// port.
QComboBox* ports(const char* name, QWidget* parent)
{
    auto* c = item(new QComboBox(parent), name);
    for (int i = 1; i <= 9; ++i) c->addItem(QStringLiteral("COM%1").arg(i));
    return c;
}

// The port list at port - 1; none for a port out of range.
void selectPort(QComboBox* c, int port) { c->setCurrentIndex(port >= 1 && port <= c->count() ? port - 1 : -1); }
// The reverse of selectPort(): COM3 sits at row 2 and gives 3. With nothing selected it gives 1,
// so a stored port of 12, which the list cannot show, is saved as 1 the next time the page is
// saved.
int portOf(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentIndex() + 1 : 1; }

const QString kDeviceSaved = QStringLiteral("保存成功！");

} // namespace

// ---- 其它外接设备设置 -------------------------------------------------------

ExternalDevicesPage::ExternalDevicesPage(Session& session, std::function<void()> saved, QWidget* parent)
    : QWidget(parent), m_session(session), m_saved(std::move(saved))
{
    // The constructor leaves the widgets at their start values and does not read the stored
    // settings; they come in with load().
    auto* v = new QVBoxLayout(this);
    auto* pole = new QGroupBox(QStringLiteral("客显设置"), this);
    auto* ph = new QHBoxLayout(pole);
    poleDisplayBox = item(new QCheckBox(QStringLiteral("启用客显功能，通讯端口"), pole), "CBX_kx");
    poleDisplayPort = ports("CBX_com", pole);
    ph->addWidget(poleDisplayBox);
    ph->addWidget(poleDisplayPort);
    v->addWidget(pole);

    auto* reader = new QGroupBox(QStringLiteral("会员卡读卡器"), this);
    auto* rh = new QHBoxLayout(reader);
    cardReaderBox = item(new QCheckBox(QStringLiteral("启用卡管理会员,卡类型"), reader), "CheckBoxHYK");
    cardTypeBox = item(new QComboBox(reader), "com_hy");
    // The row is the stored code: row 0 is written to HYKLX as 0 and row 1 as 1. New card types
    // belong at the end, or existing settings would change meaning.
    cardTypeBox->addItems({QStringLiteral("IC卡"), QStringLiteral("RF卡")});
    cardReaderPort = ports("com_hyport", reader);
    rh->addWidget(cardReaderBox);
    rh->addWidget(cardTypeBox);
    rh->addWidget(new QLabel(QStringLiteral("通讯端口"), reader));
    rh->addWidget(cardReaderPort);
    v->addWidget(reader);

    auto* caller = new QGroupBox(QStringLiteral("来电显示盒"), this);
    auto* ch = new QHBoxLayout(caller);
    callerIdBox = item(new QCheckBox(QStringLiteral("启用电话来电显示功能"), caller), "CheckBoxLDXS");
    ch->addWidget(callerIdBox);
    ch->addWidget(new QLabel(QStringLiteral("（需配备专用硬件设备）"), caller));
    v->addWidget(caller);

    auto* power = new QGroupBox(QStringLiteral("智能电源控制器"), this);
    auto* wh = new QHBoxLayout(power);
    powerControllerBox = item(new QCheckBox(QStringLiteral("启用电源控制器,品牌型号"), power), "CheckBoxPower");
    powerModelBox = item(new QComboBox(power), "com_power");
    powerControllerPort = ports("com_powerport", power);
    wh->addWidget(powerControllerBox);
    wh->addWidget(powerModelBox);
    wh->addWidget(new QLabel(QStringLiteral("通讯端口"), power));
    wh->addWidget(powerControllerPort);
    v->addWidget(power);

    auto* drawer = new QGroupBox(QStringLiteral("钱箱设置"), this);
    auto* dg = new QGridLayout(drawer);
    drawerByCommandButton = item(new QRadioButton(QStringLiteral("通过指令打开钱箱"), drawer), "RB_Qxzl");
    drawerCommandEdit = item(new QLineEdit(QStringLiteral("默认指令"), drawer), "EtQxzl");
    defaultCommandButton = namedButton("BtnQxmrzl", QStringLiteral("默认指令"), drawer);
    drawerByProgramButton = item(new QRadioButton(QStringLiteral("通过钱箱驱动文件打开钱箱"), drawer), "RB_Qxqd");
    drawerProgramEdit = item(new QLineEdit(drawer), "EtQxqd");
    // The path is not typed by hand. It comes from load() or from the file chooser behind the
    // browse button.
    drawerProgramEdit->setReadOnly(true);
    browseProgramButton = namedButton("BtnQxqdSel", QStringLiteral("浏览"), drawer);
    dg->addWidget(drawerByCommandButton, 0, 0);
    dg->addWidget(drawerCommandEdit, 0, 1);
    dg->addWidget(defaultCommandButton, 0, 2);
    dg->addWidget(drawerByProgramButton, 1, 0);
    dg->addWidget(drawerProgramEdit, 1, 1);
    dg->addWidget(browseProgramButton, 1, 2);
    // shown without an action: disabled, as elsewhere
    QPushButton* drawerTest = namedButton("BtnQxcs", QStringLiteral("测试"), drawer);
    drawerTest->setEnabled(false);
    dg->addWidget(drawerTest, 2, 2);
    v->addWidget(drawer);

    smsBox = item(new QCheckBox(QStringLiteral("短信设置"), this), "CBXDxsz");
    v->addWidget(smsBox);
    // the account is shown as the desk runs it; its fields are not edited here
    auto* sms = new QGroupBox(this);
    sms->setObjectName(QStringLiteral("GroupDx"));
    sms->setEnabled(false);
    auto* sg = new QGridLayout(sms);
    smsUserEdit = item(new QLineEdit(sms), "EtDxYhmc");
    smsPasswordEdit = item(new QLineEdit(sms), "EtDxYhmm");
    smsPasswordEdit->setEchoMode(QLineEdit::Password);
    smsPrefixButton = item(new QRadioButton(QStringLiteral("短信前缀内容"), sms), "RB1");
    smsSuffixButton = item(new QRadioButton(QStringLiteral("短信后缀内容"), sms), "RB2");
    // Radio buttons exclude each other among siblings of one parent. The drawer pair lives in its
    // own group box, so checking one here leaves the drawer choice alone.
    smsPrefixButton->setChecked(true);
    smsAffixEdit = item(new QLineEdit(sms), "EtDxhz");
    sg->addWidget(new QLabel(QStringLiteral("企业用户名称："), sms), 0, 0);
    sg->addWidget(smsUserEdit, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("企业用户密码："), sms), 1, 0);
    sg->addWidget(smsPasswordEdit, 1, 1);
    sg->addWidget(smsPrefixButton, 2, 0);
    sg->addWidget(smsSuffixButton, 2, 1);
    sg->addWidget(smsAffixEdit, 3, 0, 1, 2);
    // Rows 0 to 3 are taken by the fields above, so the notes start at row 4 and take one row each
    // across both columns.
    int r = 4;
    for (const char* note : {"短信功能使用说明：", "（1）联系供货商获取企业用户名称和密码；",
                             "（2）使用短信功能的电脑需要连接互联网；", "（3）储值会员结账时会短信提示储值消费以及余额；",
                             "（4）客户预订成功时，会短信提醒客户相关预订信息。",
                             "（5）短信前缀、后缀内容不能输入空格或特殊符号。"})
        sg->addWidget(new QLabel(QString::fromUtf8(note), sms), r++, 0, 1, 2);
    v->addWidget(sms);

    saveButton = namedButton("BtnSaveElseSb", QStringLiteral("保存【F9】"), this);
    v->addWidget(saveButton, 0, Qt::AlignRight);

    connect(poleDisplayBox, &QCheckBox::toggled, poleDisplayPort, &QWidget::setEnabled);
    connect(cardReaderBox, &QCheckBox::toggled, this, [this](bool on) {
        cardTypeBox->setEnabled(on);
        cardReaderPort->setEnabled(on);
    });
    connect(powerControllerBox, &QCheckBox::toggled, this, [this](bool on) {
        powerModelBox->setEnabled(on);
        powerControllerPort->setEnabled(on);
    });
    // Listening to one of the two radio buttons is enough. Choosing the program button unchecks
    // this one, which emits toggled(false) and swaps the enabled fields.
    connect(drawerByCommandButton, &QRadioButton::toggled, this, [this](bool byCommand) {
        drawerCommandEdit->setEnabled(byCommand);
        defaultCommandButton->setEnabled(byCommand);
        drawerProgramEdit->setEnabled(!byCommand);
        browseProgramButton->setEnabled(!byCommand);
    });
    connect(defaultCommandButton, &QPushButton::clicked, this,
            [this] { drawerCommandEdit->setText(QStringLiteral("默认指令")); });
    // The chooser is held as a function so that setFileChooser() can put another in its place. An
    // empty result means the user cancelled.
    m_choose = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("驱动文件(*.EXE *.exe);;驱动文件(*.COM *.com);;所有文件(*)"));
    };
    connect(browseProgramButton, &QPushButton::clicked, this, [this] {
        const QString file = m_choose ? m_choose() : QString();
        // A cancelled choice keeps the path that is already there.
        if (!file.isEmpty()) drawerProgramEdit->setText(file);
    });
    connect(saveButton, &QPushButton::clicked, this, &ExternalDevicesPage::save);
    // Comes after the connections on purpose: the change from unchecked to checked runs the
    // handler above, which leaves the command fields enabled and the program fields disabled from
    // the start.
    drawerByCommandButton->setChecked(true);
}

// Copies the stored device settings and the session's text-message settings into the widgets. The
// device part is read afresh on each call, while the text-message part shows what the session
// holds at that moment.
void ExternalDevicesPage::load()
{
    const StationDevices d = readStationDevices();
    poleDisplayBox->setChecked(d.QyKx);
    // Set by hand because toggled is emitted on a change alone. A new check box is already
    // unchecked, so setChecked(false) would send nothing and the port list would stay enabled as
    // it was created. The card reader and power controller below need the same.
    poleDisplayPort->setEnabled(d.QyKx);
    selectPort(poleDisplayPort, d.KxCOM);
    cardReaderBox->setChecked(d.QyHYK);
    cardTypeBox->setEnabled(d.QyHYK);
    cardReaderPort->setEnabled(d.QyHYK);
    // A code other than 0 or 1 shows no selection instead of a wrong card type. save() turns that
    // empty selection into 0.
    cardTypeBox->setCurrentIndex(d.HYKLX == 0 || d.HYKLX == 1 ? d.HYKLX : -1);
    selectPort(cardReaderPort, d.HYKCOM);
    callerIdBox->setChecked(d.QyLDXS);
    powerControllerBox->setChecked(d.QyPower);
    powerModelBox->setEnabled(d.QyPower);
    powerControllerPort->setEnabled(d.QyPower);
    // The model is matched by its text, so a name that is not in the list leaves the list without
    // a selection.
    powerModelBox->setCurrentIndex(powerModelBox->findText(d.PowerLx));
    selectPort(powerControllerPort, d.PowerCOM);
    (d.QxOpenFs != 0 ? drawerByProgramButton : drawerByCommandButton)->setChecked(true);
    drawerCommandEdit->setText(d.Qxzl);
    drawerProgramEdit->setText(d.QxqdPath);
    const SmsSettings& sms = m_session.sms;
    smsBox->setChecked(sms.DxSet_QyJzdx == u"Y");
    smsUserEdit->setText(sms.DxSet_Yhmc);
    smsPasswordEdit->setText(sms.DxSet_Yhmm);
    (sms.DxSet_DxQhzbs == 0 ? smsPrefixButton : smsSuffixButton)->setChecked(true);
    smsAffixEdit->setText(sms.DxSet_Dxhz);
}

// Brings the running desk in line after a save: the session's device settings are loaded again
// before the callback runs. With the text-message switch at anything but "Y", the account name and
// password are also dropped from the session in memory.
void ExternalDevicesPage::follow()
{
    loadDevices(m_session);
    if (m_session.sms.DxSet_QyJzdx != u"Y") {
        m_session.sms.DxSet_Yhmc.clear();
        m_session.sms.DxSet_Yhmm.clear();
    }
    if (m_saved) m_saved();
}

// Saves in two steps, first the station's devices and then the text-message switch in the
// database. The steps are independent: a device failure is reported and the switch is still saved,
// but a refusal ends the save before the switch is written.
void ExternalDevicesPage::save()
{
    // Checked before anything is written, so a missing account name leaves both the device
    // settings and the switch as they were.
    if (smsBox->isChecked() && smsUserEdit->text().trimmed().isEmpty()) {
        showInfo(kNoSmsUser);
        return;
    }
    // Starts from the stored record, so that fields without a widget on this page, such as those
    // of the door lock, keep their values in it.
    StationDevices d = readStationDevices();
    d.QyKx = poleDisplayBox->isChecked();
    d.KxCOM = portOf(poleDisplayPort);
    d.QyHYK = cardReaderBox->isChecked();
    d.HYKLX = qMax(0, cardTypeBox->currentIndex());
    d.HYKCOM = portOf(cardReaderPort);
    d.QyLDXS = callerIdBox->isChecked();
    d.QyPower = powerControllerBox->isChecked();
    d.PowerLx = powerModelBox->currentText();
    d.PowerCOM = portOf(powerControllerPort);
    d.QxOpenFs = drawerByProgramButton->isChecked() ? 1 : 0;
    // Applies when the drawer opens by command. A blank command is replaced in the edit itself, so
    // the user sees the same text that the next line stores; when the drawer opens by program, a
    // blank command is stored as it is.
    if (d.QxOpenFs == 0 && drawerCommandEdit->text().trimmed().isEmpty())
        drawerCommandEdit->setText(QStringLiteral("默认指令"));
    d.Qxzl = drawerCommandEdit->text();
    d.QxqdPath = drawerProgramEdit->text();
    const DeviceSave out = saveExternalDevices(d);
    for (const QString& failure : out.failures) showInfo(failure);
    // On a refusal the focus goes to the drawer program. follow() still runs, so the session and
    // the callback reflect whatever the stored settings are now.
    if (!out.refusal.isEmpty()) {
        showInfo(out.refusal);
        drawerProgramEdit->setFocus();
        follow();
        return;
    }
    // Counts the device failures already shown; a failed switch adds one more. With two device
    // failures and a failed switch the count is 3, and the closing success message is left out.
    int failures = out.failures.size();
    SmsSwitch sms;
    sms.on = smsBox->isChecked();
    sms.user = smsUserEdit->text();
    sms.password = smsPasswordEdit->text();
    // 0 puts the text before the message and 1 after it, the same code that load() reads from
    // DxSet_DxQhzbs.
    sms.signaturePlace = smsPrefixButton->isChecked() ? 0 : 1;
    sms.signature = smsAffixEdit->text();
    if (!saveSmsSwitch(m_session.db, sms).ok()) {
        showInfo(QStringLiteral("保存【短息设置】失败！"));
        ++failures;
    }
    // Runs after partial failures too, because the parts that were saved must still reach the
    // session.
    follow();
    if (failures == 0) showInfo(kDeviceSaved);
}

// ---- 其它设备 ---------------------------------------------------------------

OtherDevicesPage::OtherDevicesPage(std::function<void()> saved, QWidget* parent)
    : QWidget(parent), m_saved(std::move(saved))
{
    auto* v = new QVBoxLayout(this);
    auto* ids = new QGroupBox(QStringLiteral("二代身份证阅读设备"), this);
    auto* ih = new QHBoxLayout(ids);
    idCardReaderBox = item(new QCheckBox(QStringLiteral("USB口二代身份证阅读器"), ids), "com_sfz_dkq");
    idCardScannerBox = item(new QCheckBox(QStringLiteral("使用华紫光身份证扫描仪"), ids), "com_sfz_smy");
    ih->addWidget(idCardReaderBox);
    ih->addWidget(idCardScannerBox);
    v->addWidget(ids);

    doorLockBox = item(new QCheckBox(QStringLiteral("启用门锁发卡器"), this), "CheckBoxQyms");
    v->addWidget(doorLockBox);
    lockGroup = new QGroupBox(this);
    auto* lg = new QGridLayout(lockGroup);
    doorLockBrandBox = item(new QComboBox(lockGroup), "com_mspp");
    // save() hands the brand on by its text, so rewording this entry changes what is passed to
    // saveOtherDevices().
    doorLockBrandBox->addItem(QStringLiteral("标准门锁"));
    doorLockPort = ports("com_msport", lockGroup);
    doorLockIdEdit = item(new QLineEdit(lockGroup), "com_mslab");
    doorLockPasswordEdit = item(new QLineEdit(lockGroup), "com_mspass");
    doorLockPasswordEdit->setEchoMode(QLineEdit::Password);
    lg->addWidget(new QLabel(QStringLiteral("门锁品牌"), lockGroup), 0, 0);
    lg->addWidget(doorLockBrandBox, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("通讯端口"), lockGroup), 1, 0);
    lg->addWidget(doorLockPort, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("门锁标识"), lockGroup), 2, 0);
    lg->addWidget(doorLockIdEdit, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("门锁密码"), lockGroup), 3, 0);
    lg->addWidget(doorLockPasswordEdit, 3, 1);
    v->addWidget(lockGroup);

    // never shown: written back as loaded
    phoneBillingBox = item(new QCheckBox(QStringLiteral("启用电话计费功能"), this), "CheckBoxQydh");
    phoneBillingTypeBox = item(new QComboBox(this), "com_dh");
    phoneBillingPathEdit = item(new QLineEdit(this), "com_dhpath");
    lockerBox = item(new QCheckBox(QStringLiteral("启用柜锁发卡器"), this), "CheckBoxQygs");
    lockerBrandBox = item(new QComboBox(this), "com_yg");
    lockerPort = ports("com_ygport", this);
    lockerIdEdit = item(new QLineEdit(this), "com_yglab");
    lockerPasswordEdit = item(new QLineEdit(this), "com_ygpass");
    for (QWidget* w : {static_cast<QWidget*>(phoneBillingBox), static_cast<QWidget*>(phoneBillingTypeBox),
                       static_cast<QWidget*>(phoneBillingPathEdit), static_cast<QWidget*>(lockerBox),
                       static_cast<QWidget*>(lockerBrandBox), static_cast<QWidget*>(lockerPort),
                       static_cast<QWidget*>(lockerIdEdit), static_cast<QWidget*>(lockerPasswordEdit)})
        w->hide();

    saveButton = namedButton("Button2", QStringLiteral("保存【F9】"), this);
    v->addStretch();
    v->addWidget(saveButton, 0, Qt::AlignRight);
    // Disabling the group disables the brand, port, identifier and password together, since Qt
    // passes that state on to child widgets. Their contents stay, and save() still collects them
    // when the lock is switched off.
    connect(doorLockBox, &QCheckBox::toggled, lockGroup, &QWidget::setEnabled);
    connect(saveButton, &QPushButton::clicked, this, &OtherDevicesPage::save);
    // The check box starts unchecked and has sent no signal yet, so the group is disabled here to
    // match it.
    lockGroup->setEnabled(false);
}

// Fills the visible and the hidden widgets from one fresh read of the station's settings. The
// hidden ones have to be filled as well, because save() takes their values from the widgets.
void OtherDevicesPage::load()
{
    const StationDevices d = readStationDevices();
    phoneBillingBox->setChecked(d.QyDhjf);
    phoneBillingTypeBox->setCurrentIndex(phoneBillingTypeBox->findText(d.Dhlx));
    phoneBillingPathEdit->setText(d.DhPath);
    idCardReaderBox->setChecked(d.QySfz2);
    idCardScannerBox->setChecked(d.QySfz);
    doorLockBox->setChecked(d.QyMS);
    lockGroup->setEnabled(d.QyMS);
    QStringList brands;
    // lockBrandIndex() is given the captions in list order, so the index it returns can be used as
    // a row of this list.
    for (int i = 0; i < doorLockBrandBox->count(); ++i) brands << doorLockBrandBox->itemText(i);
    doorLockBrandBox->setCurrentIndex(lockBrandIndex(brands, d.QyMSLX));
    selectPort(doorLockPort, d.QyMSCOM);
    doorLockIdEdit->setText(d.QyMSBS);
    doorLockPasswordEdit->setText(d.QyMSMM);
    lockerBox->setChecked(d.QyGS);
    lockerBrandBox->setCurrentIndex(lockerBrandBox->findText(d.QyGSLX));
    selectPort(lockerPort, d.QyGSCOM);
    lockerIdEdit->setText(d.QyGSBS);
    lockerPasswordEdit->setText(d.QyGSMM);
}

void OtherDevicesPage::save()
{
    // Begins with the stored record, so the fields edited on the external devices page, such as
    // the pole display and the cash drawer, keep the values just read.
    StationDevices d = readStationDevices();
    d.QyDhjf = phoneBillingBox->isChecked();
    d.Dhlx = phoneBillingTypeBox->currentText();
    d.DhPath = phoneBillingPathEdit->text();
    d.QySfz2 = idCardReaderBox->isChecked();
    d.QySfz = idCardScannerBox->isChecked();
    d.QyMS = doorLockBox->isChecked();
    d.QyMSCOM = portOf(doorLockPort);
    d.QyMSBS = doorLockIdEdit->text();
    d.QyMSMM = doorLockPasswordEdit->text();
    d.QyGS = lockerBox->isChecked();
    d.QyGSLX = lockerBrandBox->currentText();
    d.QyGSCOM = portOf(lockerPort);
    d.QyGSBS = lockerIdEdit->text();
    d.QyGSMM = lockerPasswordEdit->text();
    // The lock brand travels as a separate text and not in the record: d.QyMSLX still holds the
    // stored value at this point, which differs from the selection when the user has picked
    // another brand.
    const DeviceSave out = saveOtherDevices(d, doorLockBrandBox->currentText());
    for (const QString& failure : out.failures) showInfo(failure);
    // The callback runs whether or not some parts failed. The success message below depends on
    // out.ok(), so a partial failure shows its own messages and no success.
    if (m_saved) m_saved();
    if (out.ok()) showInfo(kDeviceSaved);
}

// ---- 其它设置 ---------------------------------------------------------------

RulesPage::RulesPage(Session& session, std::function<void()> saved, QWidget* parent)
    : QWidget(parent), m_session(session), m_saved(std::move(saved))
{
    auto* v = new QVBoxLayout(this);
    // Adds a titled box to the page and gives it a vertical layout straight away. check() relies
    // on that layout, as it adds its boxes through g->layout().
    auto group = [&](const QString& title) {
        auto* g = new QGroupBox(title, this);
        new QVBoxLayout(g);
        v->addWidget(g);
        return g;
    };
    auto check = [](QGroupBox* g, const char* name, const char* caption) {
        auto* c = item(new QCheckBox(QString::fromUtf8(caption), g), name);
        g->layout()->addWidget(c);
        return c;
    };
    QGroupBox* card = group(QStringLiteral("会员刷卡设置"));
    swipeOnlyBox = check(card, "check_hy_sk", "禁止手工输入会员卡号");
    QGroupBox* open = group(QStringLiteral("开台设置"));
    managerRequiredBox = check(open, "checkKtFws", "开单时必须输入营销经理");
    clickOpensRoomBox = check(open, "CheckBoxClickKt", "鼠标单击可供房间时，执行开房操作");
    QGroupBox* order = group(QStringLiteral("点菜设置"));
    freeQuantityChangeBox = check(order, "Check_jd_xgsl", "允许对已点菜品任意修改数量或删除");
    order->layout()->addWidget(new QLabel(QStringLiteral("（会导致收银员作弊和后厨打印单数量不一致，谨慎使用）"), order));
    QGroupBox* checkout = group(QStringLiteral("结账、反结账设置"));
    cleaningAfterCheckoutBox = check(checkout, "check_jz_ctzt", "结账后房间变为【清理】状态");
    speakAmountBox = check(checkout, "checkYybb", "结账时语音播报应收金额");
    roundAmountBox = check(checkout, "CheckMlSswr", "结账金额自动四舍五入");
    auto* trunc = new QHBoxLayout;
    truncateAmountBox = item(new QCheckBox(QStringLiteral("结账金额取整，精确到"), checkout), "CheckMlQz");
    truncateDigitBox = item(new QComboBox(checkout), "CBXQzws");
    truncateDigitBox->addItems({QStringLiteral("个位"), QStringLiteral("十位")});
    trunc->addWidget(truncateAmountBox);
    trunc->addWidget(truncateDigitBox);
    // layout() returns a plain QLayout, which has no addLayout(). The cast holds because group()
    // gave this box a QVBoxLayout.
    static_cast<QVBoxLayout*>(checkout->layout())->addLayout(trunc);
    QGroupBox* audit = group(QStringLiteral("夜审设置"));
    automaticAuditButton = item(new QRadioButton(QStringLiteral("自动夜审"), audit), "check_zdys");
    manualAuditButton = item(new QRadioButton(QStringLiteral("手动夜审"), audit), "check_sdys");
    auditTimeEdit = item(new QTimeEdit(audit), "dateyssj");
    auditTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    audit->layout()->addWidget(automaticAuditButton);
    audit->layout()->addWidget(manualAuditButton);
    audit->layout()->addWidget(new QLabel(QStringLiteral("夜审时间"), audit));
    audit->layout()->addWidget(auditTimeEdit);
    automaticAuditButton->setChecked(true);

    saveButton = namedButton("BtnElseSz", QStringLiteral("保存【F9】"), this);
    v->addWidget(saveButton, 0, Qt::AlignRight);

    // the two roundings exclude each other
    connect(truncateAmountBox, &QCheckBox::toggled, this, [this](bool on) {
        truncateDigitBox->setEnabled(on);
        // Unticking the other box makes it emit toggled(false), and both handlers change their
        // counterpart only when switched on, so the two cannot call each other endlessly. Ticking
        // rounding while truncation is on also disables the digit list through this handler.
        if (on) roundAmountBox->setChecked(false);
    });
    connect(roundAmountBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) truncateAmountBox->setChecked(false);
    });
    connect(saveButton, &QPushButton::clicked, this, &RulesPage::save);
    // No toggle has happened yet, so the digit list is disabled by hand to match the unticked box.
    truncateDigitBox->setEnabled(false);
    truncateDigitBox->setCurrentIndex(0);
}

void RulesPage::load()
{
    BusinessRules r;
    try {
        r = readBusinessRules(m_session.db);
    } catch (const DbError&) {
        // When the rules cannot be read, the widgets keep what they showed before; no part of an
        // unfinished read reaches them.
        return;
    }
    swipeOnlyBox->setChecked(r.noTypedCardNumbers);
    managerRequiredBox->setChecked(r.salesManagerAtOpening);
    clickOpensRoomBox->setChecked(r.singleClickOpens);
    freeQuantityChangeBox->setChecked(r.changeOrderedItems);
    cleaningAfterCheckoutBox->setChecked(r.cleanAfterCheckout);
    speakAmountBox->setChecked(r.speakAmount);
    roundAmountBox->setChecked(r.roundAmount);
    // The order decides when both roundings are stored as on. Rounding is ticked first, then
    // ticking truncation fires the handler that unticks it, so the page shows truncation alone.
    truncateAmountBox->setChecked(r.truncateAmount);
    // Row 0 is the ones digit and row 1 the tens digit; the row number itself is the stored value.
    truncateDigitBox->setCurrentIndex(r.truncateDigit);
    (r.automaticAudit ? automaticAuditButton : manualAuditButton)->setChecked(true);
    // Expects a form such as "23:30:00". Text that does not parse gives an invalid time, which
    // setTime() ignores, so the edit keeps its former time.
    auditTimeEdit->setTime(QTime::fromString(r.auditTime, QStringLiteral("HH:mm:ss")));
}

// Builds a new rules record and sets in it the fields that load() shows. A rule added to the page
// has to be added in both methods, or saving would write its default value.
void RulesPage::save()
{
    BusinessRules r;
    r.noTypedCardNumbers = swipeOnlyBox->isChecked();
    r.salesManagerAtOpening = managerRequiredBox->isChecked();
    r.singleClickOpens = clickOpensRoomBox->isChecked();
    r.changeOrderedItems = freeQuantityChangeBox->isChecked();
    r.cleanAfterCheckout = cleaningAfterCheckoutBox->isChecked();
    r.speakAmount = speakAmountBox->isChecked();
    r.roundAmount = roundAmountBox->isChecked();
    r.truncateAmount = truncateAmountBox->isChecked();
    r.truncateDigit = qMax(0, truncateDigitBox->currentIndex());
    r.automaticAudit = automaticAuditButton->isChecked();
    r.auditTime = auditTimeEdit->time().toString(QStringLiteral("HH:mm:ss"));
    // A failed save stops here: the session keeps its present options, the callback does not run
    // and the page keeps the user's input.
    if (!saveBusinessRules(m_session.db, r).ok()) {
        showInfo(QStringLiteral("保存失败！"));
        return;
    }
    // Must come before the callback, which would otherwise meet the session as it was before the
    // save.
    loadOptions(m_session);
    if (m_saved) m_saved();
    showInfo(QStringLiteral("保存成功！"));
}

} // namespace lume::desk::settings
