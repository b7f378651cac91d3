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
    // saveButton: saves, and closes once saved.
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
    QLineEdit* categoryEdit = nullptr;
    QPushButton* pickerButton = nullptr;   // the picker's drop button
    QLineEdit* companyEdit = nullptr;
    QLineEdit* contactEdit = nullptr;
    QComboBox* sexCombo = nullptr;
    QDateEdit* birthDateEdit = nullptr;
    QLineEdit* jobTitleEdit = nullptr;
    QLineEdit* mobileEdit = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLineEdit* faxEdit = nullptr;
    QLineEdit* emailEdit = nullptr;
    QLineEdit* qqEdit = nullptr;
    QLineEdit* websiteEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* noteEdit = nullptr;
    QLineEdit* categoryKeyEdit = nullptr;      // hidden: the category's key
    QLineEdit* parentKeyEdit = nullptr;    // hidden: its parent key
    QWidget* pickerPanel = nullptr;
    QTreeWidget* categoryTree = nullptr;
    QCheckBox* keepAddingCheck = nullptr;   // "保存后继续添加": no behaviour
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

} // namespace lume::desk
