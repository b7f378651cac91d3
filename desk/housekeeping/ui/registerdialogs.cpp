// The housekeeping registration dialogs.
#include "desk/housekeeping/ui/registerdialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"

namespace lume::desk::housekeeping {

namespace {
const QString kRegisterHint = QStringLiteral("提示信息");

QString field(const QSqlRecord& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

// The item of exactly that text, or none.
void chooseText(QComboBox* box, const QString& t) { box->setCurrentIndex(box->findText(t, Qt::MatchExactly)); }
} // namespace

// ---- Staff picker -----------------------------------------------------------------------

StaffPicker::StaffPicker(const QSqlDatabase& db, QLineEdit* name, QLabel* code, QWidget* host)
    : QObject(host), m_db(db), m_name(name), m_code(code)
{
    PnlFws = new QWidget(host);
    PnlFws->setObjectName(QStringLiteral("PnlFws"));
    auto* v = new QVBoxLayout(PnlFws);
    cxGridFws = new QTableWidget(0, 2, PnlFws);
    cxGridFws->setObjectName(QStringLiteral("cxGridFws"));
    cxGridFws->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名")});
    cxGridFws->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridFws->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridFws->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: rgb(35,165,187); color: white; font-weight: bold; }"));
    v->addWidget(cxGridFws);
    auto* row = new QHBoxLayout;
    BtnQd = new QPushButton(QStringLiteral("确定"), PnlFws);
    BtnQd->setObjectName(QStringLiteral("BtnQd"));
    BtnQx = new QPushButton(QStringLiteral("取消"), PnlFws);
    BtnQx->setObjectName(QStringLiteral("BtnQx"));
    row->addWidget(BtnQd);
    row->addWidget(BtnQx);
    v->addLayout(row);
    PnlFws->hide();
    BtnFind = new QPushButton(QStringLiteral("..."), host);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnFind->setAutoDefault(false);
    connect(BtnFind, &QPushButton::clicked, this, [this] {
        if (PnlFws->isHidden()) open(QString());
    });
    connect(BtnQd, &QPushButton::clicked, this, &StaffPicker::pick);
    connect(BtnQx, &QPushButton::clicked, this, &StaffPicker::cancel);
    connect(cxGridFws, &QTableWidget::cellDoubleClicked, this, &StaffPicker::pick);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_presetting && m_name->hasFocus()) open(t.trimmed());
    });
    m_name->installEventFilter(this);
}

bool StaffPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name) {
        if (event->type() == QEvent::MouseButtonDblClick && PnlFws->isHidden()) open(QString());
        if (event->type() == QEvent::FocusIn) m_name->selectAll();
    }
    return QObject::eventFilter(watched, event);
}

void StaffPicker::SXfws(const QString& filter)
{
    m_rows = roomStaff(m_db, filter);
    cxGridFws->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        cxGridFws->setItem(i, 0, new QTableWidgetItem(m_rows[i].first));
        cxGridFws->setItem(i, 1, new QTableWidgetItem(m_rows[i].second));
    }
    if (!m_rows.isEmpty()) cxGridFws->selectRow(0);
}

void StaffPicker::open(const QString& filter)
{
    SXfws(filter);
    // below the staff field
    const QPoint at = m_name->mapTo(PnlFws->parentWidget(), QPoint(0, m_name->height()));
    PnlFws->setGeometry(at.x(), at.y(), 260, 180);
    PnlFws->show();
    PnlFws->raise();
}

void StaffPicker::pick()
{
    const int row = cxGridFws->currentRow();
    if (row < 0 || row >= m_rows.size()) return;
    preset(m_rows[row].second, m_rows[row].first);
    PnlFws->hide();
}

void StaffPicker::cancel()
{
    preset(QString(), QStringLiteral(" "));
    m_name->setFocus();
    PnlFws->hide();
}

void StaffPicker::preset(const QString& name, const QString& code)
{
    m_presetting = true;
    m_name->setText(name);
    m_code->setText(code);
    m_presetting = false;
}

// ---- Record dialog ----------------------------------------------------------------------

RecordDialog::RecordDialog(Session& session, const char* objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    m_form = new QFormLayout;
    v->addLayout(m_form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton(QStringLiteral("确定 [F9]"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setAutoDefault(false);
    BtnCancle = new QPushButton(QStringLiteral("取消 [ESC]"), this);
    BtnCancle->setObjectName(QStringLiteral("BtnCancle"));
    BtnCancle->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancle);
    v->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { save(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* RecordDialog::lineEdit(const char* name, const QString& label)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    m_form->addRow(label, e);
    return e;
}

QComboBox* RecordDialog::combo(const char* name, const QString& label, const QStringList& items)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    m_form->addRow(label, c);
    return c;
}

QDateEdit* RecordDialog::dateEdit(const char* name, const QString& label)
{
    auto* d = new QDateEdit(Clock::today(), this);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    m_form->addRow(label, d);
    return d;
}

QPlainTextEdit* RecordDialog::memo(const char* name, const QString& label)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(QLatin1String(name));
    m->setMaximumHeight(80);
    m_form->addRow(label, m);
    return m;
}

QLabel* RecordDialog::hidden(const char* name)
{
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->hide();
    return l;
}

void RecordDialog::finishLayout()
{
    for (QWidget* w : enterOrder) w->installEventFilter(this);
}

bool RecordDialog::required(QWidget* field, const QString& t, const QString& message)
{
    if (!t.trimmed().isEmpty()) return true;
    showInfo(message, kRegisterHint);
    field->setFocus();
    return false;
}

Writer RecordDialog::writer() const { return Writer{m_session.account.code, Clock::now()}; }

bool RecordDialog::report(Outcome outcome, const QString& room, Register r, const QString& error)
{
    switch (outcome) {
    case Outcome::Saved: return true;
    case Outcome::OpenStay: showError(registerMsg::openStay(r, room)); break;
    case Outcome::NoSuchRoom: showInfo(registerMsg::noSuchRoom(room), kRegisterHint); break;
    case Outcome::StateMoved: showError(registerMsg::stateMoved(room)); break;
    case Outcome::AlreadyDone:
        showInfo(r == Register::SelfUse           ? registerMsg::SelfUseEnded
                 : r == Register::Maintenance     ? registerMsg::RepairDone
                 : r == Register::LostProperty    ? registerMsg::Claimed
                 : r == Register::Lending         ? registerMsg::Returned
                                                  : QStringLiteral("此记录已被删除，请刷新后重试！"),
                 kRegisterHint);
        break;
    case Outcome::Failed: showError(QStringLiteral("保存失败：") + error); break;
    }
    return false;
}

bool RecordDialog::save()
{
    if (!write()) return false;
    // written: the dialog closes whatever the list's refresh does, so a
    // second 确定 can never write the record twice
    Q_EMIT saved(key);
    accept();
    return true;
}

void RecordDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        save();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RecordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int i = int(enterOrder.indexOf(static_cast<QWidget*>(watched)));
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && i >= 0
            && !qobject_cast<QPlainTextEdit*>(watched)) {
            QWidget* next = i + 1 < enterOrder.size() ? enterOrder[i + 1] : BtnOK;
            next->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_F9 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Cleaning ---------------------------------------------------------------------------

CleaningDialog::CleaningDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tffjql", QStringLiteral("房间清理"), parent)
{
    lfjh = lineEdit("lfjh", QStringLiteral("房间编号"));
    time1 = new QTimeEdit(Clock::now().time(), this);
    time1->setObjectName(QStringLiteral("time1"));
    time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_form->addRow(QStringLiteral("清理时间"), time1);
    exm = lineEdit("exm", QStringLiteral("清理员工"));
    elx = combo("elx", QStringLiteral("清理类型"), {QStringLiteral("日常打扫"), QStringLiteral("离店清理")});
    ebz = memo("ebz", QStringLiteral("备注信息"));
    LFwsbh = hidden("LFwsbh");
    lkhbh = hidden("lkhbh");
    lzjlx = hidden("lzjlx");
    lzjbh = hidden("lzjbh");
    lxm = hidden("lxm");
    ldh = hidden("ldh");
    picker = new StaffPicker(session.db, exm, LFwsbh, this);
    enterOrder = {lfjh, time1, exm, elx, ebz};
    finishLayout();
}

void CleaningDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    key = field(row, "fjql_bh");
    lfjh->setText(field(row, "fjql_fjh"));
    time1->setTime(row.value(QStringLiteral("fjql_qldatetime")).toDateTime().time());
    picker->preset(field(row, "fjql_ygmc"), field(row, "fjql_ygbh"));
    chooseText(elx, field(row, "fjql_lx"));
    ebz->setPlainText(field(row, "fjql_bz"));
}

bool CleaningDialog::write()
{
    if (!required(lfjh, lfjh->text(), QStringLiteral("房间编号不能为空!"))
        || !required(exm, exm->text(), QStringLiteral("清理员工不能为空!")))
        return false;
    CleaningEntry e{lfjh->text(), elx->currentText(), exm->text(), LFwsbh->text(), ebz->toPlainText(),
                    lkhbh->text(), lzjlx->text(), lzjbh->text(), lxm->text(), ldh->text()};
    QString error;
    const QString k = saveCleaning(m_session.db, e, mode == 2 ? key : QString(), writer(), &error);
    if (k.isEmpty()) return report(Outcome::Failed, e.room, Register::Cleaning, error);
    key = k;
    return true;
}

// ---- Matters ----------------------------------------------------------------------------

MatterDialog::MatterDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfsxgl", QStringLiteral("事项管理"), parent)
{
    elx = combo("elx", QStringLiteral("事件类型"),
                {QStringLiteral("待处理事项"), QStringLiteral("客人意见"), QStringLiteral("其它事项")});
    ezt = combo("ezt", QStringLiteral("事件状态"), {QStringLiteral("未处理"), QStringLiteral("已处理")});
    lfjh = lineEdit("lfjh", QStringLiteral("房间编号"));
    exm = lineEdit("exm", QStringLiteral("受理员工"));
    ebz = memo("ebz", QStringLiteral("事件信息"));
    lygbh = hidden("lygbh");
    picker = new StaffPicker(session.db, exm, lygbh, this);
    enterOrder = {elx, ezt, lfjh, exm, ebz};
    finishLayout();
}

void MatterDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    key = field(row, "sxgl_bh");
    chooseText(elx, field(row, "sxgl_sxlx"));
    chooseText(ezt, field(row, "sxgl_sxzt"));
    lfjh->setText(field(row, "sxgl_fjh"));
    picker->preset(field(row, "sxgl_ygxm"), field(row, "sxgl_ygbh"));
    ebz->setPlainText(field(row, "sxgl_nr"));
}

bool MatterDialog::write()
{
    if (!required(lfjh, lfjh->text(), QStringLiteral("房间编号不能为空!"))
        || !required(ebz, ebz->toPlainText(), QStringLiteral("事件信息不能为空!")))
        return false;
    MatterEntry e{elx->currentText(), ezt->currentText(), lfjh->text(), lygbh->text(), exm->text(), ebz->toPlainText()};
    QString error;
    const QString k = saveMatter(m_session.db, e, mode == 2 ? key : QString(), writer(), &error);
    if (k.isEmpty()) return report(Outcome::Failed, e.room, Register::Matters, error);
    key = k;
    return true;
}

// ---- Lost property and its claim ------------------------------------------------------

LostDialog::LostDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfswgl", QStringLiteral("失物管理"), parent)
{
    lfjh = lineEdit("lfjh", QStringLiteral("房间编号"));
    ezh = lineEdit("ezh", QStringLiteral("账单号"));
    elx = combo("elx", QStringLiteral("证件类型"), idTypes(session.db));
    ezjbh = lineEdit("ezjbh", QStringLiteral("证件编号"));
    ebkxm = lineEdit("ebkxm", QStringLiteral("宾客姓名"));
    edh = lineEdit("edh", QStringLiteral("联系电话"));
    eygxm = lineEdit("eygxm", QStringLiteral("经手员工"));
    date1 = dateEdit("date1", QStringLiteral("登记日期"));
    ebz = memo("ebz", QStringLiteral("失物信息"));
    lfwsbh = hidden("lfwsbh");
    picker = new StaffPicker(session.db, eygxm, lfwsbh, this);
    enterOrder = {lfjh, ezh, elx, ezjbh, ebkxm, edh, eygxm, date1, ebz};
    finishLayout();
}

void LostDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    key = field(row, "lostxx_bh");
    lfjh->setText(field(row, "lostxx_fjh"));
    ezh->setText(field(row, "lostxx_zdh"));
    chooseText(elx, field(row, "lostxx_zjlx"));
    ezjbh->setText(field(row, "lostxx_zjbh"));
    ebkxm->setText(field(row, "lostxx_bkxm"));
    edh->setText(field(row, "lostxx_lxdh"));
    picker->preset(field(row, "lostxx_ygxm"), field(row, "lostxx_ygbh"));
    date1->setDate(row.value(QStringLiteral("lostxx_date")).toDate());
    ebz->setPlainText(field(row, "lostxx_info"));
}

bool LostDialog::write()
{
    if (!required(lfjh, lfjh->text(), QStringLiteral("房间编号不能为空!"))
        || !required(ezjbh, ezjbh->text(), QStringLiteral("证件编号不能为空!")))
        return false;
    LostEntry e{lfjh->text(), ezh->text(), elx->currentText(), ezjbh->text(), ebkxm->text(), edh->text(),
                lfwsbh->text(), eygxm->text(), ebz->toPlainText(), date1->date()};
    QString error;
    const QString k = saveLost(m_session.db, e, mode == 2 ? key : QString(), writer(), &error);
    if (k.isEmpty()) return report(Outcome::Failed, e.room, Register::LostProperty, error);
    key = k;
    return true;
}

ClaimDialog::ClaimDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfswrl", QStringLiteral("认领登记"), parent)
{
    elx = combo("elx", QStringLiteral("证件类型"), idTypes(session.db));
    ezjbh = lineEdit("ezjbh", QStringLiteral("证件编号"));
    ebkxm = lineEdit("ebkxm", QStringLiteral("宾客姓名"));
    edh = lineEdit("edh", QStringLiteral("联系电话"));
    eygxm = lineEdit("eygxm", QStringLiteral("经手员工"));
    date1 = dateEdit("date1", QStringLiteral("认领日期"));
    lfwsbh = new QLabel(this);   // the claim dialog shows its staff code
    lfwsbh->setObjectName(QStringLiteral("lfwsbh"));
    m_form->addRow(QStringLiteral("员工编号"), lfwsbh);
    picker = new StaffPicker(session.db, eygxm, lfwsbh, this);
    enterOrder = {elx, ezjbh, ebkxm, edh, eygxm, date1};
    finishLayout();
}

bool ClaimDialog::write()
{
    if (!required(ezjbh, ezjbh->text(), QStringLiteral("证件编号不能为空!"))
        || !required(ebkxm, ebkxm->text(), QStringLiteral("宾客姓名不能为空!")))
        return false;
    QString error;
    const Outcome o = claimLost(m_session.db,
                                ClaimEntry{elx->currentText(), ezjbh->text(), ebkxm->text(), edh->text(),
                                           lfwsbh->text(), eygxm->text(), date1->date()},
                                key, writer(), &error);
    return report(o, QString(), Register::LostProperty, error);
}

// ---- Lending and its return ----------------------------------------------------------

LoanDialog::LoanDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfjwxx", QStringLiteral("借物信息"), parent)
{
    ejclx = combo("ejclx", QStringLiteral("借出类型"),
                  {QStringLiteral("宾客借用"), QStringLiteral("内部借用"), QStringLiteral("外部借用")});
    lfjh = lineEdit("lfjh", QStringLiteral("房间编号"));
    roomLabel = qobject_cast<QLabel*>(m_form->labelForField(lfjh));
    elx = combo("elx", QStringLiteral("证件类型"), idTypes(session.db));
    ezjbh = lineEdit("ezjbh", QStringLiteral("证件编号"));
    ebkxm = lineEdit("ebkxm", QStringLiteral("客人姓名"));
    edh = lineEdit("edh", QStringLiteral("联系电话"));
    eygxm = lineEdit("eygxm", QStringLiteral("经手员工"));
    ewpmc = lineEdit("ewpmc", QStringLiteral("物品名称"));
    date1 = dateEdit("date1", QStringLiteral("借出日期"));
    date2 = dateEdit("date2", QStringLiteral("预还日期"));
    ebz = memo("ebz", QStringLiteral("借出备注"));
    lfwsbh = hidden("lfwsbh");
    picker = new StaffPicker(session.db, eygxm, lfwsbh, this);
    connect(ejclx, &QComboBox::activated, this, [this](int i) {
        static const QStringList labels = {QStringLiteral("房间编号"), QStringLiteral("部门名称"),
                                           QStringLiteral("单位名称")};
        if (roomLabel) roomLabel->setText(labels.value(i));
    });
    enterOrder = {ejclx, lfjh, elx, ezjbh, ebkxm, edh, eygxm, ewpmc, date1, date2, ebz};
    finishLayout();
}

void LoanDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    key = field(row, "loan_bh");
    chooseText(ejclx, field(row, "loan_jclx"));
    lfjh->setText(field(row, "loan_fjh"));
    chooseText(elx, field(row, "loan_zjlx"));
    ezjbh->setText(field(row, "loan_zjbh"));
    ebkxm->setText(field(row, "loan_bkxm"));
    edh->setText(field(row, "loan_lxdh"));
    picker->preset(field(row, "loan_ygxm"), field(row, "loan_ygbh"));
    date1->setDate(row.value(QStringLiteral("loan_jcdate")).toDate());
    date2->setDate(row.value(QStringLiteral("loan_yhdate")).toDate());
    ebz->setPlainText(field(row, "loan_bz"));
    ewpmc->setText(field(row, "loan_wpmc"));
}

bool LoanDialog::write()
{
    if (!required(lfjh, lfjh->text(), QStringLiteral("房间编号不能为空!"))
        || !required(ezjbh, ezjbh->text(), QStringLiteral("证件编号不能为空!"))
        || !required(eygxm, eygxm->text(), QStringLiteral("经手员工不能为空!"))
        || !required(ewpmc, ewpmc->text(), QStringLiteral("物品名称不能为空!")))
        return false;
    LoanEntry e{lfjh->text(), ejclx->currentText(), elx->currentText(), ezjbh->text(), ebkxm->text(), edh->text(),
                lfwsbh->text(), eygxm->text(), ewpmc->text(), ebz->toPlainText(), date1->date(), date2->date()};
    QString error;
    const QString k = saveLoan(m_session.db, e, mode == 2 ? key : QString(), writer(), &error);
    if (k.isEmpty()) return report(Outcome::Failed, e.room, Register::Lending, error);
    key = k;
    return true;
}

ReturnDialog::ReturnDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfjwgh", QStringLiteral("借物归还"), parent)
{
    elx = combo("elx", QStringLiteral("证件类型"), idTypes(session.db));
    ezjbh = lineEdit("ezjbh", QStringLiteral("证件编号"));
    ebkxm = lineEdit("ebkxm", QStringLiteral("客人姓名"));
    edh = lineEdit("edh", QStringLiteral("联系电话"));
    eygxm = lineEdit("eygxm", QStringLiteral("经手员工"));
    date1 = dateEdit("date1", QStringLiteral("归还日期"));
    lfwsbh = hidden("lfwsbh");
    picker = new StaffPicker(session.db, eygxm, lfwsbh, this);
    for (QWidget* w : std::initializer_list<QWidget*>{elx, ezjbh, ebkxm, edh}) w->setEnabled(false);
    enterOrder = {eygxm, date1};
    finishLayout();
}

void ReturnDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    key = field(row, "loan_bh");
    chooseText(elx, field(row, "loan_zjlx"));
    ezjbh->setText(field(row, "loan_zjbh"));
    ebkxm->setText(field(row, "loan_bkxm"));
    edh->setText(field(row, "loan_lxdh"));
    picker->preset(field(row, "loan_ygxm"), field(row, "loan_ygbh"));
}

bool ReturnDialog::write()
{
    if (!required(eygxm, eygxm->text(), QStringLiteral("经手员工不能为空!"))) return false;
    QString error;
    const Outcome o = returnLoan(m_session.db,
                                 ReturnEntry{elx->currentText(), ezjbh->text(), ebkxm->text(), edh->text(),
                                             lfwsbh->text(), eygxm->text(), date1->date()},
                                 key, writer(), &error);
    return report(o, QString(), Register::Lending, error);
}

// ---- Self-use and maintenance ---------------------------------------------------------

RoomRecordDialog::RoomRecordDialog(Session& session, Register kind, QWidget* parent)
    : RecordDialog(session, kind == Register::SelfUse ? "Tfzyfdj" : "Tfwxfdj",
                   kind == Register::SelfUse ? QStringLiteral("自用房登记") : QStringLiteral("维修房登记"), parent),
      m_kind(kind)
{
    edh = lineEdit("edh", QStringLiteral("登记单号"));
    efjh = lineEdit("efjh", QStringLiteral("房间编号"));
    if (kind == Register::Maintenance) {
        eyg = lineEdit("eyg", QStringLiteral("报修员工"));
        date1 = dateEdit("date1", QStringLiteral("报修时间"));
        time1 = new QTimeEdit(Clock::now().time(), this);
        time1->setObjectName(QStringLiteral("time1"));
        time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_form->addRow(QString(), time1);
    }
    eyy = lineEdit("eyy", kind == Register::SelfUse ? QStringLiteral("自用原因") : QStringLiteral("维修原因"));
    ebz = memo("ebz", QStringLiteral("备注信息"));
    enterOrder = kind == Register::SelfUse ? QList<QWidget*>{edh, efjh, eyy, ebz} : QList<QWidget*>{edh, efjh, eyg, eyy, ebz};
    finishLayout();
}

void RoomRecordDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    const char* t = m_kind == Register::SelfUse ? "zydj" : "wxdj";
    auto col = [&](const char* c) { return row.value(QLatin1String(t) + u'_' + QLatin1String(c)).toString(); };
    key = col("bh");
    edh->setText(col("dh"));
    efjh->setText(col("fjh"));
    eyy->setText(col("yy"));
    ebz->setPlainText(col("bz"));
    // the registration number stays as first registered
    edh->setEnabled(false);
    if (m_kind == Register::Maintenance) {
        eyg->setText(col("yg"));
        const QDateTime at = row.value(QStringLiteral("wxdj_wxtime")).toDateTime();
        date1->setDate(at.date());
        time1->setTime(at.time());
    }
}

bool RoomRecordDialog::write()
{
    const bool selfUse = m_kind == Register::SelfUse;
    if (!required(edh, edh->text(), QStringLiteral("登记单号不能为空!"))
        || !required(efjh, efjh->text(), QStringLiteral("房间编号不能为空!"))
        || !required(eyy, eyy->text(), selfUse ? QStringLiteral("自用原因不能为空!") : QStringLiteral("维修原因不能为空!")))
        return false;
    RoomEntry e{edh->text(), efjh->text(), eyy->text(), ebz->toPlainText(), eyg ? eyg->text() : QString(),
                date1 ? QDateTime(date1->date(), time1->time()) : QDateTime()};
    QString error;
    QString k = mode == 2 ? key : QString();
    const Outcome o = saveRoomRecord(m_session.db, m_kind, e, &k, mode == 2 ? std::nullopt : shownState, writer(), &error);
    if (!report(o, e.room.trimmed(), m_kind, error)) return false;
    roomChanged = mode != 2;
    key = k;
    return true;
}

RepairDoneDialog::RepairDoneDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfwxwg", QStringLiteral("维修完工"), parent)
{
    edh = lineEdit("edh", QStringLiteral("登记单号"));
    efjh = lineEdit("efjh", QStringLiteral("房间编号"));
    eyy = lineEdit("eyy", QStringLiteral("维修结果"));
    edh->setEnabled(false);
    efjh->setEnabled(false);
    enterOrder = {edh, efjh, eyy};
    finishLayout();
}

bool RepairDoneDialog::write()
{
    QString error;
    const Outcome o = completeRepair(m_session.db, key, eyy->text(), writer(), &roomChanged, &error);
    return report(o, efjh->text(), Register::Maintenance, error);
}

} // namespace lume::desk::housekeeping
