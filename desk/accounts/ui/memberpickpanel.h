// The member list a bill list's customer search picks from (PnlHy): the
// members matching the search box, picked by button, double click or Enter.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "desk/accounts/debtlist.h"
#include "hotel/members/memberlookup.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lume::desk {

class Session;

class MemberPickPanel : public QWidget {
    Q_OBJECT
public:
    // `box`: the search box the picked name goes into.
    MemberPickPanel(Session& session, QLineEdit* box, QWidget* parent);

    // Whether the list is offered at all: not in a chain, whose members are
    // the head office's; the customer search then takes the typed number.
    bool offered() const;
    // The customer a search by customer asks for: the member on which the
    // list stands, or in a chain the search box's text, trimmed.
    QString customerCode() const;

    // Members in state "正常" matching `text` (all for an empty one); the
    // first is current.
    void refresh(const QString& text);
    // The code of the member on which the list stands; empty when none.
    QString currentCode() const;
    // Enter in the search box while the panel shows: picks the only member
    // or moves into the list. False when the panel has nothing to offer.
    bool enterFromBox();
    // BtnHyQd: the current member's name into the box, the panel hidden.
    void pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& m_session;
    QLineEdit* m_box;
    QList<hotel::members::MemberListing> m_members;
    QTableWidget* grid = nullptr;   // cxGridDBTableView2
    QPushButton* pickButton = nullptr;
    QPushButton* closeButton = nullptr;
};

} // namespace lume::desk
