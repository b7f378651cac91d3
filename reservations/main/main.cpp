// Calllume, the reservations program the front desk starts.
#include <QApplication>

#include "reservations/shell/programstart.h"
#include "foundation/ui/qttranslations.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lume::installQtTranslations();
    return lume::reservations::runCalllume(app.arguments().mid(1));
}
