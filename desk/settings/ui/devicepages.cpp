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

template <class W>
W* item(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QComboBox* ports(const char* name, QWidget* parent)
{
    auto* c = item(new QComboBox(parent), name);
    for (int i = 1; i <= 9; ++i) c->addItem(QStringLiteral("COM%1").arg(i));
    return c;
}

// The port list at port - 1; none for a port out of range.
void selectPort(QComboBox* c, int port) { c->setCurrentIndex(port >= 1 && port <= c->count() ? port - 1 : -1); }
int portOf(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentIndex() + 1 : 1; }

const QString kDeviceSaved = QStringLiteral("保存成功！");

} // namespace

// ---- 其它外接设备设置 -------------------------------------------------------

ExternalDevicesPage::ExternalDevicesPage(Session& session, std::function<void()> saved, QWidget* parent)
    : QWidget(parent), m_session(session), m_saved(std::move(saved))
{
    auto* v = new QVBoxLayout(this);
    auto* pole = new QGroupBox(QStringLiteral("客显设置"), this);
    auto* ph = new QHBoxLayout(pole);
    CBX_kx = item(new QCheckBox(QStringLiteral("启用客显功能，通讯端口"), pole), "CBX_kx");
    CBX_com = ports("CBX_com", pole);
    ph->addWidget(CBX_kx);
    ph->addWidget(CBX_com);
    v->addWidget(pole);

    auto* reader = new QGroupBox(QStringLiteral("会员卡读卡器"), this);
    auto* rh = new QHBoxLayout(reader);
    CheckBoxHYK = item(new QCheckBox(QStringLiteral("启用卡管理会员,卡类型"), reader), "CheckBoxHYK");
    com_hy = item(new QComboBox(reader), "com_hy");
    com_hy->addItems({QStringLiteral("IC卡"), QStringLiteral("RF卡")});
    com_hyport = ports("com_hyport", reader);
    rh->addWidget(CheckBoxHYK);
    rh->addWidget(com_hy);
    rh->addWidget(new QLabel(QStringLiteral("通讯端口"), reader));
    rh->addWidget(com_hyport);
    v->addWidget(reader);

    auto* caller = new QGroupBox(QStringLiteral("来电显示盒"), this);
    auto* ch = new QHBoxLayout(caller);
    CheckBoxLDXS = item(new QCheckBox(QStringLiteral("启用电话来电显示功能"), caller), "CheckBoxLDXS");
    ch->addWidget(CheckBoxLDXS);
    ch->addWidget(new QLabel(QStringLiteral("（需配备专用硬件设备）"), caller));
    v->addWidget(caller);

    auto* power = new QGroupBox(QStringLiteral("智能电源控制器"), this);
    auto* wh = new QHBoxLayout(power);
    CheckBoxPower = item(new QCheckBox(QStringLiteral("启用电源控制器,品牌型号"), power), "CheckBoxPower");
    com_power = item(new QComboBox(power), "com_power");
    com_powerport = ports("com_powerport", power);
    wh->addWidget(CheckBoxPower);
    wh->addWidget(com_power);
    wh->addWidget(new QLabel(QStringLiteral("通讯端口"), power));
    wh->addWidget(com_powerport);
    v->addWidget(power);

    auto* drawer = new QGroupBox(QStringLiteral("钱箱设置"), this);
    auto* dg = new QGridLayout(drawer);
    RB_Qxzl = item(new QRadioButton(QStringLiteral("通过指令打开钱箱"), drawer), "RB_Qxzl");
    EtQxzl = item(new QLineEdit(QStringLiteral("默认指令"), drawer), "EtQxzl");
    BtnQxmrzl = namedButton("BtnQxmrzl", QStringLiteral("默认指令"), drawer);
    RB_Qxqd = item(new QRadioButton(QStringLiteral("通过钱箱驱动文件打开钱箱"), drawer), "RB_Qxqd");
    EtQxqd = item(new QLineEdit(drawer), "EtQxqd");
    EtQxqd->setReadOnly(true);
    BtnQxqdSel = namedButton("BtnQxqdSel", QStringLiteral("浏览"), drawer);
    dg->addWidget(RB_Qxzl, 0, 0);
    dg->addWidget(EtQxzl, 0, 1);
    dg->addWidget(BtnQxmrzl, 0, 2);
    dg->addWidget(RB_Qxqd, 1, 0);
    dg->addWidget(EtQxqd, 1, 1);
    dg->addWidget(BtnQxqdSel, 1, 2);
    dg->addWidget(namedButton("BtnQxcs", QStringLiteral("测试"), drawer), 2, 2);
    v->addWidget(drawer);

    CBXDxsz = item(new QCheckBox(QStringLiteral("短信设置"), this), "CBXDxsz");
    v->addWidget(CBXDxsz);
    // the account is shown as the desk runs it; its fields are not edited here
    auto* sms = new QGroupBox(this);
    sms->setObjectName(QStringLiteral("GroupDx"));
    sms->setEnabled(false);
    auto* sg = new QGridLayout(sms);
    EtDxYhmc = item(new QLineEdit(sms), "EtDxYhmc");
    EtDxYhmm = item(new QLineEdit(sms), "EtDxYhmm");
    EtDxYhmm->setEchoMode(QLineEdit::Password);
    RB1 = item(new QRadioButton(QStringLiteral("短信前缀内容"), sms), "RB1");
    RB2 = item(new QRadioButton(QStringLiteral("短信后缀内容"), sms), "RB2");
    RB1->setChecked(true);
    EtDxhz = item(new QLineEdit(sms), "EtDxhz");
    sg->addWidget(new QLabel(QStringLiteral("企业用户名称："), sms), 0, 0);
    sg->addWidget(EtDxYhmc, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("企业用户密码："), sms), 1, 0);
    sg->addWidget(EtDxYhmm, 1, 1);
    sg->addWidget(RB1, 2, 0);
    sg->addWidget(RB2, 2, 1);
    sg->addWidget(EtDxhz, 3, 0, 1, 2);
    int r = 4;
    for (const char* note : {"短信功能使用说明：", "（1）联系供货商获取企业用户名称和密码；",
                             "（2）使用短信功能的电脑需要连接互联网；", "（3）储值会员结账时会短信提示储值消费以及余额；",
                             "（4）客户预订成功时，会短信提醒客户相关预订信息。",
                             "（5）短信前缀、后缀内容不能输入空格或特殊符号。"})
        sg->addWidget(new QLabel(QString::fromUtf8(note), sms), r++, 0, 1, 2);
    v->addWidget(sms);

    BtnSaveElseSb = namedButton("BtnSaveElseSb", QStringLiteral("保存【F9】"), this);
    v->addWidget(BtnSaveElseSb, 0, Qt::AlignRight);

    connect(CBX_kx, &QCheckBox::toggled, CBX_com, &QWidget::setEnabled);
    connect(CheckBoxHYK, &QCheckBox::toggled, this, [this](bool on) {
        com_hy->setEnabled(on);
        com_hyport->setEnabled(on);
    });
    connect(CheckBoxPower, &QCheckBox::toggled, this, [this](bool on) {
        com_power->setEnabled(on);
        com_powerport->setEnabled(on);
    });
    connect(RB_Qxzl, &QRadioButton::toggled, this, [this](bool byCommand) {
        EtQxzl->setEnabled(byCommand);
        BtnQxmrzl->setEnabled(byCommand);
        EtQxqd->setEnabled(!byCommand);
        BtnQxqdSel->setEnabled(!byCommand);
    });
    connect(BtnQxmrzl, &QPushButton::clicked, this, [this] { EtQxzl->setText(QStringLiteral("默认指令")); });
    m_choose = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("驱动文件(*.EXE *.exe);;驱动文件(*.COM *.com);;所有文件(*)"));
    };
    connect(BtnQxqdSel, &QPushButton::clicked, this, [this] {
        const QString file = m_choose ? m_choose() : QString();
        if (!file.isEmpty()) EtQxqd->setText(file);
    });
    connect(BtnSaveElseSb, &QPushButton::clicked, this, &ExternalDevicesPage::save);
    RB_Qxzl->setChecked(true);
}

void ExternalDevicesPage::load()
{
    const StationDevices d = readStationDevices();
    CBX_kx->setChecked(d.QyKx);
    CBX_com->setEnabled(d.QyKx);
    selectPort(CBX_com, d.KxCOM);
    CheckBoxHYK->setChecked(d.QyHYK);
    com_hy->setEnabled(d.QyHYK);
    com_hyport->setEnabled(d.QyHYK);
    com_hy->setCurrentIndex(d.HYKLX == 0 || d.HYKLX == 1 ? d.HYKLX : -1);
    selectPort(com_hyport, d.HYKCOM);
    CheckBoxLDXS->setChecked(d.QyLDXS);
    CheckBoxPower->setChecked(d.QyPower);
    com_power->setEnabled(d.QyPower);
    com_powerport->setEnabled(d.QyPower);
    com_power->setCurrentIndex(com_power->findText(d.PowerLx));
    selectPort(com_powerport, d.PowerCOM);
    (d.QxOpenFs != 0 ? RB_Qxqd : RB_Qxzl)->setChecked(true);
    EtQxzl->setText(d.Qxzl);
    EtQxqd->setText(d.QxqdPath);
    const SmsSettings& sms = m_session.sms;
    CBXDxsz->setChecked(sms.DxSet_QyJzdx == u"Y");
    EtDxYhmc->setText(sms.DxSet_Yhmc);
    EtDxYhmm->setText(sms.DxSet_Yhmm);
    (sms.DxSet_DxQhzbs == 0 ? RB1 : RB2)->setChecked(true);
    EtDxhz->setText(sms.DxSet_Dxhz);
}

void ExternalDevicesPage::follow()
{
    loadDevices(m_session);
    if (m_session.sms.DxSet_QyJzdx != u"Y") {
        m_session.sms.DxSet_Yhmc.clear();
        m_session.sms.DxSet_Yhmm.clear();
    }
    if (m_saved) m_saved();
}

void ExternalDevicesPage::save()
{
    if (CBXDxsz->isChecked() && EtDxYhmc->text().trimmed().isEmpty()) {
        showInfo(kNoSmsUser);
        return;
    }
    StationDevices d = readStationDevices();
    d.QyKx = CBX_kx->isChecked();
    d.KxCOM = portOf(CBX_com);
    d.QyHYK = CheckBoxHYK->isChecked();
    d.HYKLX = qMax(0, com_hy->currentIndex());
    d.HYKCOM = portOf(com_hyport);
    d.QyLDXS = CheckBoxLDXS->isChecked();
    d.QyPower = CheckBoxPower->isChecked();
    d.PowerLx = com_power->currentText();
    d.PowerCOM = portOf(com_powerport);
    d.QxOpenFs = RB_Qxqd->isChecked() ? 1 : 0;
    if (d.QxOpenFs == 0 && EtQxzl->text().trimmed().isEmpty()) EtQxzl->setText(QStringLiteral("默认指令"));
    d.Qxzl = EtQxzl->text();
    d.QxqdPath = EtQxqd->text();
    const DeviceSave out = saveExternalDevices(d);
    for (const QString& failure : out.failures) showInfo(failure);
    if (!out.refusal.isEmpty()) {
        showInfo(out.refusal);
        EtQxqd->setFocus();
        follow();
        return;
    }
    int failures = out.failures.size();
    SmsSwitch sms;
    sms.on = CBXDxsz->isChecked();
    sms.user = EtDxYhmc->text();
    sms.password = EtDxYhmm->text();
    sms.signaturePlace = RB1->isChecked() ? 0 : 1;
    sms.signature = EtDxhz->text();
    if (!saveSmsSwitch(m_session.db, sms).ok()) {
        showInfo(QStringLiteral("保存【短息设置】失败！"));
        ++failures;
    }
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
    com_sfz_dkq = item(new QCheckBox(QStringLiteral("USB口二代身份证阅读器"), ids), "com_sfz_dkq");
    com_sfz_smy = item(new QCheckBox(QStringLiteral("使用华紫光身份证扫描仪"), ids), "com_sfz_smy");
    ih->addWidget(com_sfz_dkq);
    ih->addWidget(com_sfz_smy);
    v->addWidget(ids);

    CheckBoxQyms = item(new QCheckBox(QStringLiteral("启用门锁发卡器"), this), "CheckBoxQyms");
    v->addWidget(CheckBoxQyms);
    lockGroup = new QGroupBox(this);
    auto* lg = new QGridLayout(lockGroup);
    com_mspp = item(new QComboBox(lockGroup), "com_mspp");
    com_mspp->addItem(QStringLiteral("标准门锁"));
    com_msport = ports("com_msport", lockGroup);
    com_mslab = item(new QLineEdit(lockGroup), "com_mslab");
    com_mspass = item(new QLineEdit(lockGroup), "com_mspass");
    com_mspass->setEchoMode(QLineEdit::Password);
    lg->addWidget(new QLabel(QStringLiteral("门锁品牌"), lockGroup), 0, 0);
    lg->addWidget(com_mspp, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("通讯端口"), lockGroup), 1, 0);
    lg->addWidget(com_msport, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("门锁标识"), lockGroup), 2, 0);
    lg->addWidget(com_mslab, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("门锁密码"), lockGroup), 3, 0);
    lg->addWidget(com_mspass, 3, 1);
    v->addWidget(lockGroup);

    // never shown: written back as loaded
    CheckBoxQydh = item(new QCheckBox(QStringLiteral("启用电话计费功能"), this), "CheckBoxQydh");
    com_dh = item(new QComboBox(this), "com_dh");
    com_dhpath = item(new QLineEdit(this), "com_dhpath");
    CheckBoxQygs = item(new QCheckBox(QStringLiteral("启用柜锁发卡器"), this), "CheckBoxQygs");
    com_yg = item(new QComboBox(this), "com_yg");
    com_ygport = ports("com_ygport", this);
    com_yglab = item(new QLineEdit(this), "com_yglab");
    com_ygpass = item(new QLineEdit(this), "com_ygpass");
    for (QWidget* w : {static_cast<QWidget*>(CheckBoxQydh), static_cast<QWidget*>(com_dh),
                       static_cast<QWidget*>(com_dhpath), static_cast<QWidget*>(CheckBoxQygs),
                       static_cast<QWidget*>(com_yg), static_cast<QWidget*>(com_ygport),
                       static_cast<QWidget*>(com_yglab), static_cast<QWidget*>(com_ygpass)})
        w->hide();

    Button2 = namedButton("Button2", QStringLiteral("保存【F9】"), this);
    v->addStretch();
    v->addWidget(Button2, 0, Qt::AlignRight);
    connect(CheckBoxQyms, &QCheckBox::toggled, lockGroup, &QWidget::setEnabled);
    connect(Button2, &QPushButton::clicked, this, &OtherDevicesPage::save);
    lockGroup->setEnabled(false);
}

void OtherDevicesPage::load()
{
    const StationDevices d = readStationDevices();
    CheckBoxQydh->setChecked(d.QyDhjf);
    com_dh->setCurrentIndex(com_dh->findText(d.Dhlx));
    com_dhpath->setText(d.DhPath);
    com_sfz_dkq->setChecked(d.QySfz2);
    com_sfz_smy->setChecked(d.QySfz);
    CheckBoxQyms->setChecked(d.QyMS);
    lockGroup->setEnabled(d.QyMS);
    QStringList brands;
    for (int i = 0; i < com_mspp->count(); ++i) brands << com_mspp->itemText(i);
    com_mspp->setCurrentIndex(lockBrandIndex(brands, d.QyMSLX));
    selectPort(com_msport, d.QyMSCOM);
    com_mslab->setText(d.QyMSBS);
    com_mspass->setText(d.QyMSMM);
    CheckBoxQygs->setChecked(d.QyGS);
    com_yg->setCurrentIndex(com_yg->findText(d.QyGSLX));
    selectPort(com_ygport, d.QyGSCOM);
    com_yglab->setText(d.QyGSBS);
    com_ygpass->setText(d.QyGSMM);
}

void OtherDevicesPage::save()
{
    StationDevices d = readStationDevices();
    d.QyDhjf = CheckBoxQydh->isChecked();
    d.Dhlx = com_dh->currentText();
    d.DhPath = com_dhpath->text();
    d.QySfz2 = com_sfz_dkq->isChecked();
    d.QySfz = com_sfz_smy->isChecked();
    d.QyMS = CheckBoxQyms->isChecked();
    d.QyMSCOM = portOf(com_msport);
    d.QyMSBS = com_mslab->text();
    d.QyMSMM = com_mspass->text();
    d.QyGS = CheckBoxQygs->isChecked();
    d.QyGSLX = com_yg->currentText();
    d.QyGSCOM = portOf(com_ygport);
    d.QyGSBS = com_yglab->text();
    d.QyGSMM = com_ygpass->text();
    const DeviceSave out = saveOtherDevices(d, com_mspp->currentText());
    for (const QString& failure : out.failures) showInfo(failure);
    if (m_saved) m_saved();
    if (out.ok()) showInfo(kDeviceSaved);
}

// ---- 其它设置 ---------------------------------------------------------------

RulesPage::RulesPage(Session& session, std::function<void()> saved, QWidget* parent)
    : QWidget(parent), m_session(session), m_saved(std::move(saved))
{
    auto* v = new QVBoxLayout(this);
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
    check_hy_sk = check(card, "check_hy_sk", "禁止手工输入会员卡号");
    QGroupBox* open = group(QStringLiteral("开台设置"));
    checkKtFws = check(open, "checkKtFws", "开单时必须输入营销经理");
    CheckBoxClickKt = check(open, "CheckBoxClickKt", "鼠标单击可供房间时，执行开房操作");
    QGroupBox* order = group(QStringLiteral("点菜设置"));
    Check_jd_xgsl = check(order, "Check_jd_xgsl", "允许对已点菜品任意修改数量或删除");
    order->layout()->addWidget(new QLabel(QStringLiteral("（会导致收银员作弊和后厨打印单数量不一致，谨慎使用）"), order));
    QGroupBox* checkout = group(QStringLiteral("结账、反结账设置"));
    check_jz_ctzt = check(checkout, "check_jz_ctzt", "结账后房间变为【清理】状态");
    checkYybb = check(checkout, "checkYybb", "结账时语音播报应收金额");
    CheckMlSswr = check(checkout, "CheckMlSswr", "结账金额自动四舍五入");
    auto* trunc = new QHBoxLayout;
    CheckMlQz = item(new QCheckBox(QStringLiteral("结账金额取整，精确到"), checkout), "CheckMlQz");
    CBXQzws = item(new QComboBox(checkout), "CBXQzws");
    CBXQzws->addItems({QStringLiteral("个位"), QStringLiteral("十位")});
    trunc->addWidget(CheckMlQz);
    trunc->addWidget(CBXQzws);
    static_cast<QVBoxLayout*>(checkout->layout())->addLayout(trunc);
    QGroupBox* audit = group(QStringLiteral("夜审设置"));
    check_zdys = item(new QRadioButton(QStringLiteral("自动夜审"), audit), "check_zdys");
    check_sdys = item(new QRadioButton(QStringLiteral("手动夜审"), audit), "check_sdys");
    dateyssj = item(new QTimeEdit(audit), "dateyssj");
    dateyssj->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    audit->layout()->addWidget(check_zdys);
    audit->layout()->addWidget(check_sdys);
    audit->layout()->addWidget(new QLabel(QStringLiteral("夜审时间"), audit));
    audit->layout()->addWidget(dateyssj);
    check_zdys->setChecked(true);

    BtnElseSz = namedButton("BtnElseSz", QStringLiteral("保存【F9】"), this);
    v->addWidget(BtnElseSz, 0, Qt::AlignRight);

    // the two roundings exclude each other
    connect(CheckMlQz, &QCheckBox::toggled, this, [this](bool on) {
        CBXQzws->setEnabled(on);
        if (on) CheckMlSswr->setChecked(false);
    });
    connect(CheckMlSswr, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckMlQz->setChecked(false);
    });
    connect(BtnElseSz, &QPushButton::clicked, this, &RulesPage::save);
    CBXQzws->setEnabled(false);
    CBXQzws->setCurrentIndex(0);
}

void RulesPage::load()
{
    BusinessRules r;
    try {
        r = readBusinessRules(m_session.db);
    } catch (const DbError&) {
        return;
    }
    check_hy_sk->setChecked(r.noTypedCardNumbers);
    checkKtFws->setChecked(r.salesManagerAtOpening);
    CheckBoxClickKt->setChecked(r.singleClickOpens);
    Check_jd_xgsl->setChecked(r.changeOrderedItems);
    check_jz_ctzt->setChecked(r.cleanAfterCheckout);
    checkYybb->setChecked(r.speakAmount);
    CheckMlSswr->setChecked(r.roundAmount);
    CheckMlQz->setChecked(r.truncateAmount);
    CBXQzws->setCurrentIndex(r.truncateDigit);
    (r.automaticAudit ? check_zdys : check_sdys)->setChecked(true);
    dateyssj->setTime(QTime::fromString(r.auditTime, QStringLiteral("HH:mm:ss")));
}

void RulesPage::save()
{
    BusinessRules r;
    r.noTypedCardNumbers = check_hy_sk->isChecked();
    r.salesManagerAtOpening = checkKtFws->isChecked();
    r.singleClickOpens = CheckBoxClickKt->isChecked();
    r.changeOrderedItems = Check_jd_xgsl->isChecked();
    r.cleanAfterCheckout = check_jz_ctzt->isChecked();
    r.speakAmount = checkYybb->isChecked();
    r.roundAmount = CheckMlSswr->isChecked();
    r.truncateAmount = CheckMlQz->isChecked();
    r.truncateDigit = qMax(0, CBXQzws->currentIndex());
    r.automaticAudit = check_zdys->isChecked();
    r.auditTime = dateyssj->time().toString(QStringLiteral("HH:mm:ss"));
    if (!saveBusinessRules(m_session.db, r).ok()) {
        showInfo(QStringLiteral("保存失败！"));
        return;
    }
    loadOptions(m_session);
    if (m_saved) m_saved();
    showInfo(QStringLiteral("保存成功！"));
}

} // namespace lume::desk::settings
