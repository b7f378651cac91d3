// Notices and questions through the message service.
#include "settings/domain/asktell.h"

#include "foundation/base/messageservice.h"

namespace lume::settings {

// Puts a question or a notice through the shared message service and reduces the answer to a bool,
// so No and an unknown kind look alike.
bool AskOrTell(const QString& kind, const QString& text)
{
    if (kind == u"a")
        return messages().show({MsgIcon::Information, QStringLiteral("询问信息"), text, MsgYes | MsgNo, MsgYes})
               == MsgYes;
    if (kind == u"b") {
        messages().show({MsgIcon::Information, QStringLiteral("提示信息"), text, MsgOk, MsgOk});
        return true;
    }
    return false;
}

} // namespace lume::settings
