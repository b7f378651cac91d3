// The ticket options of one item category (TFspdy), kitchen or dish check.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>

#include "desk/printing/ticketsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk::settings {

class CategoryTicketWindow : public QDialog {
    Q_OBJECT
public:
    CategoryTicketWindow(TicketKind kind, const QString& code, const QString& name, const QSqlDatabase& db,
                         const QStringList& printers, QWidget* parent = nullptr);

    // BtnOkClick (also F9): writes the section and closes; false when refused.
    bool saveAndClose();

    QCheckBox* CBX_Lxprint = nullptr;
    QLabel* Lab_lbid = nullptr;
    QLabel* Lab_lbname = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* Cbx_FlPrint = nullptr;
    QComboBox* Cbx_FlFm = nullptr;
    QLineEdit* EtPrintBM = nullptr;
    QCheckBox* Check_FlZd = nullptr;
    QLineEdit* Et_FlZdFs = nullptr;
    QComboBox* Cbx_FlZdZt = nullptr;
    QCheckBox* Check_FlFd = nullptr;
    QLineEdit* Et_FlFdFs = nullptr;
    QComboBox* Cbx_FlFdZt = nullptr;
    QLineEdit* Et_FlEndNull = nullptr;
    QCheckBox* Check_FlQz = nullptr;
    QComboBox* ComboBoxFlxh = nullptr;
    QCheckBox* Check_Fltm = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancle = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build(const QStringList& printers);
    void load();

    TicketKind m_kind;
    QSqlDatabase m_db;
};

} // namespace lume::desk::settings
