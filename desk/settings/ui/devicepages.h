// The settings window's device pages: "其它外接设备设置" (pole display, card
// reader, caller-ID box, power controller, cash drawer, text-message switch)
// and "其它设备" (identity-card readers, door lock), and the rules page
// "其它设置".
#pragma once

#include <QWidget>
#include <functional>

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
    void load();
    void save();
    // Where 浏览 asks for the drawer program (empty: cancelled).
    void setFileChooser(std::function<QString()> choose) { m_choose = std::move(choose); }

    QCheckBox* CBX_kx = nullptr;
    QComboBox* CBX_com = nullptr;
    QCheckBox* CheckBoxHYK = nullptr;
    QComboBox* com_hy = nullptr;
    QComboBox* com_hyport = nullptr;
    QCheckBox* CheckBoxLDXS = nullptr;
    QCheckBox* CheckBoxPower = nullptr;
    QComboBox* com_power = nullptr;
    QComboBox* com_powerport = nullptr;
    QRadioButton* RB_Qxzl = nullptr;
    QLineEdit* EtQxzl = nullptr;
    QPushButton* BtnQxmrzl = nullptr;
    QRadioButton* RB_Qxqd = nullptr;
    QLineEdit* EtQxqd = nullptr;
    QPushButton* BtnQxqdSel = nullptr;
    QCheckBox* CBXDxsz = nullptr;
    QLineEdit* EtDxYhmc = nullptr;
    QLineEdit* EtDxYhmm = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QLineEdit* EtDxhz = nullptr;
    QPushButton* BtnSaveElseSb = nullptr;

private:
    void follow();
    Session& m_session;
    std::function<void()> m_saved;
    std::function<QString()> m_choose;
};

class OtherDevicesPage : public QWidget {
    Q_OBJECT
public:
    OtherDevicesPage(std::function<void()> saved, QWidget* parent = nullptr);
    void load();
    void save();

    QCheckBox* com_sfz_dkq = nullptr;
    QCheckBox* com_sfz_smy = nullptr;
    QCheckBox* CheckBoxQyms = nullptr;
    QComboBox* com_mspp = nullptr;
    QComboBox* com_msport = nullptr;
    QLineEdit* com_mslab = nullptr;
    QLineEdit* com_mspass = nullptr;
    QCheckBox* CheckBoxQydh = nullptr;
    QComboBox* com_dh = nullptr;
    QLineEdit* com_dhpath = nullptr;
    QCheckBox* CheckBoxQygs = nullptr;
    QComboBox* com_yg = nullptr;
    QComboBox* com_ygport = nullptr;
    QLineEdit* com_yglab = nullptr;
    QLineEdit* com_ygpass = nullptr;
    QPushButton* Button2 = nullptr;

private:
    std::function<void()> m_saved;
    QWidget* lockGroup = nullptr;
};

class RulesPage : public QWidget {
    Q_OBJECT
public:
    // `saved` runs after a save was committed.
    RulesPage(Session& session, std::function<void()> saved, QWidget* parent = nullptr);
    void load();
    void save();

    QCheckBox* check_hy_sk = nullptr;
    QCheckBox* checkKtFws = nullptr;
    QCheckBox* CheckBoxClickKt = nullptr;
    QCheckBox* Check_jd_xgsl = nullptr;
    QCheckBox* check_jz_ctzt = nullptr;
    QCheckBox* checkYybb = nullptr;
    QCheckBox* CheckMlSswr = nullptr;
    QCheckBox* CheckMlQz = nullptr;
    QComboBox* CBXQzws = nullptr;
    QRadioButton* check_zdys = nullptr;
    QRadioButton* check_sdys = nullptr;
    QTimeEdit* dateyssj = nullptr;
    QPushButton* BtnElseSz = nullptr;

private:
    Session& m_session;
    std::function<void()> m_saved;
};

} // namespace lume::desk::settings
