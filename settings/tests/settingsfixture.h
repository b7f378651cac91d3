// The set-up most settings tests share: a fresh database from the template,
// the messages a test answers, and a settings session of operator 888 at
// station 1001 holding every page of the program. A test case derives from
// it, opens the session in init() and closes it in cleanup().
#pragma once

#include <QObject>
#include <QString>
#include <QTest>

#include "settings/domain/settingssession.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"

namespace lume::settings::testing {

class SettingsTestCase : public QObject {
protected:
    // False, with the test failed, when the database could not be made.
    bool openSession(const QString& siteCode = QStringLiteral("1001"))
    {
        m_db = new test::TestDatabase;
        if (!m_db->isValid()) {
            QTest::qFail(qPrintable(m_db->error()), __FILE__, __LINE__);
            return false;
        }
        m_messages = new test::FakeMessages;
        m_values.siteCode = siteCode;
        m_session = new SettingsSession(m_db->db(), m_values);
        m_session->account.code = QStringLiteral("888");
        grantAllPages(m_session->account);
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
