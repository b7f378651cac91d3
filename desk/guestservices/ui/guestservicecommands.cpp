// Offers the address book and the storage desk to the main window.
#include "desk/guestservices/ui/guestservicecommands.h"

#include <QApplication>
#include <memory>

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/guestservices/ui/addressbookwindow.h"
#include "desk/guestservices/ui/storagewindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

// Registers two commands, each with its caption, required right and place in the menu or tool bar.
// Registering opens nothing: the window is created when a command's run function is called, with
// the window active at that moment as parent.
void registerGuestServiceCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    // What the address book keeps between openings for the run.
    auto memory = std::make_shared<AddressBookMemory>();
    Command addressBook;
    addressBook.key = QStringLiteral("mTxl");
    addressBook.caption = QStringLiteral("通 讯 录");
    addressBook.right = GuardedAction::AddressBook;
    addressBook.menu = DeskMenu::Tools;
    addressBook.menuSlot = 3;
    // The shared pointer is captured by value, so the memory outlives this function and each
    // opening gets the same object. The session and services are held by reference.
    addressBook.run = [&session, &services, memory] {
        showModal(new AddressBookWindow(session, services, *memory, QApplication::activeWindow()), services.openWindow);
    };
    registry.add(addressBook);

    Command storage;
    storage.key = QStringLiteral("butwpjc");
    storage.caption = QStringLiteral("物品寄存");
    storage.right = GuardedAction::Storage;
    storage.toolBarSlot = 9;
    storage.run = [&session, &services] {
        showModal(new StorageWindow(session, services, QApplication::activeWindow()), services.openWindow);
    };
    registry.add(storage);
}

} // namespace lume::desk
