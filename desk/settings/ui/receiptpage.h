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
    QComboBox* CBX_Qy = nullptr;
    QWidget* PnlZddysz = nullptr;
    QStackedWidget* subPages = nullptr;
    QWidget* receiptSubPage = nullptr;
    QWidget* reportSubPage = nullptr;
    QWidget* designerSubPage = nullptr;
    QComboBox* com_printer = nullptr;
    QComboBox* com_fm = nullptr;
    QLineEdit* Et1 = nullptr;
    QLineEdit* et2 = nullptr;
    QLineEdit* et3 = nullptr;
    QLineEdit* et4 = nullptr;
    QLabel* lbl_bt1 = nullptr;
    QLabel* lbl_bt2 = nullptr;
    QLabel* lbl_jz1 = nullptr;
    QLabel* lbl_jz2 = nullptr;
    QComboBox* cmb_zt = nullptr;
    QComboBox* dylx_box = nullptr;
    QCheckBox* check_tc = nullptr;
    QCheckBox* check_qz = nullptr;
    QCheckBox* check_qx = nullptr;
    QLineEdit* et_endnull = nullptr;
    QLineEdit* fs_ed = nullptr;
    QComboBox* ComboBoxQtxh = nullptr;
    QCheckBox* CheckBoxDyyl = nullptr;
    QCheckBox* Check_tc2 = nullptr;
    QPushButton* BtnSjzd = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BtnSave = nullptr;
    QComboBox* cbx_fm = nullptr;
    QLineEdit* et_rowbyte = nullptr;
    QPushButton* btn_gj_save = nullptr;
    QPushButton* btn_gj_saveas = nullptr;
    QPushButton* btn_gj_del = nullptr;
    QPushButton* btn_cancle = nullptr;
    QWidget* PnlDyyl = nullptr;
    QLabel* LblTitle = nullptr;
    QPlainTextEdit* MemoDyyl = nullptr;
    QPushButton* BtnSx = nullptr;
    QPushButton* BtnZS = nullptr;
};

} // namespace lume::desk::settings
