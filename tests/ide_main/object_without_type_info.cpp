// Built with -fno-rtti (tests/CMakeLists.txt).
#include "object_without_type_info.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {
// Sends a child event and a user event synchronously to a QObject whose class lacks type
// information, then deletes it.
class ObjectWithoutTypeInfo : public QObject {
public:
    using QObject::QObject;
};
} // namespace

void PassEventsOfAnObjectWithoutTypeInfo()
{
    auto* object = new ObjectWithoutTypeInfo;
    new QObject(object);  // its ChildAdded event
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(object, &event);
    // Frees the child too, since its parent owns it.
    delete object;
}
