// Cardlume's process frame: its start from the front desk's command line and
// the main window (Tfmainvip, "会员管理") whose only content is the member
// management window.
#pragma once

#include <QMainWindow>
#include <QStringList>

namespace lume::membership {

class MemberWindow;
struct MemberSession;

class CardMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CardMainWindow(const MemberSession& session, QWidget* parent = nullptr);
    MemberWindow* memberWindow() const { return m_members; }

private:
    MemberWindow* m_members = nullptr;
};

// The connection the program runs on.
inline constexpr char kCardConnection[] = "cardlume";

// Runs the program with `arguments` (without the program's name): the exit
// code. Ends at once for a bare start or a wrong launch token; tells why and
// ends when the business line is unknown or the database cannot be reached.
int runCardlume(const QStringList& arguments);

} // namespace lume::membership
