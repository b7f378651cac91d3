// The set-up the settings tests share: a fresh database from the template,
// the messages a test answers, and a settings session of an operator holding
// given rights (by default operator 888 at station 1001 holding every page
// of the program). A test case derives from it, opens the session in init()
// and closes it in cleanup().
#pragma once

#include <QObject>
#include <QString>
#include <QTest>
#include <functional>

#include "settings/domain/settingssession.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"

namespace lume::settings::testing {

// The basic settings only, every position of them.
inline void grantBasicSettings(OperatorAccount& account)
{
    account.rightFlags.insert(QStringLiteral("xtsz_jcsz"), fullRights(QStringLiteral("xtsz_jcsz"), true));
}

// A session of operator 888 at station 1001 holding every page, on `db`.
inline SettingsSession adminSession(const QSqlDatabase& db)
{
    static ConnectionValues values;   // the session keeps a reference to it
    values.siteCode = QStringLiteral("1001");
    SettingsSession s(db, values);
    s.account.code = QStringLiteral("888");
    grantAllPages(s.account);
    return s;
}

// Who the session's operator is and what he may do.
struct SessionOf {
    QString siteCode = QStringLiteral("1001");
    QString operatorCode = QStringLiteral("888");
    std::function<void(OperatorAccount&)> grant = grantAllPages;
    // Messages answered by the test rather than shown.
    bool answersMessages = true;
};

class SettingsTestCase : public QObject {
protected:
    // False, with the test failed, when the database could not be made.
    bool openSession(const SessionOf& of = {})
    {
        m_db = new test::TestDatabase;
        if (!m_db->isValid()) {
            QTest::qFail(qPrintable(m_db->error()), __FILE__, __LINE__);
            return false;
        }
        if (of.answersMessages) m_messages = new test::FakeMessages;
        m_values.siteCode = of.siteCode;
        m_session = new SettingsSession(m_db->db(), m_values);
        m_session->account.code = of.operatorCode;
        if (of.grant) of.grant(m_session->account);
        return true;
    }

    void closeSession()
    {
        delete m_session;
        delete m_messages;
        delete m_db;
        m_session = nullptr;
        m_messages = nullptr;
        m_db = nullptr;
    }

    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_messages = nullptr;
    ConnectionValues m_values;
    SettingsSession* m_session = nullptr;
};

} // namespace lume::settings::testing
