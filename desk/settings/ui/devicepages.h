// The settings window's device pages: "其它外接设备设置" (pole display, card
// reader, caller-ID box, power controller, cash drawer, text-message switch)
// and "其它设备" (identity-card readers, door lock), and the rules page
// "其它设置".
#pragma once

#include <QWidget>
#include <functional>

// Declares three pages that share one pattern: construct, call load() to show the stored values,
// and let the save button or the owner call save(). The widgets are public, so code outside can
// read or set them directly; they are created in the constructors as children of the page or its
// group boxes, and Qt deletes them with it. Two of the pages keep a reference to the session,
// which therefore has to outlive them.
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace lume::desk {
class Session;
}

namespace lume::desk::settings {

class ExternalDevicesPage : public QWidget {
    Q_OBJECT
public:
    // `saved` runs after every save that wrote something.
    ExternalDevicesPage(Session& session, std::function<void()> saved, QWidget* parent = nullptr);
    // Can be called again to drop unsaved input; the constructor does not call it.
    void load();
    void save();
    // Where 浏览 asks for the drawer program (empty: cancelled).
    void setFileChooser(std::function<QString()> choose) { m_choose = std::move(choose); }

    QCheckBox* poleDisplayBox = nullptr;
    QComboBox* poleDisplayPort = nullptr;
    QCheckBox* cardReaderBox = nullptr;
    QComboBox* cardTypeBox = nullptr;
    QComboBox* cardReaderPort = nullptr;
    QCheckBox* callerIdBox = nullptr;
    QCheckBox* powerControllerBox = nullptr;
    QComboBox* powerModelBox = nullptr;
    QComboBox* powerControllerPort = nullptr;
    QRadioButton* drawerByCommandButton = nullptr;
    QLineEdit* drawerCommandEdit = nullptr;
    QPushButton* defaultCommandButton = nullptr;
    QRadioButton* drawerByProgramButton = nullptr;
    QLineEdit* drawerProgramEdit = nullptr;
    QPushButton* browseProgramButton = nullptr;
    QCheckBox* smsBox = nullptr;
    QLineEdit* smsUserEdit = nullptr;
    QLineEdit* smsPasswordEdit = nullptr;
    QRadioButton* smsPrefixButton = nullptr;
    QRadioButton* smsSuffixButton = nullptr;
    QLineEdit* smsAffixEdit = nullptr;
    QPushButton* saveButton = nullptr;

private:
    // Reloads the session's devices and then runs m_saved. save() calls it on both the refused and
    // the completed path.
    void follow();
    Session& m_session;
    // May be empty; it is tested before each call.
    std::function<void()> m_saved;
    // Set by the constructor to a Qt file dialog and replaceable through setFileChooser().
    std::function<QString()> m_choose;
};

class OtherDevicesPage : public QWidget {
    Q_OBJECT
public:
    // Takes no session, because the settings on this page belong to the station and are read
    // without the database.
    OtherDevicesPage(std::function<void()> saved, QWidget* parent = nullptr);
    void load();
    void save();

    QCheckBox* idCardReaderBox = nullptr;
    QCheckBox* idCardScannerBox = nullptr;
    QCheckBox* doorLockBox = nullptr;
    QComboBox* doorLockBrandBox = nullptr;
    QComboBox* doorLockPort = nullptr;
    QLineEdit* doorLockIdEdit = nullptr;
    QLineEdit* doorLockPasswordEdit = nullptr;
    // This and the seven widgets that follow are created hidden. They take part in load() and
    // save() like the visible ones.
    QCheckBox* phoneBillingBox = nullptr;
    QComboBox* phoneBillingTypeBox = nullptr;
    QLineEdit* phoneBillingPathEdit = nullptr;
    QCheckBox* lockerBox = nullptr;
    QComboBox* lockerBrandBox = nullptr;
    QComboBox* lockerPort = nullptr;
    QLineEdit* lockerIdEdit = nullptr;
    QLineEdit* lockerPasswordEdit = nullptr;
    QPushButton* saveButton = nullptr;

private:
    std::function<void()> m_saved;
    // Holds the door lock fields, so that the check box can enable or disable them together.
    QWidget* lockGroup = nullptr;
};

class RulesPage : public QWidget {
    Q_OBJECT
public:
    // `saved` runs after a save was committed.
    RulesPage(Session& session, std::function<void()> saved, QWidget* parent = nullptr);
    void load();
    void save();

    QCheckBox* swipeOnlyBox = nullptr;
    QCheckBox* managerRequiredBox = nullptr;
    QCheckBox* clickOpensRoomBox = nullptr;
    QCheckBox* freeQuantityChangeBox = nullptr;
    QCheckBox* cleaningAfterCheckoutBox = nullptr;
    QCheckBox* speakAmountBox = nullptr;
    QCheckBox* roundAmountBox = nullptr;
    QCheckBox* truncateAmountBox = nullptr;
    QComboBox* truncateDigitBox = nullptr;
    QRadioButton* automaticAuditButton = nullptr;
    QRadioButton* manualAuditButton = nullptr;
    QTimeEdit* auditTimeEdit = nullptr;
    QPushButton* saveButton = nullptr;

private:
    Session& m_session;
    std::function<void()> m_saved;
};

} // namespace lume::desk::settings
