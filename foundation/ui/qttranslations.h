// Qt's own texts (standard buttons, context menus, file dialogs) in the
// programs' language.
#pragma once

namespace lume {

// Loads Qt's Simplified Chinese translations from Qt's translations folder
// into the application, whatever the system's locale: the programs speak
// Chinese throughout. False when the files are not installed (the texts
// stay English).
bool installQtTranslations();

} // namespace lume
