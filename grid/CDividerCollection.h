#pragma once
// Names of the categories the user closed; kept for the life of the control so that a closed
// category stays closed when the grid is filled again. Names compare exactly.
#include <QString>
#include <QStringList>

namespace qel {

class CDividerCollection {
public:
    void Add(const QString& dividerName);
    void Remove(const QString& dividerName);
    bool Exist(const QString& dividerName) const;
    short Count() const { return static_cast<short>(names_.size()); }
    // 1-based.
    QString Item(short index) const;

private:
    QStringList names_;
};

} // namespace qel
