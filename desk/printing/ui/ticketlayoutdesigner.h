// The ticket-style designer (TF_zdyfm): creates, changes and deletes the
// kitchen and dish-check ticket styles of HcCcDyys.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include "desk/printing/ticketstyles.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lume::desk::printing {

// The style list: refilled each time it drops down.
class TicketStyleList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void aboutToDropDown();
};

class TicketLayoutDesigner : public QDialog {
    Q_OBJECT
public:
    TicketLayoutDesigner(const QSqlDatabase& db, const QString& operatorCode, const QString& siteCode,
                         QWidget* parent = nullptr);

private:
    // A detail column's check box and its width edit.
    struct ColumnControls {
        QCheckBox* box;
        QLineEdit* width;
        QString caption;   // for the messages: 【caption】
    };

    void fillList(const QString& keep);
    void loadStyle(const QString& name);
    bool validate();
    TicketStyleValues values() const;
    void save();
    void showNamePanel();
    void saveAs();
    void deleteStyle();
    bool readFailed(const std::exception& e);

    QSqlDatabase m_db;
    TicketStyleAuthor m_author;
    bool m_filling = false;

    TicketStyleList* m_list = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QCheckBox *m_kind = nullptr, *m_sequence = nullptr, *m_table = nullptr, *m_guests = nullptr,
              *m_time = nullptr, *m_operator = nullptr, *m_titles = nullptr, *m_notes = nullptr;
    ColumnControls m_name{}, m_price{}, m_netPrice{}, m_quantity{}, m_unit{}, m_amount{}, m_netAmount{};
    QWidget* m_namePanel = nullptr;
    QLineEdit* m_newName = nullptr;
};

} // namespace lume::desk::printing
