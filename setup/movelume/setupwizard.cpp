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

// Builds a window of three pages and leads the user through connecting to the server, creating the
// database, testing the connection and recording it. Each step is a slot that shows a wait cursor
// and a status text, calls the DatabaseCreator and either moves on or reports the failed result.
// The order is kept by buttons that stay disabled until the step before them has succeeded. The
// server and password are read afresh from the edits on the connection page into two members,
// which record() then writes to query.ini.
const QString kInfoCaption = QStringLiteral("提示信息");
const QString kProgramName = QStringLiteral("Movelume");

// The password edit shows "*" for every character, as the settings dialogs do.
class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint is returned as a number, so the star goes out as its character code. Other
        // hints pass to the base style.
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Normal cursor again on every way out of a step.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly the one pop in the
    // destructor.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor a second time.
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
    // The stretch comes first and takes the spare width, so the buttons sit at the right in the
    // order given.
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

} // namespace

// CustomizeWindowHint drops the default title bar controls, so only the hints listed here remain
// and no minimise or maximise button is asked for.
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

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("Notebook1"));

    // "name0": creation.
    QWidget* name0 = page(QStringLiteral("name0"), pages);
    createNextButton = button(QStringLiteral("b2"), QStringLiteral("下一步"), name0);
    createCancelButton = button(QStringLiteral("c2"), QStringLiteral("取消"), name0);
    createButton = button(QStringLiteral("Button1"), QStringLiteral("创建数据库"), name0);
    // Stays off until createDatabase() succeeds, because this button is the only way to the test
    // page.
    createNextButton->setEnabled(false);
    {
        auto* v = new QVBoxLayout(name0);
        auto* create = new QHBoxLayout;
        create->addStretch();
        create->addWidget(createButton);
        create->addStretch();
        v->addStretch();
        v->addLayout(create);
        v->addStretch();
        v->addWidget(note(QStringLiteral("注：创建数据库可能需要几分钟的时间，请耐心待，不要强行终止创建过程！"), name0));
        v->addLayout(buttonRow({createCancelButton, createNextButton}));
    }
    QWidget::setTabOrder(createNextButton, createCancelButton);
    QWidget::setTabOrder(createCancelButton, createButton);

    // "name1": test connection.
    QWidget* name1 = page(QStringLiteral("name1"), pages);
    finishButton = button(QStringLiteral("b3"), QStringLiteral("完成"), name1);
    testCancelButton = button(QStringLiteral("c3"), QStringLiteral("取消"), name1);
    testButton = button(QStringLiteral("Button3"), QStringLiteral("测试连接"), name1);
    // Stays off until testConnection() succeeds once; nothing turns it off again after that.
    finishButton->setEnabled(false);
    {
        auto* v = new QVBoxLayout(name1);
        auto* test = new QHBoxLayout;
        test->addStretch();
        test->addWidget(testButton);
        test->addStretch();
        v->addStretch();
        v->addLayout(test);
        v->addStretch();
        v->addWidget(note(QStringLiteral("注：测试连接主要为了验证新创建的数据库处于正常状态并保存正确的连接信息！"), name1));
        v->addLayout(buttonRow({testCancelButton, finishButton}));
    }
    QWidget::setTabOrder(finishButton, testCancelButton);
    QWidget::setTabOrder(testCancelButton, testButton);

    // "name2": the server and the sa password.
    QWidget* name2 = page(QStringLiteral("name2"), pages);
    serverEdit = new QLineEdit(QStringLiteral("(local)"), name2);
    serverEdit->setObjectName(QStringLiteral("eserver"));
    serverEdit->installEventFilter(this);
    passwordEdit = new QLineEdit(name2);
    passwordEdit->setObjectName(QStringLiteral("emm"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* starStyle = new StarPasswordStyle;
    // setStyle() does not take ownership, so the edit is made the parent and deletes the style
    // along with itself.
    starStyle->setParent(passwordEdit);
    passwordEdit->setStyle(starStyle);
    connectCancelButton = button(QStringLiteral("c1"), QStringLiteral("取消"), name2);
    connectNextButton = button(QStringLiteral("b1"), QStringLiteral("下一步"), name2);
    {
        auto* v = new QVBoxLayout(name2);
        auto* serverRow = new QHBoxLayout;
        auto* serverLabel = new QLabel(QStringLiteral("服务器 IP："), name2);
        serverLabel->setBuddy(serverEdit);
        serverRow->addWidget(serverLabel);
        serverRow->addWidget(serverEdit);
        auto* passRow = new QHBoxLayout;
        auto* passLabel = new QLabel(QStringLiteral("SA 密码："), name2);
        passLabel->setBuddy(passwordEdit);
        passRow->addWidget(passLabel);
        passRow->addWidget(passwordEdit);
        v->addStretch();
        v->addLayout(serverRow);
        v->addLayout(passRow);
        v->addStretch();
        v->addWidget(note(QStringLiteral("注：请输入PostgreSQL所在的服务器IP地址和SA密码后点击下一步！"), name2));
        v->addLayout(buttonRow({connectCancelButton, connectNextButton}));
    }
    QWidget::setTabOrder(serverEdit, passwordEdit);
    QWidget::setTabOrder(passwordEdit, connectCancelButton);
    QWidget::setTabOrder(connectCancelButton, connectNextButton);

    // The order of these calls fixes the page numbers: 0 creates, 1 tests, 2 asks for the server.
    // The slots use the bare numbers, so a changed order here would show the wrong page after a
    // step.
    pages->addWidget(name0);
    pages->addWidget(name1);
    pages->addWidget(name2);

    statusPanel = new QFrame(this);
    statusPanel->setObjectName(QStringLiteral("Panel2"));
    statusPanel->setFrameShape(QFrame::StyledPanel);
    statusLabel = new QLabel(statusPanel);
    statusLabel->setObjectName(QStringLiteral("labzt"));
    {
        auto* h = new QHBoxLayout(statusPanel);
        h->addWidget(new QLabel(QStringLiteral("当前状态："), statusPanel));
        h->addWidget(statusLabel, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(pages, 1);
    layout->addWidget(statusPanel);

    connect(connectNextButton, &QPushButton::clicked, this, &SetupWizard::connectToServer);
    connect(connectCancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(createButton, &QPushButton::clicked, this, &SetupWizard::createDatabase);
    connect(createNextButton, &QPushButton::clicked, this, &SetupWizard::showTestPage);
    connect(createCancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(testButton, &QPushButton::clicked, this, &SetupWizard::testConnection);
    connect(finishButton, &QPushButton::clicked, this, &SetupWizard::finish);
    connect(testCancelButton, &QPushButton::clicked, this, &QWidget::close);

    // The user's path through the pages is 2, 0, 1.
    pages->setCurrentIndex(2);
    setFixedSize(460, 320);
}

SetupWizard::~SetupWizard() = default;

void SetupWizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also come when a minimised window is restored. The flag limits centring and
    // focus to the first one, so a window the user has moved stays where it is.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void SetupWizard::firstShow()
{
    pages->setCurrentIndex(2);
    // The window's top left corner is the centre of the usable screen area less half the window.
    // For an area of 1920 x 1040 at the origin that is (959, 519) - (229, 159) = (730, 360).
    if (screen()) move(screen()->availableGeometry().center() - rect().center());
    serverEdit->setFocus();
}

bool SetupWizard::eventFilter(QObject* watched, QEvent* event)
{
    // eserverKeyDown: Enter goes on to the password, it does not press "下一步".
    if (watched == serverEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true ends the event
        // here, so the edit itself does not handle it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            passwordEdit->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SetupWizard::setStatus(const QString& text)
{
    statusLabel->setText(text);
    // The steps run inside a slot on the window's own thread, so an ordinary update would wait for
    // the return to the event loop. repaint() draws the panel and its label at once, before the
    // long call starts.
    statusPanel->repaint();
}

void SetupWizard::tell(const StepResult& result)
{
    // the step that was under way ended: its "正在…" would say otherwise
    setStatus(QString());
    // A refusal is an expected answer and gets an information box; the other failed kinds get an
    // error box. Only the message is shown, not the result's detail.
    if (result.kind == StepResult::Refused)
        showInfo(result.message, kInfoCaption);
    else
        showError(result.message, kProgramName);
}

bool SetupWizard::record()
{
    // Writes the two members and not the edits, so a caller must refresh them first. False means
    // that the user has already been told of the failure.
    if (recordConnection(appPath(QStringLiteral("query.ini")), m_server, m_password)) return true;
    showError(QStringLiteral("写入%1失败！").arg(appPath(QStringLiteral("query.ini"))), kProgramName);
    return false;
}

void SetupWizard::connectToServer()
{
    BusyCursor busy;
    setStatus(QStringLiteral("正在连接PostgreSQL..."));
    // Blanks around the entries are dropped, so a password that begins or ends with a blank cannot
    // be entered.
    m_server = serverEdit->text().trimmed();
    m_password = passwordEdit->text().trimmed();
    const StepResult r = m_creator->connectServer(m_server, m_password);
    if (!r.ok()) {
        tell(r);
        return;
    }
    pages->setCurrentIndex(0);
    setStatus(QStringLiteral("连接PostgreSQL成功！"));
}

void SetupWizard::createDatabase()
{
    BusyCursor busy;
    const QString cat = m_creator->catalogue();
    setStatus(QStringLiteral("正在创建%1数据库...").arg(cat));
    // The script is the file data.dll in the program's directory; it is read as SQL text in spite
    // of its ending. The callback runs while the creation is under way and changes the status only
    // when the initialising starts; the other phases leave the text as it is.
    const StepResult r = m_creator->createDatabase(appPath(QStringLiteral("data.dll")), [&](CreationPhase p) {
        if (p == CreationPhase::Initialising) setStatus(QStringLiteral("正在初始化%1数据库...").arg(cat));
    });
    if (!r.ok()) {
        tell(r);
        return;
    }
    // The note goes in front when the creator first removed an unfinished database left by an
    // earlier run, so the user learns of both in one line.
    setStatus(r.note + QStringLiteral("创建并初始化%1数据库成功！").arg(cat));
    // A second attempt would be refused because the database now exists, so the button goes off as
    // the way forward opens.
    createButton->setEnabled(false);
    createNextButton->setEnabled(true);
}

void SetupWizard::showTestPage() { pages->setCurrentIndex(1); }

void SetupWizard::testConnection()
{
    BusyCursor busy;
    const QString cat = m_creator->catalogue();
    setStatus(QStringLiteral("正在连接%1数据库...").arg(cat));
    // The edits keep their text while their page is hidden, so they can be read again here.
    m_server = serverEdit->text().trimmed();
    m_password = passwordEdit->text().trimmed();
    const StepResult r = m_creator->testConnection(m_server, m_password);
    if (!r.ok()) {
        tell(r);
        return;
    }
    // Comes before record(), so a failed write to query.ini still leaves the finish button usable,
    // and finish() tries the write again.
    finishButton->setEnabled(true);
    setStatus(QStringLiteral("连接数据库%1成功！").arg(cat));
    record();
}

void SetupWizard::finish()
{
    {
        BusyCursor busy;
        m_server = serverEdit->text().trimmed();
        m_password = passwordEdit->text().trimmed();
        // The window stays open when the write fails, so the user can try again. The inner block
        // gives the normal cursor back on this way out too, and before close() on the other.
        if (!record()) return;
    }
    close();
}

} // namespace lume::setup
