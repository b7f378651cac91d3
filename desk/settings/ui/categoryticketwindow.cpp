// The ticket options of one item category.
#include "desk/settings/ui/categoryticketwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "desk/settings/ticketoptions.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

namespace {

template <class W>
W* called(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* countEdit(const char* name, QWidget* parent)
{
    auto* e = called(new QLineEdit(QStringLiteral("1"), parent), name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

void chooseText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text, Qt::MatchExactly)); }
QString tick(const QCheckBox* c) { return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

CategoryTicketWindow::CategoryTicketWindow(TicketKind kind, const QString& code, const QString& name,
                                           const QSqlDatabase& db, const QStringList& printers, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_db(db)
{
    setObjectName(QStringLiteral("TFspdy"));
    setWindowTitle(kind == TicketKind::Kitchen ? QStringLiteral("后厨单分类打印设置")
                                               : QStringLiteral("划菜单分类打印设置"));
    build(printers);
    Lab_lbid->setText(code);
    Lab_lbname->setText(name);
    load();
}

void CategoryTicketWindow::build(const QStringList& printers)
{
    const bool kitchen = m_kind == TicketKind::Kitchen;
    auto* v = new QVBoxLayout(this);
    CBX_Lxprint = called(new QCheckBox(QStringLiteral("启用此类别打印功能"), this), "CBX_Lxprint");
    v->addWidget(CBX_Lxprint);
    auto* ids = new QHBoxLayout;
    Lab_lbid = called(new QLabel(this), "Lab_lbid");
    Lab_lbname = called(new QLabel(this), "Lab_lbname");
    ids->addWidget(new QLabel(QStringLiteral("类别编号:"), this));
    ids->addWidget(Lab_lbid);
    ids->addWidget(new QLabel(QStringLiteral("类别名称:"), this));
    ids->addWidget(Lab_lbname, 1);
    v->addLayout(ids);

    Panel1 = called(new QWidget(this), "Panel1");
    auto* g = new QGridLayout(Panel1);
    Cbx_FlPrint = called(new QComboBox(Panel1), "Cbx_FlPrint");
    Cbx_FlPrint->addItems(printers);
    Cbx_FlFm = called(new QComboBox(Panel1), "Cbx_FlFm");
    EtPrintBM = called(new QLineEdit(Panel1), "EtPrintBM");
    Check_FlZd = called(new QCheckBox(kitchen ? QStringLiteral("打印到后厨整单,并且连续打印")
                                              : QStringLiteral("打印到传菜整单,并且连续打印"),
                                      Panel1),
                        "Check_FlZd");
    Et_FlZdFs = countEdit("Et_FlZdFs", Panel1);
    Cbx_FlZdZt = called(new QComboBox(Panel1), "Cbx_FlZdZt");
    Check_FlFd = called(new QCheckBox(QStringLiteral("打印到一菜一单,并且连续打印"), Panel1), "Check_FlFd");
    Et_FlFdFs = countEdit("Et_FlFdFs", Panel1);
    Cbx_FlFdZt = called(new QComboBox(Panel1), "Cbx_FlFdZt");
    for (QComboBox* c : {Cbx_FlZdZt, Cbx_FlFdZt})
        c->addItems({QStringLiteral("普通"), QStringLiteral("倍高"), QStringLiteral("倍宽"), QStringLiteral("倍高宽")});
    Et_FlEndNull = countEdit("Et_FlEndNull", Panel1);
    Check_FlQz = called(new QCheckBox(QStringLiteral("启用打印机切纸功能"), Panel1), "Check_FlQz");
    ComboBoxFlxh = called(new QComboBox(Panel1), "ComboBoxFlxh");
    ComboBoxFlxh->addItems({QStringLiteral("通用打印机"), QStringLiteral("厨宝CB-800")});
    Check_Fltm = called(new QCheckBox(QStringLiteral("启用打印菜品条码功能"), Panel1), "Check_Fltm");
    Check_Fltm->hide();
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("小票打印机："), Panel1), r, 0);
    g->addWidget(Cbx_FlPrint, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印样式选择："), Panel1), r, 0);
    g->addWidget(Cbx_FlFm, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("打印机别名："), Panel1), r, 0);
    g->addWidget(EtPrintBM, r++, 1, 1, 3);
    g->addWidget(Check_FlZd, r, 0);
    g->addWidget(Et_FlZdFs, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份,字体"), Panel1), r, 2);
    g->addWidget(Cbx_FlZdZt, r++, 3);
    g->addWidget(Check_FlFd, r, 0);
    g->addWidget(Et_FlFdFs, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份,字体"), Panel1), r, 2);
    g->addWidget(Cbx_FlFdZt, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("打印小票结束时空"), Panel1), r, 0);
    g->addWidget(Et_FlEndNull, r, 1);
    g->addWidget(new QLabel(QStringLiteral("行"), Panel1), r++, 2);
    g->addWidget(Check_FlQz, r++, 0);
    g->addWidget(new QLabel(QStringLiteral("打印机品牌型号: "), Panel1), r, 0);
    g->addWidget(ComboBoxFlxh, r++, 1, 1, 3);
    g->addWidget(Check_Fltm, r++, 0);
    v->addWidget(Panel1);

    auto* buttons = new QHBoxLayout;
    BtnOk = namedButton("BtnOk", QStringLiteral("保存[F9]"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancle);
    v->addLayout(buttons);

    auto* enter = new EnterMovesOn(this);
    enter->chain({Cbx_FlPrint, Cbx_FlFm, EtPrintBM, Check_FlZd, Et_FlZdFs, Cbx_FlZdZt, Check_FlFd, Et_FlFdFs,
                  Cbx_FlFdZt, Et_FlEndNull, Check_FlQz, ComboBoxFlxh});
    connect(CBX_Lxprint, &QCheckBox::toggled, Panel1, &QWidget::setEnabled);
    // only the user's choice offers or withdraws the barcode
    connect(ComboBoxFlxh, &QComboBox::activated, this, [this](int i) { Check_Fltm->setVisible(i == 1); });
    connect(BtnOk, &QPushButton::clicked, this, &CategoryTicketWindow::saveAndClose);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    Panel1->setEnabled(false);
}

void CategoryTicketWindow::load()
{
    QStringList styles;
    try {
        styles = ticketStyleNames(m_db);
    } catch (const DbError&) {
        styles.clear();
    }
    Cbx_FlFm->addItems(styles);
    const TicketSettings s = readCategoryTicketOptions(m_kind, Lab_lbid->text());
    CBX_Lxprint->setChecked(s.categorySwitch == u"Y");
    Panel1->setEnabled(CBX_Lxprint->isChecked());
    Check_FlZd->setChecked(s.DyZd == u"Y");
    Check_FlFd->setChecked(s.DyFd == u"Y");
    Check_FlQz->setChecked(s.DyQz == u"Y");
    Check_Fltm->setChecked(s.DyTm == u"Y");
    Et_FlZdFs->setText(s.DyZdSl);
    Et_FlFdFs->setText(s.DyFdSl);
    Et_FlEndNull->setText(s.DyEndNull);
    EtPrintBM->setText(s.DyBm);
    chooseText(Cbx_FlPrint, s.Dyjmc);
    chooseText(Cbx_FlFm, s.Dyys);
    chooseText(Cbx_FlZdZt, s.DyZdzt);
    chooseText(Cbx_FlFdZt, s.DyFdzt);
    chooseText(ComboBoxFlxh, s.DyPpxh);
    // the barcode is offered for the stored model too, so it is saved as read
    Check_Fltm->setVisible(ComboBoxFlxh->currentIndex() == 1);
}

bool CategoryTicketWindow::saveAndClose()
{
    if (Lab_lbid->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("商品类别编号异常,保存失败！"));
        return false;
    }
    if (Lab_lbname->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("商品类别名称异常,保存失败！"));
        return false;
    }
    TicketSettings s;
    s.categorySwitch = CBX_Lxprint->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    if (CBX_Lxprint->isChecked()) {
        if (Cbx_FlPrint->currentIndex() < 0 || Cbx_FlPrint->currentText().isEmpty()) {
            showInfo(QStringLiteral("请指定打印机！"));
            Cbx_FlPrint->setFocus();
            return false;
        }
        s.Dyjmc = Cbx_FlPrint->currentText();
        s.Dyys = Cbx_FlFm->currentIndex() >= 0 ? Cbx_FlFm->currentText() : QString();
        s.DyZd = tick(Check_FlZd);
        s.DyZdSl = Et_FlZdFs->text();
        s.DyZdzt = Cbx_FlZdZt->currentText();
        s.DyFd = tick(Check_FlFd);
        s.DyFdSl = Et_FlFdFs->text();
        s.DyFdzt = Cbx_FlFdZt->currentText();
        s.DyEndNull = Et_FlEndNull->text();
        s.DyQz = tick(Check_FlQz);
        s.DyPpxh = ComboBoxFlxh->currentText();
        s.DyTm = tick(Check_Fltm);
        s.DyBm = EtPrintBM->text().trimmed();
    }
    if (!saveCategoryTicketOptions(m_kind, Lab_lbid->text(), s, !Check_Fltm->isHidden())) {
        showError(QStringLiteral("保存失败！"));
        return false;
    }
    accept();
    return true;
}

void CategoryTicketWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        BtnOk->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        BtnCancle->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

} // namespace lume::desk::settings
