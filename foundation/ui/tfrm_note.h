// The desk notepad: one formatted document per program folder, with font,
// size and colour choices, style buttons, a time stamp and a character search.
#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QMenu;
class QTextCharFormat;
class QTextEdit;

namespace lume {

class IniFile;
class TImgBtn;
class TTransparentButton;

class Tfrm_note : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_note(QWidget* parent = nullptr);
    ~Tfrm_note() override;

    // Creates the notepad when none exists and shows it modally; it is freed
    // when it closes.
    static void ShowNotepad(QWidget* parent = nullptr);

    // Handlers, run by the controls.
    void CbFontChange();
    void CbSizeChange();
    void CbColorChange();
    void BtnBoldClick();
    void BtnItalicClick();
    void BtnUnderlineClick();
    void BtnDateTimeClick();
    void BtnFindClick();
    void NAddDateClick();
    void NAddTimeClick();
    void RichEdit1Change();

    // Saves the document now; false (after an error box) when it failed.
    bool SaveDocument();

public Q_SLOTS:
    void done(int result) override;

private:
    void buildWindow();
    void FormShow();
    // A change of font, size, colour or style goes to the selection, or to
    // the editor's default text attributes when nothing is selected.
    void applyFormat(const QTextCharFormat& format);
    void applyDefaultColour(const QColor& colour);
    void toggleStyle(bool& adds, int property);
    void appendLine(const QString& text);

    QComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_colour = nullptr;
    TTransparentButton* m_bold = nullptr;
    TTransparentButton* m_italic = nullptr;
    TTransparentButton* m_underline = nullptr;
    TTransparentButton* m_dateTime = nullptr;
    QLineEdit* m_find = nullptr;
    TImgBtn* m_findButton = nullptr;
    QTextEdit* m_editor = nullptr;
    QMenu* m_menu = nullptr;
    IniFile* m_ini = nullptr;
    bool m_loading = false;
};

} // namespace lume
