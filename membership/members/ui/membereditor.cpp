// The member editor's fields, their behaviour and its saves.
#include "membership/members/ui/membereditor.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/pinyin.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/rawprinter.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "hotel/members/membermoney.h"
#include "membership/members/topupreceipt.h"
#include "membership/members/ui/photocapture.h"
#include "membership/members/ui/staffpicker.h"

namespace lume::membership {

namespace {



// Edits one member, either a new one or an existing one, chosen by the mode given at construction.
// The constructor builds the widgets, loads the level, count card and payment lists, then sets
// defaults or fills the fields from a result row. Saving collects the fields into a draft and
// passes it to addMember() or changeMember(), whose result names the field to return to by its
// object name. For a changed member the state, points and photo as loaded travel along in the
// draft. The level and count card boxes are tied to their lists by index, so box and list must
// grow together.
QLineEdit* edit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* choice(const char* name, const QStringList& items, QWidget* parent, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QDateEdit* datePicker(const char* name, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Text that is not in the list leaves the current selection alone, so a caller whose value may be
// unknown has to add it to the box first.
void selectText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text.trimmed());
    if (i >= 0) c->setCurrentIndex(i);
}

} // namespace

MemberEditor::MemberEditor(const MemberSession& session, Mode mode, PickedStaff& picked, const ResultRows& member,
                           int row, QWidget* parent)
    : QDialog(parent), m_session(session), m_mode(mode), m_picked(picked),
      m_lines({{QStringLiteral("jsjcmx_cpbh"), QStringLiteral("编号")},
               {QStringLiteral("jsjcmx_cpmc"), QStringLiteral("名称")},
               {QStringLiteral("Jsjcmx_jsjc"), QStringLiteral("计时\\计次")},
               {QStringLiteral("Jsjcmx_xsxc"), QStringLiteral("限时\\限次")},
               {QStringLiteral("Jsjcmx_zsl"), QStringLiteral("可刷数量")},
               {QStringLiteral("Jsjcmx_ts"), QStringLiteral("有效天数")},
               {QStringLiteral("Jsjcmx_dcsl"), QStringLiteral("单次刷卡可扣数量")}})
{
    setObjectName(QStringLiteral("Tftjhy"));
    setWindowTitle(QStringLiteral("添加会员"));
    // The widgets must exist before the lists below can fill them. The signals are connected in
    // here too, so filling the boxes already triggers their handlers.
    build();
    try {
        // The list is stored before its names go into the box: the first name added becomes
        // current and calls chooseLevel(0), which reads m_levels.
        m_levels = memberLevels(session.local);
        for (const Level& l : m_levels) m_level->addItem(l.name);
        m_countCards = countCards(session.db);
        // The box already holds its "none" entry at index 0, so the card at list position 0 sits
        // at box index 1.
        for (const CountCard& c : m_countCards) m_countCard->addItem(c.name);
        m_method->addItems(hotel::members::topUpMethods(session.local));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
    const QDate today = Clock::today();
    if (mode == Mode::Add) {
        m_opened->setDate(today);
        // This is 365 days, not a calendar year: a card opened on 2023-03-01 gets 2024-02-29,
        // since that span contains a leap day.
        m_expires->setDate(today.addDays(365));
        m_birthday->setDate(today);
        // Puts the first level's opening amount into the amount field. Without any level the call
        // returns at once and the field stays empty, which save() later reads as 0.
        chooseLevel(0);
        m_printReceipt->setChecked(topUpReceiptWanted());
    } else {
        fillFrom(member, row);
    }
}

void MemberEditor::build()
{
    auto* basics = new QGroupBox(QStringLiteral("基本信息"), this);
    m_number = edit("ebh", basics);
    m_name = edit("emc", basics);
    m_sex = choice("exb", {QStringLiteral("男"), QStringLiteral("女")}, basics);
    m_cardType = choice("clx", {kDiscountCard, kStoredValueCard}, basics);
    m_level = choice("cjb", {}, basics);
    m_state = choice("czt", {kStateNormal, kStateLost, QStringLiteral("停用")}, basics);
    m_chipId = edit("eid", basics);
    m_opened = datePicker("edate1", basics);
    m_expires = datePicker("edate2", basics);
    m_password = edit("emm", basics);
    m_confirmation = edit("emm1", basics);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_amount = edit("eje", basics);
    // A new member's amount is whole, so only digits are let in. fillFrom() replaces this
    // validator, because the field then shows points that can have decimals.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_amount));
    m_amountCaption = new QLabel(QStringLiteral("会员积分"), basics);
    m_amountCaption->setObjectName(QStringLiteral("labjf"));
    m_method = choice("cfkfs", {}, basics);
    m_printReceipt = new QCheckBox(QStringLiteral("打印充值单"), basics);
    m_printReceipt->setObjectName(QStringLiteral("check_print"));
    m_initials = new QLabel(basics);
    m_initials->setObjectName(QStringLiteral("ljp"));
    m_initials->hide();
    auto* grid = new QGridLayout(basics);
    // Each logical column takes two grid columns, caption then field: column 1 lands in grid
    // columns 2 and 3.
    auto put = [&](int r, int c, const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, basics);
        grid->addWidget(l, r, c * 2);
        grid->addWidget(w, r, c * 2 + 1);
        return l;
    };
    put(0, 0, QStringLiteral("会员编号"), m_number);
    put(0, 1, QStringLiteral("会员名称"), m_name);
    put(1, 0, QStringLiteral("会员性别"), m_sex);
    put(1, 1, QStringLiteral("卡 类 型"), m_cardType);
    put(2, 0, QStringLiteral("会员类型"), m_level);
    put(2, 1, QStringLiteral("当前状态"), m_state);
    put(3, 0, QStringLiteral("ID卡内码"), m_chipId);
    // Placed by hand because this caption is kept as a member: fillFrom() changes its text when
    // the field shows points.
    grid->addWidget(m_amountCaption, 3, 2);
    grid->addWidget(m_amount, 3, 3);
    put(4, 0, QStringLiteral("开卡日期"), m_opened);
    put(4, 1, QStringLiteral("失效日期"), m_expires);
    put(5, 0, QStringLiteral("卡内密码"), m_password);
    put(5, 1, QStringLiteral("确认密码"), m_confirmation);
    put(6, 0, QStringLiteral("收款方式"), m_method);
    grid->addWidget(m_printReceipt, 6, 3);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    auto* details = new QWidget(m_pages);
    m_idType = choice("ezjlx",
                      {QStringLiteral("身份证"), QStringLiteral("学生证"), QStringLiteral("驾驶证"),
                       QStringLiteral("军官证"), QStringLiteral("其它证件")},
                      details, true);
    m_idNumber = edit("ezjbh", details);
    m_birthday = datePicker("ecs", details);
    m_email = edit("eemail", details);
    m_phone = edit("edh", details);
    m_mobile = edit("esj", details);
    m_adviser = edit("egw", details);
    m_adviser->installEventFilter(this);
    auto* pick = new QPushButton(QStringLiteral("…"), details);
    pick->setObjectName(QStringLiteral("butgw"));
    // A hidden label that stores the code of the picked adviser; pickAdviser() and fillFrom()
    // write it and draft() reads it.
    m_adviserCode = new QLabel(details);
    m_adviserCode->setObjectName(QStringLiteral("labxm"));
    m_adviserCode->hide();
    m_introducer = edit("ejsr", details);
    m_address = edit("edz", details);
    m_remark = edit("ebz", details);
    m_picture = new QLabel(QStringLiteral("会员照片(鼠标单击操作)"), details);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(120, 150);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setAlignment(Qt::AlignCenter);
    // The caption is wider than the picture: it takes two lines.
    m_picture->setWordWrap(true);
    m_picture->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("证件类型"), m_idType);
    form->addRow(QStringLiteral("证件编号"), m_idNumber);
    form->addRow(QStringLiteral("出生日期"), m_birthday);
    form->addRow(QStringLiteral("电子信箱"), m_email);
    form->addRow(QStringLiteral("固定电话"), m_phone);
    form->addRow(QStringLiteral("手机号码"), m_mobile);
    auto* adviserRow = new QHBoxLayout;
    adviserRow->addWidget(m_adviser);
    adviserRow->addWidget(pick);
    form->addRow(QStringLiteral("会籍顾问"), adviserRow);
    form->addRow(QStringLiteral("介 绍 人 "), m_introducer);
    form->addRow(QStringLiteral("联系地址"), m_address);
    form->addRow(QStringLiteral("备注信息"), m_remark);
    auto* detailLayout = new QHBoxLayout(details);
    detailLayout->addLayout(form);
    detailLayout->addWidget(m_picture, 0, Qt::AlignTop);
    m_pages->addTab(details, QStringLiteral("详细信息"));

    m_countPage = new QWidget(m_pages);
    m_countCard = choice("eck", {QStringLiteral("不选择")}, m_countPage);
    m_cardAmount = new QLabel(QStringLiteral("0.00"), m_countPage);
    m_cardAmount->setObjectName(QStringLiteral("labje"));
    m_lineGrid = new QTableView(m_countPage);
    m_lineGrid->setObjectName(QStringLiteral("gridck"));
    // The view does not take ownership: the model is a member of the dialog, and chooseCountCard()
    // changes the rows through it.
    m_lineGrid->setModel(&m_lines);
    auto* countLayout = new QVBoxLayout(m_countPage);
    auto* countTop = new QHBoxLayout;
    countTop->addWidget(new QLabel(QStringLiteral("选择次卡类型"), m_countPage));
    countTop->addWidget(m_countCard);
    countTop->addWidget(new QLabel(QStringLiteral("开卡金额"), m_countPage));
    countTop->addWidget(m_cardAmount);
    countLayout->addLayout(countTop);
    countLayout->addWidget(m_lineGrid);
    m_pages->addTab(m_countPage, QStringLiteral("选择次卡"));

    auto* saveClose = new QPushButton(QStringLiteral("确定关闭 [F5]"), this);
    saveClose->setObjectName(QStringLiteral("butok"));
    auto* saveKeep = new QPushButton(QStringLiteral("确定不关闭 [F6]"), this);
    saveKeep->setObjectName(QStringLiteral("butnext"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [F4]"), this);
    cancel->setObjectName(QStringLiteral("butcancel"));
    // Push buttons in a dialog answer Enter by default. That is switched off because Enter moves
    // from field to field here and must not save halfway.
    for (QPushButton* b : {saveClose, saveKeep, cancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveClose);
    buttons->addWidget(saveKeep);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basics);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    auto* enter = new EnterMovesOn(this);
    // The amount, the payment method and the receipt box are left out of the Enter order and are
    // reached by mouse or Tab. The last stop is the button that saves and closes.
    enter->chain({m_number, m_name, m_sex, m_cardType, m_level, m_state, m_chipId, m_opened, m_expires, m_password,
                  m_confirmation, m_idType, m_idNumber, m_birthday, m_email, m_phone, m_mobile, m_adviser,
                  m_introducer, m_address, m_remark, saveClose});

    connect(saveClose, &QPushButton::clicked, this, &MemberEditor::saveAndClose);
    connect(saveKeep, &QPushButton::clicked, this, &MemberEditor::saveAndKeepOpen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pick, &QPushButton::clicked, this, &MemberEditor::pickAdviser);
    connect(m_countCard, &QComboBox::currentIndexChanged, this, &MemberEditor::chooseCountCard);
    connect(m_level, &QComboBox::currentIndexChanged, this, &MemberEditor::chooseLevel);
    connect(m_cardType, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        // A discount card carries no count card, so the choice goes back to "none", which in turn
        // clears the lines and the shown amount through chooseCountCard().
        if (type == kDiscountCard) m_countCard->setCurrentIndex(0);
    });
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        m_initials->setText(QString::fromLatin1(GetPinyinCode(gbk::encode(m_name->text().trimmed()), 0, 50)));
    });
    connect(m_confirmation, &QLineEdit::editingFinished, this, &MemberEditor::checkPasswordPair);
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        if (m_amount->text().isEmpty()) m_amount->setText(QStringLiteral("0"));
    });
    connect(m_printReceipt, &QCheckBox::clicked, this, [](bool on) { setTopUpReceiptWanted(on); });
}

// The order matters in places: the number must be set before the photo and count queries that read
// it back, and the card type before the test that removes the count page.
void MemberEditor::fillFrom(const ResultRows& m, int row)
{
    auto t = [&](const char* field) { return m.text(row, QString::fromLatin1(field)).trimmed(); };
    auto d = [&](const char* field) { return m.value(row, QString::fromLatin1(field)).toDate(); };
    m_number->setText(t("hy_bh"));
    m_name->setText(t("hy_mc"));
    selectText(m_sex, t("hy_xb"));
    selectText(m_cardType, t("hy_lx"));
    // A chain's member may hold a level this branch does not know: offered
    // as it stands, so a save keeps it.
    if (!t("hyjb_mc").isEmpty() && m_level->findText(t("hyjb_mc")) < 0) {
        // The level goes to the end of both the list and the box. With three known levels it
        // becomes index 3 in each, so draft() finds its code by the box index. Its opening amount
        // is zero, which has no effect because chooseLevel() ignores a change of an existing
        // member.
        m_levels << Level{t("hy_jbbh"), t("hyjb_mc"), Money()};
        m_level->addItem(t("hyjb_mc"));
    }
    selectText(m_level, t("hyjb_mc"));
    selectText(m_state, t("hy_zt"));
    // Kept exactly as stored, without the trimming used for the shown value, and handed on by
    // draft() as the state before the edit.
    m_loadedState = m.text(row, QStringLiteral("hy_zt"));
    m_amountCaption->setText(QStringLiteral("累计积分"));
    m_loadedPoints = m.money(row, QStringLiteral("hy_jf")).toString();
    // Points may carry fen; the field shows them whole when they are.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*(\\.[0-9]{0,2})?")), m_amount));
    // Points of 120.00 appear as 120, while 120.50 stays as it is. The loaded text keeps its
    // decimals, so the shown and the loaded form can differ without an edit.
    m_amount->setText(m_loadedPoints.endsWith(QStringLiteral(".00")) ? m_loadedPoints.chopped(3) : m_loadedPoints);
    m_opened->setDate(d("hy_bate"));
    m_expires->setDate(d("hy_edate"));
    m_chipId->setText(t("hy_id"));
    // This box is editable, so a document type missing from its list is still shown and saved;
    // selectText() would have dropped it.
    m_idType->setCurrentText(t("hy_zjlx"));
    m_idNumber->setText(t("hy_zjbh"));
    m_birthday->setDate(d("hy_sr"));
    m_email->setText(t("hy_email"));
    m_phone->setText(t("hy_dh"));
    m_mobile->setText(t("hy_sj"));
    m_adviser->setText(t("hy_gw"));
    m_introducer->setText(t("hy_jsr"));
    m_address->setText(t("hy_dz"));
    m_remark->setText(t("hy_bz"));
    m_adviserCode->setText(t("hy_gwbh"));
    // A change never writes the opening date: a date typed there would be
    // told saved and dropped, so it is shown and not offered.
    for (QWidget* w : {static_cast<QWidget*>(m_cardType), static_cast<QWidget*>(m_number),
                       static_cast<QWidget*>(m_opened),
                       static_cast<QWidget*>(m_chipId), static_cast<QWidget*>(m_password),
                       static_cast<QWidget*>(m_confirmation), static_cast<QWidget*>(m_method),
                       static_cast<QWidget*>(m_printReceipt)})
        w->setEnabled(false);
    try {
        m_photo = memberPhoto(m_session.db, m_number->text());
        // A second copy is kept so that the draft carries the photo before and after the edit. If
        // the read throws, both stay empty and so still agree.
        m_loadedPhoto = m_photo;
        const bool hasCounts = !readRows(m_session.db, QStringLiteral("select 1 from hyjcmx where hyjcmx_hybh=:a1"),
                                         {m_number->text()})
                                    .isEmpty();
        // A member who already has count lines, or holds a discount card, gets no count card page,
        // and the flag passes that on to changeMember(). Removing the tab does not delete the
        // page, so draft() can still read the box on it.
        if (hasCounts || m_cardType->currentText() == kDiscountCard) {
            m_countCardOpen = false;
            m_pages->removeTab(m_pages->indexOf(m_countPage));
        }
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
    showPhoto();
    m_name->setFocus();
}

// Copies the fields as they stand, without trimming or judging them; that is left to save() and
// the functions it calls. It changes no widget and can be called at any time after the fields are
// filled.
MemberDraft MemberEditor::draft() const
{
    MemberDraft d;
    d.number = m_number->text();
    d.name = m_name->text();
    d.sex = m_sex->currentText();
    d.cardType = m_cardType->currentText();
    // The index is -1 when no levels could be loaded; name and code then stay empty.
    const int level = m_level->currentIndex();
    if (level >= 0 && level < m_levels.size()) {
        d.level = m_levels.at(level).name;
        d.levelCode = m_levels.at(level).code;
    }
    d.state = m_state->currentText();
    d.chipId = m_chipId->text();
    d.password = m_password->text();
    d.confirmation = m_confirmation->text();
    d.idType = m_idType->currentText();
    d.idNumber = m_idNumber->text();
    d.email = m_email->text();
    d.phone = m_phone->text();
    d.mobile = m_mobile->text();
    d.adviser = m_adviser->text();
    d.adviserCode = m_adviserCode->text();
    d.introducer = m_introducer->text();
    d.address = m_address->text();
    d.remark = m_remark->text();
    d.opened = m_opened->date();
    d.expires = m_expires->date();
    d.birthday = m_birthday->date();
    d.amount = m_amount->text();
    const int card = m_countCard->currentIndex();
    // Box index 1 is the first card in the list. With four cards, index 4 gives list position 3,
    // and index 0 gives the code for no count card.
    d.countCard = card >= 1 && card <= m_countCards.size() ? m_countCards.at(card - 1).code : kNoCountCard;
    d.photo = m_photo;
    d.method = m_method->currentText();
    // A new member has no earlier values, so these stay empty in add mode.
    d.loadedState = m_mode == Mode::Modify ? m_loadedState : QString();
    d.loadedPoints = m_mode == Mode::Modify ? m_loadedPoints : QString();
    if (m_mode == Mode::Modify) d.loadedPhoto = m_loadedPhoto;
    return d;
}

// File, camera and the clear command all end here, so the bytes to be saved and the picture on
// screen change together. Empty bytes mean no photo.
void MemberEditor::setPhoto(const QByteArray& bytes)
{
    m_photo = bytes;
    showPhoto();
}

// A label holds either a picture or a text, so setting one removes the other. The picture is
// fitted into the 120 by 150 frame without distortion: one of 400 by 300 is shown as 120 by 90.
// Bytes that neither format can read bring the caption back.
void MemberEditor::showPhoto()
{
    QImage image;
    // JPEG first, a bitmap when that fails.
    if (!m_photo.isEmpty() && (image.loadFromData(m_photo, "JPG") || image.loadFromData(m_photo, "BMP")))
        m_picture->setPixmap(QPixmap::fromImage(image).scaled(m_picture->size(), Qt::KeepAspectRatio));
    else
        m_picture->setText(QStringLiteral("会员照片(鼠标单击操作)"));
}

void MemberEditor::loadPhotoFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("图片文件(*.bmp *.jpg)"));
    // A cancelled file dialog returns an empty path, and the current photo is kept.
    if (path.isEmpty()) return;
    choosePhotoFile(path);
}

void MemberEditor::choosePhotoFile(const QString& path)
{
    // No picture the frame shows is this large: not read at all.
    constexpr qint64 largestFile = 20 * 1024 * 1024;
    QFile f(path);
    // The size is tested before the file is opened, so one above 20971520 bytes never reaches
    // memory. A missing file reports size 0, passes that test and then fails to open, which leads
    // to the same message.
    const PhotoCheck photo = f.size() <= largestFile && f.open(QIODevice::ReadOnly) ? acceptedPhoto(f.readAll())
                                                                                   : PhotoCheck{{}, memberMsg::BadPhoto};
    // An accepted file must bring bytes as well. An empty result without a message is therefore
    // refused with the general one, and the photo already shown stays.
    if (!photo.message.isEmpty() || photo.bytes.isEmpty()) {
        showInfo(photo.message.isEmpty() ? memberMsg::BadPhoto : photo.message, memberMsg::Caption);
        return;
    }
    setPhoto(photo.bytes);
}

void MemberEditor::takePhoto()
{
    openPhotoCapture(this, m_cameras, m_opener, [this](const QByteArray& jpeg) { setPhoto(jpeg); });
}

bool MemberEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The menu runs its own event loop and returns after a choice or a dismissal, so it can live
    // on the stack. Other mouse buttons fall through to the default handling.
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("从文件中加载"), this, &MemberEditor::loadPhotoFile);
            menu.addAction(QStringLiteral("用摄像头拍照"), this, &MemberEditor::takePhoto);
            menu.addAction(QStringLiteral("清除当前照片"), this, [this] { setPhoto({}); });
            menu.exec(mouse->globalPosition().toPoint());
            return true;
        }
    }
    if (watched == m_adviser && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The adviser is picked rather than typed: a key that carries text opens the picker and is
        // used up, so its character does not enter the field. Enter and Tab can carry text too and
        // are excepted by name, or the operator could not move on. Arrows and function keys have
        // no text and pass.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Tab
            && key->key() != Qt::Key_Backtab && !key->text().isEmpty()) {
            pickAdviser();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The picker is given m_picked, and both fields are read back from it when showModal() returns.
// Name and code are set together so that they describe the same person; setting one alone would
// save a code that belongs to somebody else.
void MemberEditor::pickAdviser()
{
    auto* picker = new StaffPicker(m_session, m_picked, this);
    showModal(picker, m_opener);
    m_adviser->setText(m_picked.name);
    m_adviserCode->setText(m_picked.code);
}

void MemberEditor::chooseCountCard(int index)
{
    // Covers the "none" entry and also an index outside the list. The amount and the lines are
    // reset together, so nothing of the former card stays visible.
    if (index <= 0 || index > m_countCards.size()) {
        m_cardAmount->setText(QStringLiteral("0.00"));
        m_lines.clear();
        return;
    }
    const CountCard& c = m_countCards.at(index - 1);
    bool ok = false;
    // The opening amount comes as text; if it cannot be read as money the label shows 0.00.
    const Money opening = Money::parse(c.openingAmount.trimmed(), &ok);
    m_cardAmount->setText(ok ? opening.toString() : QStringLiteral("0.00"));
    try {
        m_lines.setRows(countCardLines(m_session.db, c.code));
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), memberMsg::Caption);
    }
}

void MemberEditor::chooseLevel(int index)
{
    // When an existing member is edited the same field holds points, so a new level must not
    // overwrite it.
    if (m_mode != Mode::Add || index < 0 || index >= m_levels.size()) return;
    // The part after the decimal point is cut off, not rounded, because the field takes digits
    // only: 200.50 becomes 200.
    m_amount->setText(m_levels.at(index).openingAmount.toString().section(u'.', 0, 0));
}

// Runs when the confirmation field is left. Both fields are masked, so a bad pair is cleared
// entirely and typed again from the first one.
void MemberEditor::checkPasswordPair()
{
    const QString problem = passwordPairProblem(m_password->text(), m_confirmation->text());
    if (problem.isEmpty()) return;
    showInfo(problem, memberMsg::Caption);
    m_password->clear();
    m_confirmation->clear();
    m_password->setFocus();
}

// The name is the object name given to the widget in build(), and the search goes down through the
// group boxes and tabs. An unknown name is ignored, so a refusal without a matching field still
// shows its message.
void MemberEditor::focusField(const QString& name)
{
    if (name.isEmpty()) return;
    if (auto* w = findChild<QWidget*>(name)) w->setFocus();
}

bool MemberEditor::save()
{
    // F5 saves without the amount losing focus, so its own blank-to-zero rule may not have run. It
    // has to happen before the draft is taken.
    if (m_amount->text().isEmpty()) m_amount->setText(QStringLiteral("0"));
    const MemberDraft d = draft();
    // A pair typed but never left through the confirmation is checked here too.
    const QString pairProblem = d.password.trimmed() == d.confirmation.trimmed()
                                    ? passwordPairProblem(d.password.trimmed(), d.confirmation.trimmed())
                                    : QString();
    // In modify mode the password fields are disabled and not part of the change, so the pair is
    // checked for a new member only.
    if (m_mode == Mode::Add && !pairProblem.isEmpty()) {
        showInfo(pairProblem, memberMsg::Caption);
        m_password->setFocus();
        return false;
    }
    // The count card flag goes only to a change; a new member always has the page.
    const SaveResult r = m_mode == Mode::Add ? addMember(m_session, d) : changeMember(m_session, d, m_countCardOpen);
    if (!r.saved) {
        showInfo(r.message, memberMsg::Caption);
        focusField(r.focus);
        return false;
    }
    // Set as soon as the member is stored, before any message about the top-up, because the save
    // stands whatever the top-up did.
    m_savedNumber = d.number.trimmed();
    // saved, and its opening top-up failed or waits for the head office
    if (!r.message.isEmpty()) showInfo(r.message, memberMsg::Caption);
    // A top-up that only waits to be uploaded counts as made and gets its receipt. With any other
    // message the member is saved but no receipt is printed.
    const bool toppedUp = r.message.isEmpty() || r.message == kTopUpNotUploaded;
    if (m_mode == Mode::Add && toppedUp && m_printReceipt->isChecked() && d.cardType == kStoredValueCard)
        printOpeningReceipt(d);
    return true;
}

void MemberEditor::printOpeningReceipt(const MemberDraft& d)
{
    // the save took the amount, so it reads as an amount here
    const Money amount = typedAmount(d.amount).value_or(Money());
    // A card opened with 0 has no payment to confirm, so nothing is printed.
    if (amount <= Money()) return;
    TopUpReceipt r{d.number.trimmed(), d.name.trimmed(), d.level, d.method, amount, d.amount.trimmed(),
                   d.amount.trimmed(), m_session.operatorCode, Clock::now()};
    RawPrinter fallback;
    // A printing problem is shown but does not reach save(), which still reports the member as
    // saved.
    const QString problem = printTopUpReceipt(m_session, r, m_printer ? *m_printer : fallback);
    if (!problem.isEmpty()) showInfo(problem, QStringLiteral("提示"));
}

void MemberEditor::saveAndClose()
{
    // After a refusal the dialog stays open with the input intact and the focus on the field at
    // fault.
    if (save()) accept();
}

// Meant for entering several members in a row. After a successful save the personal fields are
// emptied, while card type, level, state and the card's two dates keep their values for the next
// one. After a refusal nothing is cleared.
void MemberEditor::saveAndKeepOpen()
{
    if (!save()) return;
    for (QLineEdit* e : {m_number, m_name, m_chipId, m_password, m_confirmation, m_idNumber, m_email, m_phone, m_mobile,
                         m_adviser, m_introducer, m_address, m_remark})
        e->clear();
    // A date field cannot be blank, so it returns to the same default a new member starts with.
    m_birthday->setDate(Clock::today());
    for (QWidget* w : {static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_cardType),
                       static_cast<QWidget*>(m_amount), static_cast<QWidget*>(m_chipId)})
        w->setEnabled(true);
    m_number->setFocus();
}

void MemberEditor::keyPressEvent(QKeyEvent* event)
{
    // Escape is not listed because QDialog already closes on it, so it ends in reject() just as F4
    // does.
    switch (event->key()) {
    case Qt::Key_F5: return saveAndClose();
    case Qt::Key_F6: return saveAndKeepOpen();
    case Qt::Key_F4: return reject();
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace lume::membership
