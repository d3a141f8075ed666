// A user's hands and eyes on a private GNOME Shell, through the shell's own D-Bus interfaces:
//   screenshot FILE           the true pixels of the screen (org.gnome.Shell.Screenshot, which
//                             answers only GNOME's own bus names, so this tool takes one)
//   input ACTION...           one remote-desktop session running the actions in order:
//                             move X Y (device pixels from the screen's top-left corner), press,
//                             release, click, key KEYSYM (hex), ctrl-key KEYSYM, wait MS
// Exits 0 on success, 1 with a message otherwise.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(method.toStdString() + ": " + reply.errorMessage().toStdString());
    return reply;
}

void Screenshot(const QString& file) {
    if (QDBusConnection::sessionBus().interface()->registerService(QStringLiteral("org.gnome.Screenshot")).value() !=
        QDBusConnectionInterface::ServiceRegistered)
        throw std::runtime_error("the name org.gnome.Screenshot is taken");
    const QDBusMessage reply = Call(QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
                                    QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"),
                                    {false, false, file});
    if (!reply.arguments().value(0).toBool()) throw std::runtime_error("the shell took no screenshot");
}

constexpr int kLeftButton = 0x110;  // BTN_LEFT

void Input(const QStringList& actions) {
    const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
    const QDBusMessage created = Call(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service,
                                      QStringLiteral("CreateSession"), {});
    const QString session = created.arguments().value(0).value<QDBusObjectPath>().path();
    auto send = [&](const QString& method, const QVariantList& arguments) {
        Call(service, session, sessionInterface, method, arguments);
    };
    send(QStringLiteral("Start"), {});
    for (int i = 0; i < actions.size(); ++i) {
        const QString& action = actions[i];
        auto number = [&](int at) { return actions.value(i + at).toDouble(); };
        if (action == QLatin1String("move")) {
            // No stream is needed for relative motion: into the top-left corner first, then on.
            send(QStringLiteral("NotifyPointerMotionRelative"), {-100000.0, -100000.0});
            send(QStringLiteral("NotifyPointerMotionRelative"), {number(1), number(2)});
            i += 2;
        } else if (action == QLatin1String("press") || action == QLatin1String("release")) {
            send(QStringLiteral("NotifyPointerButton"), {kLeftButton, action == QLatin1String("press")});
        } else if (action == QLatin1String("click")) {
            send(QStringLiteral("NotifyPointerButton"), {kLeftButton, true});
            send(QStringLiteral("NotifyPointerButton"), {kLeftButton, false});
        } else if (action == QLatin1String("key") || action == QLatin1String("ctrl-key")) {
            const uint keysym = actions.value(i + 1).toUInt(nullptr, 16);
            const uint control = 0xffe3;
            if (action == QLatin1String("ctrl-key")) send(QStringLiteral("NotifyKeyboardKeysym"), {control, true});
            send(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true});
            send(QStringLiteral("NotifyKeyboardKeysym"), {keysym, false});
            if (action == QLatin1String("ctrl-key")) send(QStringLiteral("NotifyKeyboardKeysym"), {control, false});
            i += 1;
        } else if (action == QLatin1String("wait")) {
            QThread::msleep(static_cast<unsigned long>(number(1)));
            i += 1;
        } else {
            throw std::runtime_error("unknown input action " + action.toStdString());
        }
    }
    send(QStringLiteral("Stop"), {});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    try {
        if (!QDBusConnection::sessionBus().isConnected()) throw std::runtime_error("no session bus");
        if (arguments.value(0) == QLatin1String("screenshot") && arguments.size() == 2) {
            Screenshot(arguments[1]);
        } else if (arguments.value(0) == QLatin1String("input")) {
            Input(arguments.mid(1));
        } else {
            std::fprintf(stderr, "usage: %s screenshot FILE | input ACTION...\n", argv[0]);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
