/*
 * Stores a language text number on an object and sets its default text by the setter that fits its
 * type. The window test comes last because a QMenu is a window too and would miss its menu title.
 */
#include "plugin/editors/commands/FormTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include "language/Parlance.h"

namespace kiv {

void setTextNumber(QObject* o, int textId, const QString& text) {
    o->setProperty(qel::kTextIdProperty, textId);
    if (auto* a = qobject_cast<QAction*>(o))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(o))
        m->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(text);
    else if (auto* c = qobject_cast<QCheckBox*>(o))
        c->setText(text);
    else if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && w->isWindow())
        w->setWindowTitle(text);
}

} // namespace kiv
