/*
 * Lets the user pick one entry from a list of icons and returns the choice as a number.
 * SelectWizard makes a form for one choice and calls SelectModule, which fills the list, runs the
 * modal loop and returns result_. OK and a double click both go through choose, which sets result_
 * and accepts; rejecting leaves the -1 set before the loop. The number comes from the item's row,
 * so the list must keep the order of Modules with the blank item last.
 */
#include "plugin/front/frmSelectAddIn.h"

#include "language/Parlance.h"
#include "platform/Twips.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/front/FrontWindows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {
namespace {

constexpr int32_t kTextBlank = 1199;
constexpr int32_t kTextSelectOK = 1201;
constexpr int32_t kTextSelectCancel = 1202;
constexpr int32_t kTextDontShow = 1207;
constexpr int32_t kTextSelectCaption = 1208;
constexpr int32_t kTextDescription = 1210;
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPictureSize = 32;

} // namespace

frmSelectAddIn::frmSelectAddIn(qel::Parlance& language, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmSelectAddIn");
    setWindowTitle("Select Protocol");
    setProperty(qel::kTextIdProperty, kTextSelectCaption);

    ListView1 = new QListWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(kPictureSize, kPictureSize));
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setWordWrap(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Items are not dragged anywhere: a drag would carry nothing.
    ListView1->setDragEnabled(false);
    ListView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    ListView1->setFixedSize(qel::twipsToPixels(5535), qel::twipsToPixels(3255));
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { choose(); });

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    // Plain text keeps the line breaks put in below and shows any markup characters as they are;
    // rich text would fold the breaks into spaces.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Check1 = new QCheckBox("Don't show this Window when new is selected", this);
    Check1->setObjectName("Check1");
    Check1->setProperty(qel::kTextIdProperty, kTextDontShow);

    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setProperty(qel::kTextIdProperty, kTextSelectOK);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setProperty(qel::kTextIdProperty, kTextSelectCancel);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(ListView1, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->addWidget(Check1, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);

    // A twip is 1/1440 inch, so at 96 pixels per inch 6915 by 5355 is 461 by 357 pixels. The size
    // is fixed before the move below, which centres the window by its width and height.
    setFixedSize(qel::twipsToPixels(6915), qel::twipsToPixels(5355));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    // Called once the controls and their text ids are in place. Label1 has no text id, so its text
    // is fetched separately afterwards.
    language.LoadResStrings(this);
    // The description's line marks become the label's line breaks.
    Label1->setText(language.GetQString(kTextDescription).replace("%n", "\n"));
    blankText_ = language.GetQString(kTextBlank);
}

QImage frmSelectAddIn::BuiltInPicture(int number) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the area around the sheet would show
    // them.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of paper; the wizard's has a star on it.
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(6, 2, 20, 27);
    // Any number other than 2 gives the plain sheet. The star spans 8 to 24 both ways and so stays
    // within the paper.
    if (number == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 170, 20));
        const QPointF star[] = {{16, 8},  {18, 14}, {24, 14}, {19, 18}, {21, 24},
                                {16, 20}, {11, 24}, {13, 18}, {8, 14},  {14, 14}};
        p.drawPolygon(star, 10);
    }
    return image;
}

int16_t frmSelectAddIn::SelectModule(const std::vector<std::string>& Modules,
                                     const std::vector<qel::PicturePtr>& Icons,
                                     bool& NoWizardInNewMenu) {
    // Removes the items of an earlier call; left in place, they would shift the rows and with them
    // the returned numbers.
    ListView1->clear();
    for (size_t k = 0; k < Modules.size(); ++k) {
        // Icons may be shorter than Modules: with three modules and one icon, the second and third
        // items get the built-in picture, as does an entry whose image is null.
        const qel::PicturePtr icon = k < Icons.size() ? Icons[k] : nullptr;
        const QImage picture = icon && !icon->isNull() ? *icon : BuiltInPicture(2);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)),
                                         QString::fromStdString(Modules[k]), ListView1);
        item->setData(kKeyRole, QStringLiteral("Key%1").arg(k + 1));
    }
    auto* blank =
        new QListWidgetItem(QIcon(QPixmap::fromImage(BuiltInPicture(1))), blankText_, ListView1);
    blank->setData(kKeyRole, QStringLiteral("Blank"));
    // Preselects the first wizard, or the blank item when Modules is empty, so that OK has a
    // selected item from the start.
    ListView1->setCurrentRow(0);

    // Cancel and the close box both reject.
    result_ = -1;
    exec();
    // The argument is output alone: the value passed in does not set the check box.
    NoWizardInNewMenu = Check1->isChecked();
    return result_;
}

void frmSelectAddIn::choose() {
    const QListWidgetItem* item = ListView1->currentItem();
    // An item can be current without being selected, for instance after a Ctrl+click takes the
    // selection away. OK then counts as the blank choice instead of taking an item that no longer
    // looks chosen.
    if (item == nullptr || !item->isSelected() || item->data(kKeyRole).toString() == "Blank") {
        result_ = 0;
    } else {
        // Rows count from 0 and wizards from 1: with two wizards, row 1 gives 2, and row 2 is the
        // blank item handled above.
        result_ = static_cast<int16_t>(ListView1->row(item) + 1);
    }
    accept();
}

int16_t SelectWizard(qel::Parlance& language, const WizardList& wizards, bool& noWizardInNewMenu,
                     const qel::PicturePtr& icon) {
    frmSelectAddIn form(language);
    SetDialogIcon(form, icon);
    return form.SelectModule(wizards.Names, wizards.Icons, noWizardInNewMenu);
}

} // namespace kiv
