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

    QCheckBox* printingBox = nullptr;
    QLabel* codeLabel = nullptr;
    QLabel* nameLabel = nullptr;
    QWidget* optionsPanel = nullptr;
    QComboBox* printerBox = nullptr;
    QComboBox* layoutBox = nullptr;
    QLineEdit* aliasEdit = nullptr;
    QCheckBox* wholeTicketBox = nullptr;
    QLineEdit* wholeCopiesEdit = nullptr;
    QComboBox* wholeFontBox = nullptr;
    QCheckBox* itemTicketsBox = nullptr;
    QLineEdit* itemCopiesEdit = nullptr;
    QComboBox* itemFontBox = nullptr;
    QLineEdit* feedLinesEdit = nullptr;
    QCheckBox* cutPaperBox = nullptr;
    QComboBox* printerModelBox = nullptr;
    QCheckBox* barcodeBox = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build(const QStringList& printers);
    void load();

    TicketKind m_kind;
    QSqlDatabase m_db;
    QString m_code;   // the category, as the labels show it
    QString m_name;
};

} // namespace lume::desk::settings
