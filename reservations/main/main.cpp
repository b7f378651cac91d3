// Calllume, the reservations program the front desk starts.
#include <QApplication>

#include "reservations/shell/programstart.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return lume::reservations::runCalllume(app.arguments().mid(1));
}
