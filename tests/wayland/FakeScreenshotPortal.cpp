// A stand-in for the desktop portal on a private session bus, for the answers no real portal here
// can be made to give: it owns org.freedesktop.portal.Desktop and answers every screenshot
// request with the response code given as its one argument and no picture, as a desktop does
// whose user cancelled or refused; or, with "never", takes every request and never answers, as a
// portal whose backend fails inside does. A request the program withdraws (Close on the request)
// is written to standard output as "withdrawn PATH". Usage: pixelmoth_fake_portal CODE|never

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");

class ScreenshotPortal : public QDBusVirtualObject {
public:
    // No response: the requests are taken and never answered.
    explicit ScreenshotPortal(std::optional<uint> response) : response_(response) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.portal.Screenshot\"><method name=\"Screenshot\">"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
            "<arg type=\"o\" direction=\"out\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == QLatin1String("org.freedesktop.portal.Request") &&
            message.member() == QLatin1String("Close")) {
            std::printf("withdrawn %s\n", qPrintable(message.path()));
            std::fflush(stdout);
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.Screenshot") ||
            message.member() != QLatin1String("Screenshot") || message.arguments().size() != 2)
            return false;
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(1));
        // The request object is named as the real portal names it.
        QString sender = message.service();
        sender.remove(QLatin1Char(':')).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = kObject + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                                options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (!response_) return true;
        QDBusMessage answer = QDBusMessage::createTargetedSignal(message.service(), request,
                                                                 QStringLiteral("org.freedesktop.portal.Request"),
                                                                 QStringLiteral("Response"));
        answer << *response_ << QVariantMap{};
        connection.send(answer);
        return true;
    }

private:
    std::optional<uint> response_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: pixelmoth_fake_portal CODE|never\n", stderr);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool never = std::strcmp(argv[1], "never") == 0;
    ScreenshotPortal portal(never ? std::nullopt : std::optional<uint>(static_cast<uint>(std::strtoul(argv[1], nullptr, 10))));
    // The requests are objects below the portal's.
    if (!bus.registerVirtualObject(kObject, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "pixelmoth_fake_portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return application.exec();
}
