// Member editor (Tftjhy, "添加会员"): adds a member or changes the one the
// member window selected: its level, password, count card and photo.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "foundation/db/resultrows.h"
#include "foundation/platform/camera/camera.h"
#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"
#include "membership/members/memberrecord.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace lume {
class RawPrinter;
}

namespace lume::membership {

struct MemberSession;
struct PickedStaff;

class MemberEditor : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add = 1, Modify = 2 };
    // `member`: the selected member's row of the member list (modify mode).
    MemberEditor(const MemberSession& session, Mode mode, PickedStaff& picked, const ResultRows& member = {},
                 int row = -1, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    MemberDraft draft() const;
    // The picture the editor holds, as stored bytes (JPEG, or BMP as loaded).
    void setPhoto(const QByteArray& bytes);
    // Takes the picture of the file at `path`, as acceptedPhoto keeps it, or
    // tells why not and keeps the picture shown.
    void choosePhotoFile(const QString& path);
    const QByteArray& photo() const { return m_photo; }
    bool countCardOpen() const { return m_countCardOpen; }

    // The saves: true when saved. The card number saved last, for the list.
    bool save();
    void saveAndClose();
    void saveAndKeepOpen();
    const QString& savedNumber() const { return m_savedNumber; }

    // Where the staff picker opens (modal by default; tests replace it).
    void setOpener(std::function<void(QWidget*)> opener) { m_opener = std::move(opener); }
    void setPrinter(RawPrinter* printer) { m_printer = printer; }
    // Where the photo menu's camera comes from (the system's by default).
    void setCameras(CameraFactory cameras) { m_cameras = std::move(cameras); }
    // "用摄像头拍照": the photo window; its shot becomes the editor's picture.
    void takePhoto();
    void pickAdviser();
    void chooseCountCard(int index);
    void chooseLevel(int index);
    // Leaving the confirmation password: refuses a pair that cannot be a password.
    void checkPasswordPair();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillFrom(const ResultRows& member, int row);
    void showPhoto();
    void loadPhotoFile();
    void printOpeningReceipt(const MemberDraft& d);
    void focusField(const QString& name);

    const MemberSession& m_session;
    Mode m_mode;
    PickedStaff& m_picked;
    std::function<void(QWidget*)> m_opener;
    RawPrinter* m_printer = nullptr;
    CameraFactory m_cameras;
    QList<Level> m_levels;
    QList<CountCard> m_countCards;
    RowsModel m_lines;
    QByteArray m_photo;
    bool m_countCardOpen = true;
    QString m_savedNumber;
    QString m_loadedState;
    QString m_loadedPoints;
    std::optional<QByteArray> m_loadedPhoto;   // as read when a member was opened

    QLineEdit *m_number, *m_name, *m_chipId, *m_password, *m_confirmation, *m_amount, *m_idNumber, *m_email,
        *m_phone, *m_mobile, *m_adviser, *m_introducer, *m_address, *m_remark;
    QComboBox *m_sex, *m_cardType, *m_level, *m_state, *m_idType, *m_countCard, *m_method;
    QDateEdit *m_opened, *m_expires, *m_birthday;
    QLabel *m_initials, *m_adviserCode, *m_amountCaption, *m_cardAmount, *m_picture;
    QCheckBox* m_printReceipt;
    QTabWidget* m_pages;
    QWidget* m_countPage;
    QTableView* m_lineGrid;
};

} // namespace lume::membership
