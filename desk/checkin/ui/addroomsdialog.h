// The add-rooms dialog of the check-in window ("添加房间"): chooses free rooms
// of one type and their terms (add), or changes the terms of one room row
// (change). It writes only the registration's work rows, through addrooms.h.
#pragma once

#include <QDialog>

#include "desk/checkin/addrooms.h"
#include "desk/checkin/checkincontext.h"
#include "desk/checkin/registration.h"
#include "desk/checkin/roompricing.h"

class QListWidgetItem;
class QTreeWidgetItem;

namespace lume::desk::checkin {

class AddRoomsDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add = 1, Change = 2 };

    // `terms`: the check-in's guest type and payer (an agreement unit's prices
    // are offered for the type). Change mode: call presetFrom before exec().
    AddRoomsDialog(const CheckInContext& ctx, Mode mode, const QString& registrationNo, const PriceTerms& terms,
                   QWidget* parent = nullptr);
    ~AddRoomsDialog() override;

    // Change mode: the row to change, its stored terms put into the inputs.
    void presetFrom(const RoomRow& row);

    // exec() returns Accepted once the rows are written.

    // The choice the inputs make now, as the writers take it.
    AddRoomsChoice choice() const;

private:
    void save();
    void buildRoomTree();
    void applyChargeMode(bool defaults);
    void preselectDefaultPlan();
    void discountChanged();
    void roomTypeChanged(int index);
    void recomputeDeposit();
    void chooseRoom(QTreeWidgetItem* item);
    void unchooseRoom(QListWidgetItem* entry);
    void roomsMoved();
    void extraBedToggled(bool on);

    struct Private;
    Private* d;
};

} // namespace lume::desk::checkin
