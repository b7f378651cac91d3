// A GSM modem played on the near end of a pseudo-terminal: it echoes every
// command as a modem does by default, answers the set-up commands with "OK",
// prompts for a PDU after "AT+CMGS=" and answers each PDU with the next
// scripted result. What the program wrote is kept for the test to compare.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include "testsupport/pseudoterminal.h"

class QSocketNotifier;

namespace lume::test {

class ScriptedModem : public QObject {
public:
    explicit ScriptedModem(PseudoTerminal& terminal);

    // The answer to each PDU in turn ("OK" sends it; anything else is the
    // modem's refusal, such as "ERROR"); once used up, "OK".
    QList<QByteArray> partResults;
    // Commands answered with "ERROR" (as written, without CR: "AT+CSMS=1").
    QStringList refused;
    // Each reply goes out in two pieces, 60 ms apart.
    bool splitReplies = false;
    // Nothing is answered or echoed.
    bool silent = false;
    // Commands echoed and never answered (as written, without CR); a part
    // result "none" leaves a PDU unanswered the same way.
    QStringList unanswered;
    // Off: commands are answered without their echo (a modem set to ATE0).
    bool echo = true;
    // A PDU is answered, its echo and its result, this many milliseconds
    // late, as by a modem that says nothing until the network took it.
    int partDelayMs = 0;

    // Every command line the program wrote (without its CR), PDUs as "PDU:…".
    const QStringList& heard() const { return m_heard; }
    // The commands only, without the PDUs.
    QStringList commands() const;
    // The PDUs sent, without Ctrl-Z.
    QStringList pdus() const;
    // Plays an unsolicited line from the modem (an incoming call or text).
    void say(const QByteArray& bytes) { answer(bytes); }

private:
    void readAvailable();
    void take();
    void answer(const QByteArray& bytes);

    PseudoTerminal& m_terminal;
    QSocketNotifier* m_notifier;
    QByteArray m_input;
    bool m_inPdu = false;
    int m_reference = 0;
    QStringList m_heard;
};

} // namespace lume::test
