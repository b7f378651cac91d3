// What the operator login needs of the program's main window: its two status
// labels and the LAN bus's duplicate-login probe and answer.
#pragma once

#include <QString>

namespace lume {

class LoginHost {
public:
    virtual ~LoginHost() = default;

    // The main window's status label of the work station (labgzzd).
    virtual void setSiteLabel(const QString& text) = 0;
    // The main window's status label of the operator (labuse).
    virtual void setOperatorLabel(const QString& text) = 0;
    // Asks the other stations whether `code` is logged in there ("2011").
    // The answer remembered from any earlier probe is dropped first. May throw;
    // the login ignores a failed send.
    virtual void probeDuplicateLogin(const QString& code) = 0;
    // The answer to the last probe: the code followed by "||" when another
    // station has that operator logged in.
    virtual QString duplicateLoginReply() const = 0;
};

} // namespace lume
