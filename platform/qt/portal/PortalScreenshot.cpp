#include "platform/qt/portal/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/base/TPersistent.h"
#include "platform/qt/common/DesktopPicture.h"
#include "platform/qt/common/MessageBoxCopyKey.h"
#include "platform/qt/common/PrimaryScreen.h"
#include "platform/qt/portal/PngPicture.h"

namespace qtdesktop::wayland {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The portal's answers besides success: the user cancelled; anything else, refusal included.
constexpr uint kSuccess = 0;
constexpr uint kCancelled = 1;

// A refusal is remembered by the desktop (GNOME keeps "no" in its permission store and never asks
// again), so after one the program asks with the desktop's own screenshot dialog, where taking
// the screenshot is the user's consent; the store is changed only by the user.
constexpr const char* kAfterRefusal =
    " Press \"actualize\" to take the screenshot through the desktop's own screenshot dialog. To allow "
    "it for good, run: gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore --object-path "
    "/org/freedesktop/impl/portal/PermissionStore --method "
    "org.freedesktop.impl.portal.PermissionStore.SetPermission screenshot true screenshot \"\" \"['yes']\"";

// How long the desktop may take before the user is shown that Pixelmoth waits for it.
constexpr auto kNoticeDelay = std::chrono::milliseconds(3000);

// Whether the portal answers through KDE's backend, which it picks by the desktop's name as this
// does (ignoring case).
bool KdePortal() {
    for (const QByteArray& name : qgetenv("XDG_CURRENT_DESKTOP").split(':'))
        if (name.compare("KDE", Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Whether the desktop refused a request since the program started.
bool& RefusedBefore() {
    static bool refused = false;
    return refused;
}

// Where the portal will answer: the request object it names after our unique bus name and the
// token we chose, subscribed to before asking so that no answer can slip by.
QString ExpectedRequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(QLatin1Char(':')).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kObject + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The primary output's place in the portal's picture of the whole layout, whose corner is the
// layout's top-left and whose pixels are the outputs' device pixels.
core::Rect PrimaryInPicture(QSize picture, Desktop desktop) {
    const QScreen* primary = PrimaryScreen(desktop);
    QRect layout;
    for (const QScreen* screen : QGuiApplication::screens()) layout |= screen->geometry();
    if (primary == nullptr || layout.isEmpty()) return core::Rect::FromSize({picture.width(), picture.height()});
    const double scale = static_cast<double>(picture.width()) / layout.width();
    const QRect area = primary->geometry().translated(-layout.topLeft());
    auto device = [scale](int coordinate) { return static_cast<std::int32_t>(std::lround(coordinate * scale)); };
    return core::Rect::FromLTRB(device(area.left()), device(area.top()), device(area.left() + area.width()),
                                device(area.top() + area.height()));
}

// The primary output's part of the picture in `file` onto `destination`, as CopyPrimaryOutput
// copies it. Where the picture is that part pixel for pixel and of `destination`'s size (one
// monitor), it is decoded straight into `destination`: no picture-sized buffer, whose fresh
// memory alone costs a page fault every 4 KiB, and no copy.
void ReadPrimaryOutput(const QString& file, core::ImageView destination, Desktop desktop) {
    if (const std::optional<core::Size> size = PngSize(file)) {
        core::Size screen = PrimaryScreenRect(desktop).GetSize();
        if (screen.width <= 0 || screen.height <= 0) screen = *size;
        if (screen == *size && destination.GetSize() == *size &&
            PrimaryInPicture(QSize(size->width, size->height), desktop) == core::Rect::FromSize(*size) &&
            ReadPngInto(file, destination))
            return;
    }
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) throw PortalScreenshot::Unavailable("its picture " + file.toStdString() + " could not be read");
    if (!CopyPrimaryOutput(picture, PrimaryInPicture(picture.size(), desktop), destination, desktop))
        throw PortalScreenshot::Unavailable("its picture does not hold the primary output");
}

}  // namespace

// Receives the one answer of a request; the bus delivers it through the event loop.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    explicit PortalAnswer(QEventLoop& loop) : loop_(loop) {}
    bool answered = false;
    uint response = 0;
    QVariantMap results;

public Q_SLOTS:
    void Response(uint code, const QVariantMap& values) {
        if (answered) return;
        answered = true;
        response = code;
        results = values;
        loop_.quit();
    }

private:
    QEventLoop& loop_;
};

// Tells the user that Pixelmoth waits for the desktop's answer, with a way to stop waiting and
// a way to quit; either ends the wait.
class WaitingNotice {
public:
    enum class Choice { Wait, Stop, Quit };

    WaitingNotice(QEventLoop& loop, Choice& choice)
        : box_(QMessageBox::Information, QStringLiteral("Pixelmoth"),
               QStringLiteral("Pixelmoth is waiting for the desktop to answer its request for a screenshot. If the "
                              "desktop asks whether to allow it, answer there."),
               QMessageBox::NoButton) {
        QAbstractButton* stop = box_.addButton(QStringLiteral("Stop waiting"), QMessageBox::RejectRole);
        QAbstractButton* quit = box_.addButton(QStringLiteral("Quit Pixelmoth"), QMessageBox::DestructiveRole);
        box_.setEscapeButton(stop);
        box_.setDefaultButton(static_cast<QPushButton*>(stop));
        box_.setWindowModality(Qt::ApplicationModal);
        AddCopyKey(box_);
        QObject::connect(&box_, &QDialog::finished, &loop, [this, &loop, &choice, quit] {
            choice = box_.clickedButton() == quit ? Choice::Quit : Choice::Stop;
            loop.quit();
        });
        box_.show();
    }

private:
    QMessageBox box_;
};

bool PortalScreenshot::Capture(core::ImageView destination, Desktop desktop, bool notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        throw Unavailable("there is no session bus to reach it on (" + bus.lastError().message().toStdString() + ")");

    const QString token = QStringLiteral("pixelmoth%1").arg(QRandomGenerator::global()->generate());
    QEventLoop loop;
    PortalAnswer answer(loop);
    const char* slot = SLOT(Response(uint, QVariantMap));
    QString requestPath = ExpectedRequestPath(bus, token);
    bus.connect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &answer, slot);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kScreenshotInterface, QStringLiteral("Screenshot"));
    const bool interactive = RefusedBefore();
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), interactive}};
    const int timeout = static_cast<int>(std::chrono::milliseconds(kAnswerTimeout).count());
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        bus.disconnect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &answer, slot);
        throw Unavailable("it did not take the request (" + reply.errorMessage().toStdString() + ")");
    }
    // Portals older than the handle token name the request themselves.
    const QString handle = reply.arguments().front().value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != requestPath) {
        bus.disconnect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &answer, slot);
        requestPath = handle;
        bus.connect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &answer, slot);
    }

    // The user may be asked first. Input is held back meanwhile: nothing of the program's own
    // runs in the middle of a capture. A desktop slow to answer gets a notice that says so and
    // lets the user stop waiting or quit; it is modal, so the program's windows still take no input.
    WaitingNotice::Choice choice = WaitingNotice::Choice::Wait;
    bool noticeShown = false;
    if (!answer.answered) {
        QTimer::singleShot(kAnswerTimeout, &loop, &QEventLoop::quit);
        std::unique_ptr<WaitingNotice> shown;
        QTimer noticeDue;
        noticeDue.setSingleShot(true);
        QObject::connect(&noticeDue, &QTimer::timeout, &loop, [&] {
            shown = std::make_unique<WaitingNotice>(loop, choice);
            loop.quit();
        });
        // The desktop's own screenshot dialog shows the wait itself, and a notice of ours would be
        // in the picture it takes.
        if (!interactive && notice) noticeDue.start(kNoticeDelay);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (shown && !answer.answered && choice == WaitingNotice::Choice::Wait) loop.exec();
        noticeShown = shown != nullptr;
    }
    bus.disconnect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &answer, slot);
    if (!answer.answered) {
        // Withdrawn, so that a question still open does not outlive the wait.
        const QDBusMessage close =
            QDBusMessage::createMethodCall(kService, requestPath, kRequestInterface, QStringLiteral("Close"));
        if (choice == WaitingNotice::Choice::Quit) {
            bus.call(close, QDBus::Block, 1000);
            // The user asked to quit in the middle of start-up or a refresh; a colour picker has
            // nothing to save, and the box about the failed capture would only be in the way.
            std::_Exit(0);
        }
        bus.asyncCall(close);
        if (choice == WaitingNotice::Choice::Stop)
            throw Exception(
                "Pixelmoth stopped waiting for the desktop's answer to its request for a screenshot, so it "
                "could not read the screen. Press \"actualize\" to ask again.");
        // GNOME closes its screenshot dialog with the request, but not its question whether to
        // allow screenshots: its portal does not pass the withdrawal on while the question is
        // open, and stops waiting for the answer after 25 seconds without telling anyone, so an
        // answer given later is not kept and the next request asks again.
        throw Unavailable("it did not answer within " + std::to_string(kAnswerTimeout.count()) +
                          " seconds (if the desktop still asks whether to allow screenshots, answer it, then press "
                          "\"actualize\" and answer again when asked: GNOME's portal stops waiting for that answer "
                          "after 25 seconds and keeps none given later)");
    }
    if (answer.response == kCancelled) {
        if (interactive)
            throw Exception(std::string("The screenshot was cancelled in the desktop's screenshot dialog, so Pixelmoth "
                                        "could not read the screen.") + kAfterRefusal);
        // KDE's portal asks nobody here. It cancels when it cannot save its picture in the
        // Pictures folder, and when the picture breaks on its way from KWin: KWin writes it into
        // a pipe the portal made non-blocking, so whatever the pipe cannot hold while the portal
        // falls behind reading is dropped.
        if (KdePortal())
            throw Exception("KDE's screenshot portal cancelled the screenshot without asking anyone, so Pixelmoth could "
                            "not read the screen. It does so when it cannot save its picture in your Pictures folder (" +
                            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString() +
                            "), and now and then on a busy machine, when the picture gets lost on its way from KWin. "
                            "Check that the folder exists, then press \"actualize\".");
        // Other desktops may cancel where nobody was asked too.
        throw Exception("The desktop cancelled the screenshot, so Pixelmoth could not read the screen. If you were not "
                        "asked, the desktop gave up by itself: KDE's screenshot portal, for one, does so when your "
                        "Pictures folder is missing. Check that folder, then press \"actualize\".");
    }
    if (answer.response != kSuccess) {
        RefusedBefore() = true;
        throw Exception(std::string("The desktop refused Pixelmoth's request for a screenshot.") + kAfterRefusal);
    }

    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) throw Unavailable("it named no picture file (\"" + uri.toString().toStdString() + "\")");
    const QString file = uri.toLocalFile();
    // The picture is ours once handed over; left behind it would pile up in the user's folders.
    struct RemovedAfterwards {
        const QString& file;
        ~RemovedAfterwards() { QFile::remove(file); }
    } removed{file};
    ReadPrimaryOutput(file, destination, desktop);
    return noticeShown;
}

}  // namespace qtdesktop::wayland

#include "PortalScreenshot.moc"
