// The check-in window ("开房操作" / "修改开房操作"): registers guests into one
// or more rooms, new or as a correction of an occupied room's stay.
#pragma once

#include <QDialog>
#include <QList>
#include <memory>

#include "foundation/platform/doorlock.h"

#include "desk/checkin/checkinrequests.h"
#include "desk/checkin/arrival.h"
#include "desk/checkin/checkincontext.h"
#include "desk/checkin/registration.h"
#include "desk/checkin/roompricing.h"
#include "desk/domain/deskservices.h"
#include "foundation/db/onetransaction.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTabWidget;

namespace lume {
class IdCardReader;
class IdCardScanner;
}

namespace lume::desk::checkin {

// The station's devices the window uses: the identity-card reader and
// scanner, and the door lock.
struct CheckInDevices {
    std::shared_ptr<IdCardReader> reader;     // null: the system's
    std::shared_ptr<IdCardScanner> scanner;   // null: the system's
    DoorLockSettings doorLock;
    QString programFolder;                    // empty: the program folder
};

class CheckInWindow : public QDialog {
    Q_OBJECT
public:
    // `request.mode` New: a new check-in of the board's room, or of `arrival`,
    // the rooms a booked guest's arrival handed over from `booking`, whose
    // guest it starts from; 2: modify the room's open stay. The registration
    // is built when the window is created.
    CheckInWindow(const CheckInContext& ctx, const CheckInRequest& request, const DeskServices& services,
                  const QList<ArrivalRoom>& arrival = {}, const QList<BookingRow>& booking = {},
                  QWidget* parent = nullptr);
    ~CheckInWindow() override;

    void setDevices(const CheckInDevices& devices);

    const QString& registrationNo() const { return m_registrationNo; }
    // A modify's stay, empty when the room had no single open stay.
    const QString& modifiedStay() const { return m_modifiedStay; }

    // The window's operations, as its buttons and keys run them.
    void addRooms();
    void changeRoom();
    void deleteRoom();
    void addGuest();
    void modifyGuest();
    void deleteGuest();
    void setMainGuest();
    void pickFromHistory(bool mainGuestOnly);
    void commit();
    // The door card of the focused room row.
    void makeDoorCard();
    // Runs inside the commit's transaction, after its last statement (tests
    // look at the window there, or throw to see the rollback).
    BeforeCommit beforeCommit;
    // Reader button 1 to 4 (TransparentButton1..4).
    void readIdentityCard(int button);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void build();
    void start();
    void fillChoices();
    void showFields(const RegistrationFields& f);
    RegistrationFields readFields() const;
    // The check-in receipt of the registration just committed.
    void printReceipt(const RegistrationFields& f);
    void reloadRooms();
    void reloadGuests();
    void refreshDeposit();
    void guestTypeChanged(int index);
    void applyTerms(const PriceTerms& terms);
    void guestRowClicked(int row);
    void copyMainToEntry();
    void setMainFields(const GuestEntry& e);
    void setEntryFields(const GuestEntry& e, bool withIdentity = true);
    GuestEntry entryFields() const;
    void clearEntryFields();
    void choosePhoto();
    void showOutcome(const Outcome& o);
    bool typedKey(QChar c);
    bool showPicture(const QString& file, const char* format = nullptr);
    QString programFolder() const;

    CheckInContext m_ctx;
    CheckInRequest m_request;
    QList<ArrivalRoom> m_arrival;
    QList<BookingRow> m_booking;
    DeskServices m_services;
    QString m_registrationNo;
    QString m_modifiedStay;
    QString m_payerCode = QStringLiteral("*");
    QString m_payerName = QStringLiteral("*");
    QList<StaffMember> m_staff;
    QList<RoomRow> m_rooms;
    QList<GuestRow> m_guests;
    int m_guestType = 0;
    bool m_closed = false;
    bool m_committing = false;
    CheckInDevices m_devices;

    QTabWidget* m_pages = nullptr;
    QTableView* m_roomGrid = nullptr;
    QTableView* m_guestGrid = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_photo = nullptr;
    QLineEdit* m_photoFile = nullptr;
    bool m_stretchPhoto = false;
};

} // namespace lume::desk::checkin
