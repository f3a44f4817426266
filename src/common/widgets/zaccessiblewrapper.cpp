/*
 * Stands in for Qt's interface of an object and relays each call to it, so that a subclass
 * overrides just what it answers itself. The delicate part is getting Qt's interface at all:
 * asking Qt for it runs the same factory again, so qtInterfaceOf() notes the object in a shared
 * list to make that inner request step aside. The wrapper then holds Qt's interface together with
 * its cache id and releases it through the cache.
 */
#include "common/widgets/zaccessiblewrapper.h"

#include <QColor>
#include <QRect>

namespace {

// The objects whose interface Qt is making now (GUI thread).
QVector<QObject*>& objectsBeingMade()
{
    // A list rather than a single pointer, because making one object's interface can lead to a
    // request for another's.
    static QVector<QObject*> objects;
    return objects;
}

} // namespace

// The interface must not be null, as it is read at once. The object is noted now because Qt's
// interface may be gone by the time it is asked for.
ZAccessibleWrapper::ZAccessibleWrapper(QAccessibleInterface* qtInterface)
    : qt_(qtInterface)
    , qtId_(QAccessible::uniqueId(qtInterface))
    , object_(qtInterface->object())
{
}

// The id lookup compares pointers without touching the interface, so it works even when that was
// deleted first. Deletion goes through the cache, which would otherwise keep an entry for a dead
// interface.
ZAccessibleWrapper::~ZAccessibleWrapper()
{
    // (Qt's cache deletes all as the program ends, in any order)
    if (QAccessible::accessibleInterface(qtId_) == qt_)
        QAccessible::deleteAccessibleInterface(qtId_);
}

QAccessibleInterface* ZAccessibleWrapper::qtInterfaceOf(QObject* object)
{
    QVector<QObject*>& beingMade = objectsBeingMade();
    // On the inner request the object is already listed, so the factory gets null, makes nothing,
    // and Qt goes on to its own interface. That one comes back to the outer request, which wraps
    // it.
    if (!object || beingMade.contains(object))
        return nullptr;
    beingMade.append(object);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
    // Were the entry left behind, later requests for this object, or for a new one at the same
    // address, would get no wrapper.
    beingMade.removeOne(object);
    return made;
}

void* ZAccessibleWrapper::castAnswering(QAccessible::InterfaceType type, QAccessible::InterfaceType answered,
                                         void* own)
{
    if (type != answered)
        return qt_->interface_cast(type);
    // Qt's interface is asked just to learn whether it supports the type; its pointer is then
    // dropped for the subclass's own.
    return qt_->interface_cast(type) ? own : nullptr;
}

bool ZAccessibleWrapper::isValid() const
{
    return qt_->isValid();
}

QObject* ZAccessibleWrapper::object() const
{
    // Null once the object is destroyed, as the QPointer clears itself.
    return object_;
}

QWindow* ZAccessibleWrapper::window() const
{
    return qt_->window();
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> ZAccessibleWrapper::relations(
    QAccessible::Relation match) const
{
    return qt_->relations(match);
}

QAccessibleInterface* ZAccessibleWrapper::focusChild() const
{
    return qt_->focusChild();
}

QAccessibleInterface* ZAccessibleWrapper::childAt(int x, int y) const
{
    return qt_->childAt(x, y);
}

QAccessibleInterface* ZAccessibleWrapper::parent() const
{
    return qt_->parent();
}

// The index is passed on unchecked, so what happens outside the range is up to Qt's interface.
QAccessibleInterface* ZAccessibleWrapper::child(int index) const
{
    return qt_->child(index);
}

int ZAccessibleWrapper::childCount() const
{
    return qt_->childCount();
}

int ZAccessibleWrapper::indexOfChild(const QAccessibleInterface* child) const
{
    return qt_->indexOfChild(child);
}

QString ZAccessibleWrapper::text(QAccessible::Text t) const
{
    return qt_->text(t);
}

void ZAccessibleWrapper::setText(QAccessible::Text t, const QString& text)
{
    qt_->setText(t, text);
}

QRect ZAccessibleWrapper::rect() const
{
    return qt_->rect();
}

QAccessible::Role ZAccessibleWrapper::role() const
{
    return qt_->role();
}

QAccessible::State ZAccessibleWrapper::state() const
{
    return qt_->state();
}

QColor ZAccessibleWrapper::foregroundColor() const
{
    return qt_->foregroundColor();
}

QColor ZAccessibleWrapper::backgroundColor() const
{
    return qt_->backgroundColor();
}

void ZAccessibleWrapper::virtual_hook(int id, void* data)
{
    qt_->virtual_hook(id, data);
}

// The pointer leads straight into Qt's interface, so calls made on it bypass this object. A
// subclass that answers a type itself has to override this, with castAnswering().
void* ZAccessibleWrapper::interface_cast(QAccessible::InterfaceType type)
{
    return qt_->interface_cast(type);
}
