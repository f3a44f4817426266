#pragma once

#include <QAccessible>
#include <QPair>
#include <QPointer>
#include <QVector>

// The interface a screen reader reads an object with where the program
// answers one kind of question itself and leaves the others to Qt: Qt's own
// interface of the object, made as Qt makes it, answers everything this one
// does not (names, roles, states, relations, children, actions, values,
// text, tables), so the object reads as it did. A subclass answers its own
// questions, and its factory (installed by ZKeyboardAccess::install()) makes
// it around qtInterfaceOf().
//
// Qt keeps its own interface under an id of its own, which no reader is told
// (the object's id is this one's); it goes when this one goes.
class ZAccessibleWrapper : public QAccessibleInterface
{
public:
    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QColor foregroundColor() const override;
    QColor backgroundColor() const override;
    void virtual_hook(int id, void* data) override;
    void* interface_cast(QAccessible::InterfaceType type) override;

protected:
    // Takes Qt's own interface of the object (see qtInterfaceOf()).
    explicit ZAccessibleWrapper(QAccessibleInterface* qtInterface);
    ~ZAccessibleWrapper() override;

    // Qt's own interface of the object, as Qt makes it; none where Qt has
    // none, or while it is being made (a factory asked for the object
    // meanwhile makes nothing, so that Qt's is made).
    static QAccessibleInterface* qtInterfaceOf(QObject* object);
    // A Wrapper around Qt's own interface of the object, or none.
    template <typename Wrapper>
    static QAccessibleInterface* wrap(QObject* object)
    {
        QAccessibleInterface* qt = qtInterfaceOf(object);
        return qt ? new Wrapper(qt) : nullptr;
    }

    QAccessibleInterface* qtInterface() const { return qt_; }
    // interface_cast() of a subclass that answers the questions of one
    // type itself: its own interface of that type where Qt's has one (none
    // where Qt's has none), Qt's for the other types.
    void* castAnswering(QAccessible::InterfaceType type, QAccessible::InterfaceType answered, void* own);

private:
    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
    // The object, told also while Qt's cache deletes every interface as the
    // program ends (it may delete Qt's interface before this one, and asks
    // this one its object before deleting it).
    QPointer<QObject> object_;
};
