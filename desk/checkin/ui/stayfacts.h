// The frame the deposit and room-change windows share: the read-only facts
// of the open stay above their inputs, and the confirm and close buttons.
#pragma once

#include <functional>

#include "desk/checkin/stayview.h"

class QDialog;
class QGridLayout;
class QLayout;
class QPushButton;
class QWidget;

namespace lume::desk::checkin {

// Two columns of captioned labels on `parent`, each named after its field
// (LblFjh, LblRzsj, LblYxjl, LblZkxm, LblXb, LblBklx, LblYsyj, LblDqxf,
// LblKflx, LblCthf with `withHistory`, LblFjjg, LblKrqk).
QGridLayout* stayFacts(QWidget* parent, const StayView& stay, bool withHistory);

// Lays `window` out: the stay's facts, `inputs`, then "确定 [F9]" (BtnOk) and
// "取消 [Esc]" (BtnCancel). The button and F9 run `confirm`; the other button
// closes. Returns the confirm button.
QPushButton* frameStayWindow(QDialog* window, const StayView& stay, bool withHistory, QLayout* inputs,
                             const std::function<void()>& confirm);

} // namespace lume::desk::checkin
