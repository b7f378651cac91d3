// The message service and its console stand-in.
#include "foundation/base/messageservice.h"

#include <QDebug>

namespace lume {

namespace {

// Routes messages and questions through one replaceable service, so callers need not know how they
// are shown. The helpers fill a MessageRequest and hand it to the service g_service points at;
// until one is set, the console class prints the text and answers at once.
class ConsoleMessages final : public MessageService {
public:
    int show(const MessageRequest& r) override
    {
        qInfo().noquote() << "[" + r.caption + "]" << r.text;
        // Nobody is asked, so a question gets its default: askYesNo() is true here only if the
        // caller's default is MsgYes.
        return r.defaultButton;
    }
};

ConsoleMessages g_console;
MessageService* g_service = &g_console;

} // namespace

MessageService& messages() { return *g_service; }

// The service is not owned and must outlive its use; null brings the console back.
void setMessageService(MessageService* service) { g_service = service ? service : &g_console; }

void showInfo(const QString& text, const QString& caption)
{
    messages().show({MsgIcon::Information, caption, text, MsgOk, MsgOk});
}

void showWarning(const QString& text, const QString& caption)
{
    messages().show({MsgIcon::Warning, caption, text, MsgOk, MsgOk});
}

void showError(const QString& text, const QString& caption)
{
    messages().show({MsgIcon::Error, caption, text, MsgOk, MsgOk});
}

bool askYesNo(const QString& text, const QString& caption, int defaultButton)
{
    return messages().show({MsgIcon::Question, caption, text, MsgYes | MsgNo, defaultButton}) == MsgYes;
}

int askYesNoCancel(const QString& text, const QString& caption)
{
    return messages().show({MsgIcon::Question, caption, text, MsgYes | MsgNo | MsgCancel, MsgYes});
}

// Only kind "a" asks; for other kinds the result is true and carries no answer.
bool ShowMessageKind(const QString& kind, const QString& text)
{
    if (kind == u"a") return askYesNo(text, QStringLiteral("提示"));
    if (kind == u"err")
        showError(text, QStringLiteral("提示"));
    else
        showInfo(text, QStringLiteral("提示"));
    return true;
}

} // namespace lume
