// A user's hands and eyes on a private GNOME Shell, through the shell's own D-Bus interfaces:
//   screenshot FILE           the true pixels of the screen (org.gnome.Shell.Screenshot, which
//                             answers only GNOME's own bus names, so this tool takes one)
//   input ACTION...           one remote-desktop session running the actions in order:
//                             move X Y (pixels from the screen's top-left corner, at scale 1), press,
//                             release, click, key KEYSYM (hex), ctrl-key KEYSYM, wait MS
//   serve WIDTH HEIGHT SCALE  one remote-desktop session kept for as long as standard input is
//                             open, answering "ready", then each line with "ok" (or "error ...")
//                             once the shell has taken it, as the other desktops' input tools do:
//                               move X Y      the pointer to (X, Y) in device pixels, kept on
//                                             the screen (the shell multiplies relative motion
//                                             by the monitor's scale)
//                               press N       button N down (1 left, 2 middle, 3 right)
//                               release N     button N up
//                               key CODE...   keys by Linux input event code, pressed in turn
//                                             and released the other way round
//                             (a button held stays held between lines: the shell releases what a
//                             session holds when the session ends)
//                             The shell offers a session's keyboard to programs from its first
//                             key until the session ends: the session types a Shift at once, so
//                             that programs started later find a keyboard.
//   clear-clipboard           leaves the clipboard without an owner
//   read-clipboard            the clipboard's text, written to standard output, once something
//                             owns the clipboard
// Exits 0 on success, 1 with a message otherwise.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// Linux input event codes.
constexpr uint kLeftButton = 0x110, kRightButton = 0x111, kMiddleButton = 0x112;
constexpr uint kLeftShift = 42;
const QString kTextType = QStringLiteral("text/plain;charset=utf-8");

// One remote-desktop session: a mouse and keyboard of its own.
class RemoteDesktop {
public:
    explicit RemoteDesktop(int scale = 1) : scale_(scale) {
        const QDBusMessage created =
            Call(kService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kService, QStringLiteral("CreateSession"), {});
        session_ = created.arguments().value(0).value<QDBusObjectPath>().path();
        Send(QStringLiteral("Start"), {});
    }
    ~RemoteDesktop() {
        try {
            Send(QStringLiteral("Stop"), {});
        } catch (const std::exception&) {
        }
    }

    // Absolute motion needs a screen-cast stream; relative motion does not. The first move goes
    // into the top-left corner and on to the middle of its pixel, as a real pointer lands
    // somewhere inside a pixel (on a pixel's edge a window's edge takes the pointer for the
    // window's frame); every move on from where the last one left the pointer.
    void MoveTo(int x, int y) {
        if (!placed_) {
            Send(QStringLiteral("NotifyPointerMotionRelative"), {-100000.0, -100000.0});
            Send(QStringLiteral("NotifyPointerMotionRelative"), {0.5 / scale_, 0.5 / scale_});
            placed_ = true;
        }
        Send(QStringLiteral("NotifyPointerMotionRelative"), {double(x - x_) / scale_, double(y - y_) / scale_});
        x_ = x;
        y_ = y;
    }
    void Button(uint code, bool down) { Send(QStringLiteral("NotifyPointerButton"), {int(code), down}); }
    void Keysym(uint keysym, bool down) { Send(QStringLiteral("NotifyKeyboardKeysym"), {keysym, down}); }
    void Keys(const std::vector<uint>& codes) {
        for (uint code : codes) Send(QStringLiteral("NotifyKeyboardKeycode"), {code, true});
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            Send(QStringLiteral("NotifyKeyboardKeycode"), {*code, false});
    }

    // Owns the clipboard with nothing in it: when the session ends, the clipboard has no owner.
    void ClearClipboard() {
        EnableClipboard();
        Send(QStringLiteral("SetSelection"), {QVariantMap{{QStringLiteral("mime-types"), QStringList{kTextType}}}});
    }
    // The clipboard's text once something owns the clipboard.
    std::string ReadClipboard() {
        EnableClipboard();
        QElapsedTimer waited;
        waited.start();
        std::string last;
        while (waited.elapsed() < 10000) {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, session_, kSessionInterface, QStringLiteral("SelectionRead"));
            call.setArguments({kTextType});
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
            if (reply.type() == QDBusMessage::ReplyMessage)
                return ReadAll(reply.arguments().value(0).value<QDBusUnixFileDescriptor>().fileDescriptor());
            last = reply.errorMessage().toStdString();
            QThread::msleep(30);
        }
        throw std::runtime_error("nothing on the clipboard: " + last);
    }

private:
    void EnableClipboard() {
        if (!clipboard_) Send(QStringLiteral("EnableClipboard"), {QVariantMap{}});
        clipboard_ = true;
    }
    void Send(const QString& method, const QVariantList& arguments) {
        Call(kService, session_, kSessionInterface, method, arguments);
    }
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[4096];
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 5000) <= 0) throw std::runtime_error("the clipboard's owner sent nothing");
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0) throw std::runtime_error("the clipboard could not be read");
            if (got == 0) return text;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }

    const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    const QString kSessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
    QString session_;
    int scale_;
    bool placed_ = false;
    int x_ = 0, y_ = 0;
    bool clipboard_ = false;
};

uint ButtonCode(int button) {
    switch (button) {
    case 1: return kLeftButton;
    case 2: return kMiddleButton;
    case 3: return kRightButton;
    default: throw std::runtime_error("no button " + std::to_string(button));
    }
}

void Input(const QStringList& actions) {
    RemoteDesktop desktop;
    for (int i = 0; i < actions.size(); ++i) {
        const QString& action = actions[i];
        auto number = [&](int at) { return actions.value(i + at).toInt(); };
        if (action == QLatin1String("move")) {
            desktop.MoveTo(number(1), number(2));
            i += 2;
        } else if (action == QLatin1String("press") || action == QLatin1String("release")) {
            desktop.Button(kLeftButton, action == QLatin1String("press"));
        } else if (action == QLatin1String("click")) {
            desktop.Button(kLeftButton, true);
            desktop.Button(kLeftButton, false);
        } else if (action == QLatin1String("key") || action == QLatin1String("ctrl-key")) {
            const uint keysym = actions.value(i + 1).toUInt(nullptr, 16);
            const uint control = 0xffe3;
            if (action == QLatin1String("ctrl-key")) desktop.Keysym(control, true);
            desktop.Keysym(keysym, true);
            desktop.Keysym(keysym, false);
            if (action == QLatin1String("ctrl-key")) desktop.Keysym(control, false);
            i += 1;
        } else if (action == QLatin1String("wait")) {
            QThread::msleep(static_cast<unsigned long>(number(1)));
            i += 1;
        } else {
            throw std::runtime_error("unknown input action " + action.toStdString());
        }
    }
}

void Serve(int width, int height, int scale) {
    RemoteDesktop desktop(scale);
    desktop.Keys({kLeftShift});
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "move") {
                int x = 0, y = 0;
                if (!(words >> x >> y)) throw std::runtime_error("move X Y");
                desktop.MoveTo(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
            } else if (command == "press" || command == "release") {
                int button = 0;
                if (!(words >> button)) throw std::runtime_error(command + " N");
                desktop.Button(ButtonCode(button), command == "press");
            } else if (command == "key") {
                std::vector<uint> codes;
                for (uint code = 0; words >> code;) codes.push_back(code);
                if (codes.empty()) throw std::runtime_error("key CODE...");
                desktop.Keys(codes);
            } else {
                throw std::runtime_error("unknown command " + command);
            }
            std::cout << "ok" << std::endl;
        } catch (const std::exception& e) {
            std::cout << "error " << e.what() << std::endl;
        }
    }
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
        } else if (arguments.value(0) == QLatin1String("serve") && arguments.size() == 4) {
            Serve(arguments[1].toInt(), arguments[2].toInt(), std::max(1, arguments[3].toInt()));
        } else if (arguments.value(0) == QLatin1String("clear-clipboard") && arguments.size() == 1) {
            RemoteDesktop().ClearClipboard();
        } else if (arguments.value(0) == QLatin1String("read-clipboard") && arguments.size() == 1) {
            std::cout << RemoteDesktop().ReadClipboard();
        } else {
            std::fprintf(stderr, "usage: %s screenshot FILE | input ACTION... | serve WIDTH HEIGHT SCALE | clear-clipboard | read-clipboard\n", argv[0]);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
