// A CUPS scheduler of a test's own: its own configuration folder, listening
// only on a local socket in that folder, with raw queues whose devices the
// test names (a socket:// address of a listener of its own), so a test can
// send real spooler jobs and read what the printer got.
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lume::test {

class PrivateCups {
public:
    struct Queue {
        QString name;
        QString deviceUri;
    };
    // Writes the configuration with one raw queue each (the first is the
    // default queue) and starts cupsd in the foreground. isValid() is false,
    // with a reason, when cupsd is not installed or did not come up.
    explicit PrivateCups(const QList<Queue>& rawQueues);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool isValid() const { return m_valid; }
    const QString& error() const { return m_error; }
    // The value for CUPS_SERVER: the scheduler's local socket.
    QString server() const;
    // The scheduler's error log, for a failing test's message.
    QString log() const;

private:
    bool writeConfiguration(const QList<Queue>& rawQueues);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    bool m_valid = false;
    QString m_error;
};

} // namespace lume::test
