// The message service for tests: records what a user would have seen and
// answers questions from a queue.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/base/messageservice.h"

namespace lume::test {

class FakeMessages final : public MessageService {
public:
    FakeMessages();             // installs itself
    ~FakeMessages() override;   // puts the console service back

    int show(const MessageRequest& request) override;

    // Answers for the next questions, in order; once used up, `defaultAnswer`.
    void queueAnswers(const QList<int>& answers) { m_answers += answers; }
    int defaultAnswer = MsgYes;

    const QList<MessageRequest>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    bool saw(const QString& text) const { return texts().contains(text); }
    void clear() { m_shown.clear(); m_answers.clear(); }

private:
    QList<MessageRequest> m_shown;
    QList<int> m_answers;
};

} // namespace lume::test
