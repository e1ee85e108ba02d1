/*
 * Builds a frameless, fixed-size window out of stacked labels and notes when it has really reached
 * the screen. The constructor lays out the picture first and the texts over it, then has the
 * language object fill in the texts by their ids. The setters can replace the product caption,
 * version and picture later. paintEvent keeps a flag that, once set, stays set.
 */
#include "host/frmSplash.h"

#include "language/Parlance.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace host {

using qel::twipsToPixels;

namespace {

// A textId of 0 leaves the label without the text id property, as for the two product labels,
// whose caption comes from setProduct.
QLabel* makeLabel(QWidget* parent, const char* name, int textId, int pointSize, bool bold,
                  const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (textId > 0)
        l->setProperty(qel::kTextIdProperty, textId);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    // QLabel draws plain text in the WindowText colour, so setting this role on a copy of the
    // palette colours this one label.
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

frmSplash::frmSplash(qel::Parlance& language) {
    setObjectName("frmSplash");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(twipsToPixels(7440), twipsToPixels(4245));

    // Siblings created later are stacked higher, so the picture has to be made before the text
    // labels or it would cover them.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Image1->setGeometry(rect());

    const QColor grey(128, 128, 128);
    const int shadowDx = twipsToPixels(30), shadowDy = twipsToPixels(45);
    // The grey copies lie under the black ones, a little to the right and lower: a shadow.
    const QRect product(twipsToPixels(360), twipsToPixels(600), width() - twipsToPixels(720),
                        twipsToPixels(600));
    lblProduct = makeLabel(this, "lblProduct", 0, 20, true, grey);
    // The shadow of a caption at 360, 600 twips starts at about 390, 645.
    lblProduct->setGeometry(product.translated(shadowDx, shadowDy));
    Label2 = makeLabel(this, "Label2", 0, 20, true, Qt::black);
    Label2->setGeometry(product);

    const QRect name(twipsToPixels(360), twipsToPixels(1320), width() - twipsToPixels(720),
                     twipsToPixels(480));
    lblProductName = makeLabel(this, "lblProductName", 1036, 14, true, grey);
    lblProductName->setGeometry(name.translated(shadowDx, shadowDy));
    Label1 = makeLabel(this, "Label1", 1036, 14, true, Qt::black);
    Label1->setGeometry(name);

    lblVersion = makeLabel(this, "lblVersion", 1033, 9, false, Qt::black);
    lblVersion->setGeometry(twipsToPixels(360), twipsToPixels(1920), twipsToPixels(4000),
                            twipsToPixels(300));

    lblCompany = makeLabel(this, "lblCompany", 1031, 8, false, Qt::black);
    lblCompany->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCompany->setGeometry(twipsToPixels(240), twipsToPixels(3480), width() - twipsToPixels(480),
                            twipsToPixels(255));
    lblCopyright = makeLabel(this, "lblCopyright", 1030, 8, false, Qt::black);
    lblCopyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The upper text ends at 3480 + 255 = 3735 twips, so this one at 3780 clears it by 45.
    lblCopyright->setGeometry(twipsToPixels(240), twipsToPixels(3780), width() - twipsToPixels(480),
                              twipsToPixels(255));

    // Comes after all labels are made, since the texts are loaded through this window and the ids
    // set on its children.
    language.LoadResStrings(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void frmSplash::setProduct(const QString& caption) {
    lblProduct->setText(caption);
    // Both labels must carry the same text, or the shadow would no longer match the caption above
    // it.
    Label2->setText(caption);
}

void frmSplash::setVersion(const QString& version) {
    lblVersion->setText(version);
}

void frmSplash::setPicture(const QPixmap& picture) {
    // The label scales its contents, so a picture of another shape is stretched to the window
    // without keeping its proportions.
    Image1->setPixmap(picture);
}

void frmSplash::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A grab paints too, mapped or not; only a paint to the screen counts.
    drawn_ = drawn_ || testAttribute(Qt::WA_Mapped);
}

} // namespace host
