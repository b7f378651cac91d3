// Recording message service.
#include "testsupport/fakemessages.h"

namespace lume::test {

// Registers itself as the message service while it lives, noting each request and answering
// questions from a queue.
FakeMessages::FakeMessages() { setMessageService(this); }

FakeMessages::~FakeMessages() { setMessageService(nullptr); }

int FakeMessages::show(const MessageRequest& request)
{
    m_shown << request;
    if (request.buttons == MsgOk) return MsgOk;
    int answer = m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
    // A queued answer the request doesn't offer is used up but replaced by its default button.
    if (!(request.buttons & answer)) answer = request.defaultButton;
    return answer;
}

QStringList FakeMessages::texts() const
{
    QStringList t;
    for (const MessageRequest& r : m_shown) t << r.text;
    return t;
}

} // namespace lume::test
