#include "suite/bench/programstart.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <cstdio>

#include "desk/board/ui/roomboard.h"
#include "desk/shell/deskstart.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/inifile.h"
#include "foundation/platform/launcher.h"
#include "foundation/platform/namedmutex.h"
#include "foundation/ui/qttranslations.h"
#include "foundation/ui/rowsmodel.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/shell/cardstart.h"
#include "testsupport/fakemessages.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testdatabase.h"

namespace lume::bench {

namespace {

// The steady clock is the system's monotonic one: its readings in the child
// and in the benchmark compare.
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The moment the window's first rows are on the screen, as the event loop
// paints them: once `ready` gives the window with its rows read, the whole
// window is asked to paint and `done` runs right after that paint.
class FirstRowsPainted : public QObject {
public:
    FirstRowsPainted(std::function<QWidget*()> ready, std::function<void(QWidget*)> done)
        : m_ready(std::move(ready)), m_done(std::move(done))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            m_window = m_ready();
            if (!m_window) return;
            m_poll.stop();
            qApp->installEventFilter(this);
            m_window->update();
            for (auto* view : m_window->findChildren<QAbstractItemView*>()) view->viewport()->update();
        });
        m_poll.start(2);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_painted && m_window && watched->isWidgetType()
            && (watched == m_window || m_window->isAncestorOf(static_cast<QWidget*>(watched)))) {
            m_painted = true;
            qApp->removeEventFilter(this);
            // the paint under way ends, with the rest of the window's, before this runs
            QTimer::singleShot(0, this, [this] { m_done(m_window); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<QWidget*()> m_ready;
    std::function<void(QWidget*)> m_done;
    QTimer m_poll;
    QPointer<QWidget> m_window;
    bool m_painted = false;
};

// Reports the figures of a start whose first rows were painted at `usable`,
// with the peak memory of the program's first second after it, and ends the
// program with `end`.
void reportAfterASecond(int rows, double usable, double loginConfirmed, double loginClosed, std::function<void()> end)
{
    QTimer::singleShot(1000, qApp, [=] {
        std::printf("start-figures %d %.3f %.3f %.3f %.1f\n", rows, usable, loginConfirmed, loginClosed, peakMb());
        std::fflush(stdout);
        end();
    });
}

// Notes the moment a window is hidden: the login's close.
class HideWatch : public QObject {
public:
    double hiddenAt = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && !hiddenAt) hiddenAt = nowMs();
        return QObject::eventFilter(watched, e);
    }
};

// The program's main window once it is shown. Found once: the list of top
// windows walks every widget, the board's thousands of tiles among them.
template <typename T>
T* shownTopLevel(QPointer<T>& found)
{
    if (!found)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w)) found = t;
    return found && found->isVisible() ? found.data() : nullptr;
}

// Cardlume: its main() after the QApplication, with the command line the
// desk gives it; usable once the member window's first rows are painted.
int runCardlume(const QString& server, const QString& catalogue)
{
    installQtTranslations();
    NamedMutex mutex(QStringLiteral("cardlume"));
    if (!mutex.acquire()) return 3;
    FirstRowsPainted painted(
        [found = QPointer<membership::CardMainWindow>()]() mutable -> QWidget* {
            auto* window = shownTopLevel(found);
            if (!window || QApplication::activeModalWidget()) return nullptr;
            return window->memberWindow()->members().totalRows() > 0 ? window : nullptr;
        },
        [](QWidget* window) {
            const int rows = static_cast<membership::CardMainWindow*>(window)->memberWindow()->members().totalRows();
            reportAfterASecond(rows, nowMs(), 0, 0, [] { QCoreApplication::exit(0); });
        });
    return membership::runCardlume({server, QStringLiteral("******"), launchToken(), QStringLiteral("801"),
                                    QStringLiteral("222222222222"), catalogue, QStringLiteral("kf")});
}

// The front desk: its main() after the QApplication, the demo operator
// logging in as a user would; usable once the board is settled and painted.
int runDesk(const QString& catalogue)
{
    installQtTranslations();
    NamedMutex mutex(QStringLiteral("desklume"));
    if (!mutex.acquire()) return 3;
    test::FakeMessages messages;   // Yes to the discovery's question and to the exit question
    double loginConfirmed = 0;
    HideWatch loginClose;
    test::ModalDriver driver([&](QWidget* w) {
        if (w->objectName() != u"Tfyhdl") return;
        w->installEventFilter(&loginClose);
        w->findChild<QLineEdit*>(QStringLiteral("edit1"))->setText(QStringLiteral("888"));
        w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->clear();
        loginConfirmed = nowMs();
        QMetaObject::invokeMethod(w->findChild<QPushButton*>(QStringLiteral("BtnDl")), "click", Qt::QueuedConnection);
    });
    FirstRowsPainted painted(
        [found = QPointer<desk::MainWindow>()]() mutable -> QWidget* {
            auto* window = shownTopLevel(found);
            if (!window || !window->isReady() || QApplication::activeModalWidget()) return nullptr;
            return window->board->roomCount() > 0 ? window : nullptr;
        },
        [&](QWidget* window) {
            QPointer<QWidget> w = window;
            reportAfterASecond(static_cast<desk::MainWindow*>(window)->board->roomCount(), nowMs(), loginConfirmed,
                               loginClose.hiddenAt, [w] {
                                   if (w) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
                               });
        });
    desk::DeskRunOptions options;
    options.catalogue = catalogue;
    options.installDialogs = false;
    const int code = desk::runDesklume(options);
    // the questions a start without a data server and its end ask are expected
    const QStringList expected = {QStringLiteral("运行此系统前请确认先运行【数据服务器程序】！"),
                                  QStringLiteral("确定要退出本软件吗？")};
    for (const QString& text : messages.texts())
        if (!expected.contains(text)) std::fprintf(stderr, "the desk said: %s\n", qPrintable(text));
    return code;
}

} // namespace

int runStartChild(const QStringList& arguments)
{
    const int at = int(arguments.indexOf(QLatin1String(kStartChildFlag)));
    const QString program = arguments.value(at + 1);
    const QString catalogue = arguments.value(at + 2);
    if (program == u"cardlume") return runCardlume(test::testServer().serverName(), catalogue);
    if (program == u"desk") return runDesk(catalogue);
    std::fprintf(stderr, "unknown program %s\n", qPrintable(program));
    return 2;
}

StartFigures measureStart(StartedProgram program, const QString& catalogue)
{
    StartFigures figures;
    QTemporaryDir home;
    const test::TestServer server = test::testServer();
    {
        IniFile ini(home.filePath(QStringLiteral("query.ini")), true);
        ini.writeString(QStringLiteral("query"), QStringLiteral("servername"), server.serverName());
        ini.writeString(QStringLiteral("query"), QStringLiteral("serverpass"), server.password);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUME_HOME"), home.path());
    // offscreen, a station's full-HD screen rather than the platform's small default
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")) == u"offscreen") {
        QFile screen(home.filePath(QStringLiteral("screen.json")));
        if (screen.open(QIODevice::WriteOnly)
            && screen.write(R"({"screens":[{"name":"station","x":0,"y":0,"width":1920,"height":1080,)"
                            R"("logicalDpiX":96,"logicalDpiY":96,"dpr":1}]})") > 0) {
            screen.close();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen.fileName());
        }
    }
    env.insert(QString::fromLatin1(PasswordVariable), server.password);
    // the desk's bus stays on this machine unless told otherwise
    if (!env.contains(QStringLiteral("LUME_BUS_ADDRESS")))
        env.insert(QStringLiteral("LUME_BUS_ADDRESS"), QStringLiteral("127.255.255.255"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString name = program == StartedProgram::Cardlume ? QStringLiteral("cardlume") : QStringLiteral("desk");
    const double started = nowMs();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kStartChildFlag), name, catalogue});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return figures;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("start-figures ")) continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 6) break;
        const double usable = f[2].toDouble(), confirmed = f[3].toDouble(), closed = f[4].toDouble();
        figures.rows = f[1].toInt();
        figures.toUsableMs = usable - started;
        if (confirmed > 0) {
            figures.afterLoginMs = usable - closed;
            figures.loginMs = closed - confirmed;
        }
        figures.peakMb = f[5].toDouble();
        figures.ok = true;
    }
    return figures;
}

} // namespace lume::bench
