#pragma once
// The start-up window: the plug-in's picture over the whole window, its product caption and the
// program's name each with a grey shadow, the version and two small texts at the lower right.
#include <QWidget>

class QLabel;

namespace qel {
class Parlance;
}

namespace host {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(qel::Parlance& language);

    // The product caption; its black copy follows.
    void setProduct(const QString& caption);
    void setVersion(const QString& version);
    void setPicture(const QPixmap& picture);
    // Painted at least once while mapped on the screen.
    bool drawn() const { return drawn_; }

    QLabel* lblProduct = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool drawn_ = false;
};

} // namespace host
