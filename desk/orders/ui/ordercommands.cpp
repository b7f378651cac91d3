// Offers the order window to the board.
#include "desk/orders/ui/ordercommands.h"

#include <QApplication>

#include "desk/orders/orderrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/orders/ui/orderwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

// Registers a provider that answers an order request with a maximized modal order window and
// returns whether checkout is to follow; the lambda keeps a reference to the session but its own
// copy of the services.
void registerOrderCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    registry.provideWindow<OrderRequest>([&session, services](const OrderRequest& request) {
        const std::optional<SelectedRoom> tile = session.selectedRoom();
        // Another room's type name is not passed on: if the selection differs from the request, it
        // stays empty.
        const QString typeName = tile && tile->room == request.room ? tile->typeName : QString();
        auto* window = new orders::OrderWindow(session, services, request.room, request.typeCode, typeName,
                                               QApplication::activeWindow());
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        bool checkout = false;
        // Writes to a local by reference, so finished must fire before the provider returns.
        QObject::connect(window, &QDialog::finished, window,
                         [&checkout, window] { checkout = window->checkoutAfterOrder(); });
        showModal(window, services.openWindow);
        return checkout;
    });
}

} // namespace lume::desk
