// The settings window's page "账单打印设置": the receipt-printer options, the
// receipt-layout designer with its name dialog, and the preview.
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

#include "desk/settings/receiptlayouts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace lume::desk::settings {

class ReceiptPage : public QWidget {
    Q_OBJECT
public:
    ReceiptPage(const QSqlDatabase& db, const QString& operatorCode, const QStringList& printers,
                QWidget* parent = nullptr);

    // CSqtdySet: the options of kfQtdysz.ini into the controls.
    void load();
    // BtnSaveClick (also F9 anywhere in the window).
    void save();
    // SxDyyl: the preview of the designer's layout.
    void refreshPreview();
    bool previewShown() const;
    // com_fmChange once, as the window's showing runs it.
    void chooseReceiptLayout();

    // Where "另存为" asks for the new name (empty: cancelled); the name
    // dialog unless replaced (tests do).
    void setNameAsker(std::function<QString()> ask) { m_askName = std::move(ask); }

    // The designer's controls of an item, by its key.
    QCheckBox* itemBox(const QString& key) const;
    QLineEdit* itemEdit(const QString& key, const char* what) const;   // "Len", "Hang", "Sx"

private:
    // Shows the stored receipt printer: chosen from the list, or typed.
    void showPrinter(const QString& name);
    void build();
    QWidget* buildReceiptSubPage();
    QWidget* buildReportSubPage();
    QWidget* buildDesignerSubPage();
    QWidget* buildPreviewPanel();
    void modeChanged(int mode, bool focus);
    void fillLayoutLists();
    void receiptLayoutChosen(int index);
    void designerLayoutChosen();
    void loadIntoDesigner(const QString& name);
    void setWidthHints(const QString& name);
    void itemTicked(const QString& key, bool focus);
    LayoutDraft draft() const;
    bool checkDraft() const;
    void saveLayoutClicked();
    void saveLayoutAsClicked();
    void deleteLayoutClicked();
    void toggleSubPages();

    QSqlDatabase m_db;
    QString m_operator;
    std::function<QString()> m_askName;

public:
    QComboBox* printModeBox = nullptr;
    QWidget* settingsPanel = nullptr;
    QStackedWidget* subPages = nullptr;
    QWidget* receiptSubPage = nullptr;
    QWidget* reportSubPage = nullptr;
    QWidget* designerSubPage = nullptr;
    QComboBox* printerBox = nullptr;
    QComboBox* layoutBox = nullptr;
    QLineEdit* headerEdit = nullptr;
    QLineEdit* footerEdit1 = nullptr;
    QLineEdit* footerEdit2 = nullptr;
    QLineEdit* footerEdit3 = nullptr;
    QLabel* headerHint = nullptr;
    QLabel* footerHint1 = nullptr;
    QLabel* footerHint2 = nullptr;
    QLabel* footerHint3 = nullptr;
    QComboBox* headerFontBox = nullptr;
    QComboBox* detailModeBox = nullptr;
    QCheckBox* printReturnsBox = nullptr;
    QCheckBox* cutPaperBox = nullptr;
    QCheckBox* openDrawerBox = nullptr;
    QLineEdit* feedLinesEdit = nullptr;
    QLineEdit* copiesEdit = nullptr;
    QComboBox* printerModelBox = nullptr;
    QCheckBox* previewBeforePrintBox = nullptr;
    QCheckBox* formPrintReturnsBox = nullptr;
    QPushButton* designBillButton = nullptr;
    QPushButton* designCheckInButton = nullptr;
    QPushButton* saveButton = nullptr;
    QComboBox* designerLayoutBox = nullptr;
    QLineEdit* rowWidthEdit = nullptr;
    QPushButton* saveLayoutButton = nullptr;
    QPushButton* saveLayoutAsButton = nullptr;
    QPushButton* deleteLayoutButton = nullptr;
    QPushButton* backButton = nullptr;
    QWidget* previewPanel = nullptr;
    QLabel* previewTitle = nullptr;
    QPlainTextEdit* previewText = nullptr;
    QPushButton* refreshPreviewButton = nullptr;
    QPushButton* expandButton = nullptr;
};

} // namespace lume::desk::settings
