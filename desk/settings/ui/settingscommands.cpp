// Offers the settings window and the data maintenance to the main window.
#include "desk/settings/ui/settingscommands.h"
