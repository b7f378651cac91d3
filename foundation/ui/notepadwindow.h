// The desk notepad: one formatted document per program folder, with font,
// size and colour choices, style buttons, a time stamp and a character search.
#pragma once

#include <QDialog>
#include <QPointer>

#include "foundation/ui/notepadstore.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QTextCharFormat;
class QTextEdit;

namespace lume {

class IniFile;
class PictureButton;
class TransparentButton;

// Desk notepad window (Tfrm_note).
class NotepadWindow : public QDialog {
    Q_OBJECT
public:
    // `state` (not owned) is the run's style and search state; it must
    // outlive the window.
    explicit NotepadWindow(note::NoteRunState& state, QWidget* parent = nullptr);
    ~NotepadWindow() override;

    // Creates the notepad when none is open over `parent` and shows it
    // modally; it is freed when it closes.
    static void showNotepad(note::NoteRunState& state, QWidget* parent = nullptr);

    // Handlers, run by the controls.
    void applyChosenFont();
    void applyChosenSize();
    void applyChosenColour();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void insertDateTime();
    void findNext();
    void insertDate();
    void insertTime();
    void documentChanged();

    // Saves the document now; false (after an error box) when it failed.
    bool saveDocument();

public Q_SLOTS:
    void done(int result) override;

private:
    void buildWindow();
    void fill();
    // A change of font, size, colour or style goes to the selection, or to
    // the editor's default text attributes when nothing is selected.
    void applyFormat(const QTextCharFormat& format);
    void applyDefaultColour(const QColor& colour);
    void toggleStyle(bool& adds, int property);
    void appendLine(const QString& text);

    QComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_colour = nullptr;
    TransparentButton* m_bold = nullptr;
    TransparentButton* m_italic = nullptr;
    TransparentButton* m_underline = nullptr;
    TransparentButton* m_dateTime = nullptr;
    QLineEdit* m_find = nullptr;
    PictureButton* m_findButton = nullptr;
    QTextEdit* m_editor = nullptr;
    QMenu* m_menu = nullptr;
    note::NoteRunState& m_state;
    IniFile* m_ini = nullptr;
    bool m_loading = false;
};

} // namespace lume
