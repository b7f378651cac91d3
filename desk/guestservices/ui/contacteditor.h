// The address book's contact editor: one contact's fields with a category
// picker, saved as a new contact or over the one being modified.
#pragma once

#include "desk/guestservices/ui/formdialog.h"

#include "desk/guestservices/addressbook.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace lume::desk {

class Session;

// Contact editor (Tftjlxr).
class ContactEditor : public FormDialog {
    Q_OBJECT
public:
    ContactEditor(Session& session, guestservices::ContactEdit mode, QWidget* parent = nullptr);

    // Presets every field from a contact (modify).
    void setContact(const guestservices::Contact& contact);
    // but_bc: saves, and closes once saved.
    void save();
    // Shows or hides the category picker.
    void togglePicker();
    // A double click on a picker node.
    void pickNode(QTreeWidgetItem* item);

Q_SIGNALS:
    void saved(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    guestservices::Contact contact() const;

    Session& m_session;
    guestservices::ContactEdit m_mode;
    QString m_key;

public:
    QLineEdit* elx = nullptr;
    QPushButton* TransparentButton1 = nullptr;   // the picker's drop button
    QLineEdit* emc = nullptr;
    QLineEdit* elxr = nullptr;
    QComboBox* exb = nullptr;
    QDateEdit* date1 = nullptr;
    QLineEdit* ezw = nullptr;
    QLineEdit* esj = nullptr;
    QLineEdit* edh = nullptr;
    QLineEdit* ecz = nullptr;
    QLineEdit* eemail = nullptr;
    QLineEdit* eqq = nullptr;
    QLineEdit* ewz = nullptr;
    QLineEdit* edz = nullptr;
    QLineEdit* ebz = nullptr;
    QLineEdit* lbh = nullptr;      // hidden: the category's key
    QLineEdit* lflbh = nullptr;    // hidden: its parent key
    QWidget* Panel3 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // "保存后继续添加": no behaviour
    QPushButton* but_bc = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace lume::desk
