// The main of every folder's test program: runs the test class named by the
// first argument in its own QApplication, or a child process of one.
#include "testsupport/testmain.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

struct RegisteredTest {
    lume::testing::TestRunner run = nullptr;
    lume::testing::ChildMain child = nullptr;
};

std::map<std::string, RegisteredTest>& registry()
{
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

std::string nameOf(const char* file)
{
    std::string name = QFileInfo(QString::fromLocal8Bit(file)).completeBaseName().toStdString();
    if (name.rfind("test_", 0) == 0)
        name.erase(0, 5);
    return name;
}

void setDefaultEnvironment()
{
    const auto setDefault = [](const char* name, const char* value) {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    };
    setDefault("LUME_BUS_ADDRESS", "127.255.255.255");
    setDefault("LUME_BUS_STATION_PORT", "16668");
    setDefault("LUME_BUS_SERVER_PORT", "16565");
    setDefault("QT_QPA_PLATFORM", "offscreen");
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s TEST [QtTest arguments]\ntests:", program);
    for (const auto& [name, test] : registry())
        std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

bool lume::testing::registerTest(const char* file, TestRunner run, ChildMain child)
{
    registry()[nameOf(file)] = RegisteredTest{run, child};
    return true;
}

int main(int argc, char** argv)
{
    setDefaultEnvironment();
    // A child process started by a test: the test's name travels in the
    // environment, since the test passes only "--child" and its arguments.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        const auto found = registry().find(qEnvironmentVariable("LUME_TEST_NAME").toStdString());
        if (found == registry().end() || !found->second.child)
            return usage(argv[0]);
        QCoreApplication child(argc, argv);
        return found->second.child(child.arguments().mid(2));
    }
    if (argc < 2)
        return usage(argv[0]);
    const auto found = registry().find(argv[1]);
    if (found == registry().end())
        return usage(argv[0]);
    qputenv("LUME_TEST_NAME", argv[1]);
    // The class's own arguments follow its name; QtTest sees them as its own.
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    argv[--argc] = nullptr;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return found->second.run(argc, argv);
}
