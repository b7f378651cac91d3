// Database setup wizard window.
#include "setup/movelume/setupwizard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/base/appdir.h"
#include "foundation/base/messageservice.h"

namespace lume::setup {

namespace {

const QString kInfoCaption = QStringLiteral("提示信息");
const QString kProgramName = QStringLiteral("Movelume");

// The password edit shows "*" for every character, as the settings dialogs do.
class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Normal cursor again on every way out of a step.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}

QWidget* page(const QString& name, QStackedWidget* book)
{
    auto* w = new QWidget(book);
    w->setObjectName(name);
    return w;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

} // namespace

SetupWizard::SetupWizard(const QString& catalogue, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_creator(std::make_unique<DatabaseCreator>(catalogue))
{
    setObjectName(QStringLiteral("Tfdata"));
    setWindowTitle(QString());

    auto* header = new QLabel(QStringLiteral("数据库加载程序"), this);
    header->setObjectName(QStringLiteral("LabTitle"));
    header->setStyleSheet(QStringLiteral("background-color: #2f5f8f; color: white; font-weight: bold; padding: 12px;"));

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    // "name0": creation.
    QWidget* name0 = page(QStringLiteral("name0"), Notebook1);
    b2 = button(QStringLiteral("b2"), QStringLiteral("下一步"), name0);
    c2 = button(QStringLiteral("c2"), QStringLiteral("取消"), name0);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("创建数据库"), name0);
    b2->setEnabled(false);
    {
        auto* v = new QVBoxLayout(name0);
        auto* create = new QHBoxLayout;
        create->addStretch();
        create->addWidget(Button1);
        create->addStretch();
        v->addStretch();
        v->addLayout(create);
        v->addStretch();
        v->addWidget(note(QStringLiteral("注：创建数据库可能需要几分钟的时间，请耐心待，不要强行终止创建过程！"), name0));
        v->addLayout(buttonRow({c2, b2}));
    }
    QWidget::setTabOrder(b2, c2);
    QWidget::setTabOrder(c2, Button1);

    // "name1": test connection.
    QWidget* name1 = page(QStringLiteral("name1"), Notebook1);
    b3 = button(QStringLiteral("b3"), QStringLiteral("完成"), name1);
    c3 = button(QStringLiteral("c3"), QStringLiteral("取消"), name1);
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("测试连接"), name1);
    b3->setEnabled(false);
    {
        auto* v = new QVBoxLayout(name1);
        auto* test = new QHBoxLayout;
        test->addStretch();
        test->addWidget(Button3);
        test->addStretch();
        v->addStretch();
        v->addLayout(test);
        v->addStretch();
        v->addWidget(note(QStringLiteral("注：测试连接主要为了验证新创建的数据库处于正常状态并保存正确的连接信息！"), name1));
        v->addLayout(buttonRow({c3, b3}));
    }
    QWidget::setTabOrder(b3, c3);
    QWidget::setTabOrder(c3, Button3);

    // "name2": the server and the sa password.
    QWidget* name2 = page(QStringLiteral("name2"), Notebook1);
    eserver = new QLineEdit(QStringLiteral("(local)"), name2);
    eserver->setObjectName(QStringLiteral("eserver"));
    eserver->installEventFilter(this);
    emm = new QLineEdit(name2);
    emm->setObjectName(QStringLiteral("emm"));
    emm->setEchoMode(QLineEdit::Password);
    auto* starStyle = new StarPasswordStyle;
    starStyle->setParent(emm);
    emm->setStyle(starStyle);
    c1 = button(QStringLiteral("c1"), QStringLiteral("取消"), name2);
    b1 = button(QStringLiteral("b1"), QStringLiteral("下一步"), name2);
    {
        auto* v = new QVBoxLayout(name2);
        auto* serverRow = new QHBoxLayout;
        auto* serverLabel = new QLabel(QStringLiteral("服务器 IP："), name2);
        serverLabel->setBuddy(eserver);
        serverRow->addWidget(serverLabel);
        serverRow->addWidget(eserver);
        auto* passRow = new QHBoxLayout;
        auto* passLabel = new QLabel(QStringLiteral("SA 密码："), name2);
        passLabel->setBuddy(emm);
        passRow->addWidget(passLabel);
        passRow->addWidget(emm);
        v->addStretch();
        v->addLayout(serverRow);
        v->addLayout(passRow);
        v->addStretch();
        v->addWidget(note(QStringLiteral("注：请输入PostgreSQL所在的服务器IP地址和SA密码后点击下一步！"), name2));
        v->addLayout(buttonRow({c1, b1}));
    }
    QWidget::setTabOrder(eserver, emm);
    QWidget::setTabOrder(emm, c1);
    QWidget::setTabOrder(c1, b1);

    Notebook1->addWidget(name0);
    Notebook1->addWidget(name1);
    Notebook1->addWidget(name2);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    labzt = new QLabel(Panel2);
    labzt->setObjectName(QStringLiteral("labzt"));
    {
        auto* h = new QHBoxLayout(Panel2);
        h->addWidget(new QLabel(QStringLiteral("当前状态："), Panel2));
        h->addWidget(labzt, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(Notebook1, 1);
    layout->addWidget(Panel2);

    connect(b1, &QPushButton::clicked, this, &SetupWizard::b1Click);
    connect(c1, &QPushButton::clicked, this, &SetupWizard::c1Click);
    connect(Button1, &QPushButton::clicked, this, &SetupWizard::Button1Click);
    connect(b2, &QPushButton::clicked, this, &SetupWizard::b2Click);
    connect(c2, &QPushButton::clicked, this, &SetupWizard::c2Click);
    connect(Button3, &QPushButton::clicked, this, &SetupWizard::Button3Click);
    connect(b3, &QPushButton::clicked, this, &SetupWizard::b3Click);
    connect(c3, &QPushButton::clicked, this, &SetupWizard::c3Click);

    Notebook1->setCurrentIndex(2);
    setFixedSize(460, 320);
}

SetupWizard::~SetupWizard() = default;

void SetupWizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void SetupWizard::FormShow()
{
    Notebook1->setCurrentIndex(2);
    if (screen()) move(screen()->availableGeometry().center() - rect().center());
    eserver->setFocus();
}

bool SetupWizard::eventFilter(QObject* watched, QEvent* event)
{
    // eserverKeyDown: Enter goes on to the password, it does not press "下一步".
    if (watched == eserver && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emm->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SetupWizard::setStatus(const QString& text)
{
    labzt->setText(text);
    Panel2->repaint();
}

void SetupWizard::tell(const StepResult& result)
{
    if (result.kind == StepResult::Refused)
        showInfo(result.message, kInfoCaption);
    else
        showError(result.message, kProgramName);
}

bool SetupWizard::record()
{
    if (recordConnection(appPath(QStringLiteral("query.ini")), m_server, m_password)) return true;
    showError(QStringLiteral("写入%1失败！").arg(appPath(QStringLiteral("query.ini"))), kProgramName);
    return false;
}

void SetupWizard::b1Click()
{
    BusyCursor busy;
    setStatus(QStringLiteral("正在连接PostgreSQL..."));
    m_server = eserver->text().trimmed();
    m_password = emm->text().trimmed();
    const StepResult r = m_creator->connectServer(m_server, m_password);
    if (!r.ok()) {
        tell(r);
        return;
    }
    Notebook1->setCurrentIndex(0);
    setStatus(QStringLiteral("连接PostgreSQL成功！"));
}

void SetupWizard::Button1Click()
{
    BusyCursor busy;
    const QString cat = m_creator->catalogue();
    setStatus(QStringLiteral("正在创建%1数据库...").arg(cat));
    const StepResult r = m_creator->createDatabase(appPath(QStringLiteral("data.dll")), [&](CreationPhase p) {
        if (p == CreationPhase::Initialising) setStatus(QStringLiteral("正在初始化%1数据库...").arg(cat));
    });
    if (!r.ok()) {
        tell(r);
        return;
    }
    setStatus(r.note + QStringLiteral("创建并初始化%1数据库成功！").arg(cat));
    Button1->setEnabled(false);
    b2->setEnabled(true);
}

void SetupWizard::b2Click() { Notebook1->setCurrentIndex(1); }

void SetupWizard::Button3Click()
{
    BusyCursor busy;
    const QString cat = m_creator->catalogue();
    setStatus(QStringLiteral("正在连接%1数据库...").arg(cat));
    m_server = eserver->text().trimmed();
    m_password = emm->text().trimmed();
    const StepResult r = m_creator->testConnection(m_server, m_password);
    if (!r.ok()) {
        tell(r);
        return;
    }
    b3->setEnabled(true);
    setStatus(QStringLiteral("连接数据库%1成功！").arg(cat));
    record();
}

void SetupWizard::b3Click()
{
    {
        BusyCursor busy;
        m_server = eserver->text().trimmed();
        m_password = emm->text().trimmed();
        if (!record()) return;
    }
    close();
}

void SetupWizard::c1Click() { close(); }
void SetupWizard::c2Click() { close(); }
void SetupWizard::c3Click() { close(); }

} // namespace lume::setup
