#include "platform/qt/accessibility_bus.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace {

// The bridge's names on the bus: the connection Qt makes to the
// accessibility bus, and the path under which its objects lie.
const char kConnectionName[] = "a11y";
const char kObjectsPath[] = "/org/a11y/atspi/accessible";
const char kRootPath[] = "/org/a11y/atspi/accessible/root";
const char kNullPath[] = "/org/a11y/atspi/null";
const char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// The accessible object at an object path of the bridge: the application
// at ".../root", else the object whose QAccessible::Id ends the path.
QAccessibleInterface* InterfaceAt(const QString& path) {
  if (path == QLatin1String(kRootPath)) return QAccessible::queryAccessibleInterface(qApp);
  const QString prefix = QLatin1String(kObjectsPath) + u'/';
  if (!path.startsWith(prefix)) return nullptr;
  bool ok = false;
  const QAccessible::Id id = path.mid(prefix.size()).toUInt(&ok);
  return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

// The object path that the bridge gives an accessible object.
QString PathOf(QAccessibleInterface* object) {
  if (!object || !object->isValid()) return QLatin1String(kNullPath);
  if (object->role() == QAccessible::Application) return QLatin1String(kRootPath);
  return QLatin1String(kObjectsPath) + u'/' + QString::number(QAccessible::uniqueId(object));
}

// An AT-SPI object reference: the bus name and the object path, (so).
QVariant Reference(const QDBusConnection& connection, const QString& path) {
  QDBusArgument reference;
  reference.beginStructure();
  reference << connection.baseService() << QDBusObjectPath(path);
  reference.endStructure();
  return QVariant::fromValue(reference);
}

// The properties of one AT-SPI interface of `object`, as the bridge answers
// a Get of each; nullopt for an interface whose properties it does not
// know.
std::optional<QVariantMap> Properties(QAccessibleInterface* object, const QString& interface,
                                      const QDBusConnection& connection) {
  QVariantMap properties;
  if (interface == QLatin1String("org.a11y.atspi.Accessible")) {
    properties[QStringLiteral("Name")] = object->text(QAccessible::Name);
    properties[QStringLiteral("Description")] = object->text(QAccessible::Description);
    QAccessibleInterface* parent = object->parent();
    properties[QStringLiteral("Parent")] = Reference(connection, PathOf(parent));
    properties[QStringLiteral("ChildCount")] = object->childCount();
  } else if (interface == QLatin1String("org.a11y.atspi.Application")) {
    if (object->role() != QAccessible::Application) return std::nullopt;
    properties[QStringLiteral("ToolkitName")] = QStringLiteral("Qt");
    properties[QStringLiteral("Version")] = QString::fromLatin1(qVersion());
  } else if (interface == QLatin1String("org.a11y.atspi.Action")) {
    properties[QStringLiteral("NActions")] =
        object->actionInterface() ? static_cast<int>(object->actionInterface()->actionNames().size()) : 0;
  } else if (interface == QLatin1String("org.a11y.atspi.Text")) {
    QAccessibleTextInterface* text = object->textInterface();
    if (!text) return std::nullopt;
    properties[QStringLiteral("CharacterCount")] = text->characterCount();
    properties[QStringLiteral("CaretOffset")] = text->cursorPosition();
  } else if (interface == QLatin1String("org.a11y.atspi.Value")) {
    QAccessibleValueInterface* value = object->valueInterface();
    if (!value) return std::nullopt;
    properties[QStringLiteral("MinimumValue")] = value->minimumValue().toDouble();
    properties[QStringLiteral("MaximumValue")] = value->maximumValue().toDouble();
    properties[QStringLiteral("MinimumIncrement")] = value->minimumStepSize().toDouble();
    properties[QStringLiteral("CurrentValue")] = value->currentValue().toDouble();
  } else if (interface != QLatin1String("org.a11y.atspi.Component") &&
             interface != QLatin1String("org.a11y.atspi.EditableText")) {
    return std::nullopt;  // the two above have no properties
  }
  return properties;
}

// Stands in front of the bridge's objects on the bus.
class BridgeGuard : public QDBusVirtualObject {
 public:
  BridgeGuard(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

  QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == QLatin1String(kPropertiesInterface)) {
      const QVariantList arguments = message.arguments();
      const QString member = message.member();
      const qsizetype wanted = member == QLatin1String("GetAll") ? 1 : member == QLatin1String("Get") ? 2 : 3;
      if (arguments.size() < wanted) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Too few arguments")));
        return true;
      }
      if (member == QLatin1String("GetAll")) return AnswerGetAll(message, connection);
    }
    return bridge_ && bridge_->handleMessage(message, connection);
  }

 private:
  bool AnswerGetAll(const QDBusMessage& message, const QDBusConnection& connection) {
    QAccessibleInterface* object = InterfaceAt(message.path());
    if (!object || !object->isValid()) return false;  // the bus says the object is unknown
    const QString interface = message.arguments().at(0).toString();
    const std::optional<QVariantMap> properties = Properties(object, interface, connection);
    if (!properties) {
      connection.send(message.createErrorReply(QDBusError::UnknownInterface,
                                               QStringLiteral("No properties known for ") + interface));
      return true;
    }
    connection.send(message.createReply(QVariant::fromValue(*properties)));
    return true;
  }

  QPointer<QDBusVirtualObject> bridge_;
};

// Swaps the bridge's registration for the guard's, once the bridge is
// registered; true when the guard stands there (now or before).
bool PutGuardInFront() {
  QDBusConnection connection{QLatin1String(kConnectionName)};
  if (!connection.isConnected()) return false;
  QObject* registered = connection.objectRegisteredAt(QLatin1String(kObjectsPath));
  if (registered == nullptr) return false;
  if (dynamic_cast<BridgeGuard*>(registered)) return true;
  auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
  if (!bridge) return false;
  auto* guard = new BridgeGuard(bridge, qApp);
  connection.unregisterObject(QLatin1String(kObjectsPath), QDBusConnection::UnregisterTree);
  if (!connection.registerVirtualObject(QLatin1String(kObjectsPath), guard, QDBusConnection::SubPath)) {
    // Someone else took the path meanwhile: the bridge goes back.
    connection.registerVirtualObject(QLatin1String(kObjectsPath), bridge, QDBusConnection::SubPath);
    delete guard;
    return false;
  }
  return true;
}

// The tries: the first at once, then every 100 ms for 5 s.
constexpr int kFirstTry = 50;

// Tries, from the event loop, until the guard stands or `tries` run out.
void GuardWhenRegistered(int tries) {
  QTimer::singleShot(tries == kFirstTry ? 0 : 100, qApp, [tries] {
    if (!PutGuardInFront() && tries > 1) GuardWhenRegistered(tries - 1);
  });
}

// The bridge registers its objects just after it turns accessibility on,
// within the same turn of the event loop; the guard follows at the next
// turn, before any call queued meanwhile reaches the bridge.
class ActivationWatch : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active) GuardWhenRegistered(kFirstTry);
  }
};

}  // namespace

void GuardAccessibilityBus() {
  static ActivationWatch watch;
  QAccessible::installActivationObserver(&watch);
  if (QAccessible::isActive()) GuardWhenRegistered(kFirstTry);
}
