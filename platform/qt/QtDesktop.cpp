#include "platform/qt/QtDesktop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/DesktopChoice.h"
#include "platform/qt/TopLevelWindow.h"
#include "platform/qt/common/EarlyFontSetup.h"
#include "platform/qt/common/FormWidget.h"
#include "platform/qt/common/MessageBoxCopyKey.h"
#include "platform/qt/common/NativeControls.h"
#include "platform/qt/common/PrimaryScreen.h"
#include "platform/qt/common/TerminationSignals.h"
#include "platform/qt/wayland/WaylandCapture.h"
#include "platform/qt/wayland/WaylandOutputs.h"
#include "platform/qt/x11/CaptureSegment.h"
#include "platform/qt/x11/CompositorRepaint.h"
#include "platform/qt/x11/ScreenCapture.h"
#include "platform/qt/x11/WindowFrames.h"
#include "platform/qt/x11/X11Connection.h"

namespace qtdesktop {

namespace {

// How long a hidden window's frame may take to go before a capture goes ahead regardless.
constexpr auto kFrameRemovalTimeout = std::chrono::milliseconds(250);
// How long a compositing manager may take to draw the screen without a window that went away,
// fading and shadow included, before a capture goes ahead regardless.
constexpr auto kCompositorRepaintLimit = std::chrono::milliseconds(600);
// The desktop's opener for links and files; found on PATH at each call.
constexpr const char* kUrlOpener = "xdg-open";

// Changes the toolkit's settings for this program alone and returns the environment as the user
// started it, for the programs started on the user's behalf: a browser opened from a link must
// scale and pick its platform as the user's desktop asks, not as the picker does.
QProcessEnvironment PrepareEnvironment() {
    QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
    // One window pixel is one screen pixel: the screen size, the window's size and every pixel
    // read are in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    return user;
}

Qt::CursorShape ToCursorShape(TCursor cursor) {
    switch (cursor) {
        case crHandPoint: return Qt::PointingHandCursor;
        case crIBeam: return Qt::IBeamCursor;
        default: return Qt::ArrowCursor;
    }
}

QMessageBox::Icon ToMessageIcon(platform::MessageIcon icon) {
    switch (icon) {
        case platform::MessageIcon::Error: return QMessageBox::Critical;
        case platform::MessageIcon::Warning: return QMessageBox::Warning;
        case platform::MessageIcon::Information: return QMessageBox::Information;
        case platform::MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// Calls `painted` once, `settle` after the first paint of any widget, or after `latest` when
// nothing paints before (a program without a window).
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(std::function<void()> painted, std::chrono::milliseconds settle, std::chrono::milliseconds latest)
        : painted_(std::move(painted)), settle_(settle) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(latest, this, [this] { Fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !settling_) {
            settling_ = true;
            QTimer::singleShot(settle_, this, [this] { Fire(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Fire() {
        if (!painted_) return;
        QCoreApplication::instance()->removeEventFilter(this);
        std::function<void()> painted = std::move(painted_);
        painted_ = nullptr;
        painted();
    }

    std::function<void()> painted_;
    std::chrono::milliseconds settle_;
    bool settling_ = false;
};

class QtDesktop::Impl {
public:
    Impl(CaptureMethod method, std::vector<std::string> toolkitArguments)
        : userEnvironment(PrepareEnvironment()), arguments(std::move(toolkitArguments)) {
        // The toolkit would abort with advice about reinstalling; the user learns what is wrong.
        ChooseToolkitPlatform();
        // Every pointer move reaches the form as it happened; none is merged into a later one.
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        arguments.insert(arguments.begin(), "pixelmoth");
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(arguments.size());
        MakeSnapshotMemoryEarly();
        fonts = std::make_unique<EarlyFontSetup>();
        application = std::make_unique<QApplication>(argc, argv.data());
        // The class library decides when the program ends, not the last window going away.
        QApplication::setQuitOnLastWindowClosed(false);
        desktop = DesktopInUse();
        if (desktop != Desktop::X11) earlySegment.reset();
        const auto preferred =
            method == CaptureMethod::Fastest ? ScreenCapture::Method::SharedMemory : ScreenCapture::Method::ToolkitGrab;
        switch (desktop) {
            case Desktop::X11:
                WatchThroughX11();
                capture = std::make_unique<ScreenCapture>(x11.get(), preferred);
                break;
            // The X11 screen reads black there.
            case Desktop::XWayland:
                WatchThroughX11();
                outputs = wayland::WaylandOutputs::Connect();
                waylandCapture = std::make_unique<wayland::WaylandCapture>(desktop, outputs);
                break;
            case Desktop::Wayland:
                outputs = wayland::WaylandOutputs::Connect();
                waylandCapture = std::make_unique<wayland::WaylandCapture>(desktop, outputs);
                // The screen's size is the primary output's mode, which only our own connection
                // tells (WaylandOutputs.h).
                if (outputs) UseOutputPictureSize([modes = outputs.get()] { return modes->PrimaryPictureSize(); });
                break;
            case Desktop::Other: capture = std::make_unique<ScreenCapture>(nullptr, ScreenCapture::Method::ToolkitGrab); break;
        }
        terminationSignals = std::make_unique<TerminationSignals>([this] { CloseMainWindow(); });
    }

    // On what will be an X11 desktop, our own connection opens before the toolkit's, and the
    // snapshot's memory, the size of the root window, is faulted in on a thread while the toolkit
    // starts (measured at 3840 x 2160: the start-up's capture took 15 to 34 ms, most of it the
    // first touch of its 33 MB).
    void MakeSnapshotMemoryEarly() {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) return;
        x11 = X11Connection::Open();
        if (x11) earlySegment = std::make_unique<EarlyCaptureSegment>(core::Rect::FromSize(x11->RootSize()));
    }

    // Our own connection to the X server, for the frames the window manager gives our windows and
    // the compositing manager's repaints; none where the server does not answer it.
    void WatchThroughX11() {
        if (!x11) x11 = X11Connection::Open();
        if (!x11) return;
        frames = std::make_unique<WindowFrames>(*x11);
        repaint = std::make_unique<CompositorRepaint>(*x11);
        frameEvents = std::make_unique<QSocketNotifier>(x11->FileDescriptor(), QSocketNotifier::Read);
        QObject::connect(frameEvents.get(), &QSocketNotifier::activated, frameEvents.get(), [this] { CheckFrames(); });
        // Any round trip on our connection (a window's place or state looked up while it settles,
        // a hidden frame waited for) reads the events that came meanwhile into its queue, where
        // the socket no longer signals them: a window manager's first frame, seen only there,
        // waited for the next unrelated event (under fluxbox, which never answers the frame
        // request, the window kept the client size of a frameless one until the next refresh).
        // Before the loop sleeps, queued events are looked at.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, frameEvents.get(), [this] {
                if (frames->EventsQueued())
                    QMetaObject::invokeMethod(frameEvents.get(), [this] { CheckFrames(); }, Qt::QueuedConnection);
            });
    }

    bool ReadsTheWaylandWay() const { return desktop == Desktop::Wayland || desktop == Desktop::XWayland; }

    TopLevelWindow* Find(platform::WindowId id) const {
        auto it = windows.find(id);
        return it == windows.end() ? nullptr : it->second.get();
    }

    // The window behind an id the library holds; a stale one is the caller's error.
    TopLevelWindow& Get(platform::WindowId id) const {
        TopLevelWindow* window = Find(id);
        if (window == nullptr) throw std::logic_error("no window " + std::to_string(id) + " on this desktop");
        return *window;
    }

    // The window manager frames a window after it is mapped, and may change the frame later.
    void CheckFrames() {
        if (!frames || !frames->DrainEvents()) return;
        for (auto& [id, window] : windows) {
            const auto frame = frames->Current(window->NativeId());
            if (frame && window->TakeFrame(*frame)) window->Widget().Events().HandleFrameChanged();
        }
    }

    // The warm-up's first touches of fresh memory (our side and then the server's) would compete
    // with the start-up's first paint for the processors and the server (measured: a start-up
    // 150 ms slower at 3840 x 2160 when it began right after the first capture, and still slower
    // at 7680 x 4320 when it began right after the first paint); it begins 200 ms after the first
    // paint, when the window is on the screen.
    void WarmUpAfterFirstPaint(std::weak_ptr<CaptureSegment> segment) {
        firstPaint = std::make_unique<AfterFirstPaint>(
            [this, segment = std::move(segment)] {
                earlySegment.reset();
                // Once the snapshot has moved into shared memory the captures need no bands; let
                // go of them before the move, whose one piece held twice is the memory's peak. A
                // capture before the move is done makes them again.
                capture->ReleaseBands();
                QObject* context = warmUpContext.get();
                warmUp = std::make_unique<CaptureSegmentWarmUp>(*x11, segment, [this, context] {
                    QMetaObject::invokeMethod(context, [this] { ServeWarmUp(); }, Qt::QueuedConnection);
                });
            },
            std::chrono::milliseconds(200), std::chrono::milliseconds(500));
    }

    // On the user-interface thread whenever the warm-up's thread asks for it.
    void ServeWarmUp() {
        if (warmUp && warmUp->Serve()) {
            warmUp.reset();
            firstPaint.reset();
            const std::shared_ptr<CaptureSegment> segment = lentSegment.lock();
            if (segment && segment->Shared()) capture->ReleaseBands();
        }
    }

    void CloseMainWindow() {
        if (windows.empty()) {
            quitRequested = true;
            QCoreApplication::exit(0);
            return;
        }
        windows.begin()->second->Widget().Events().HandleCloseRequest();
    }

    // The environment the user started the program with, before it changed its own toolkit
    // settings; the programs it starts for the user get this one.
    QProcessEnvironment userEnvironment;
    // The program's name and the toolkit's options; the toolkit keeps references to all of them
    // for its whole life.
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<EarlyFontSetup> fonts;
    // Decided once the toolkit runs.
    Desktop desktop = Desktop::Other;
    std::unique_ptr<X11Connection> x11;
    // The screen is read one of two ways: the X11 way on X11 and other platforms, the Wayland
    // way on Wayland and under XWayland.
    std::unique_ptr<ScreenCapture> capture;
    std::unique_ptr<wayland::WaylandCapture> waylandCapture;
    std::shared_ptr<wayland::WaylandOutputs> outputs;
    std::unique_ptr<WindowFrames> frames;
    std::unique_ptr<CompositorRepaint> repaint;
    std::unique_ptr<QSocketNotifier> frameEvents;
    std::unique_ptr<TerminationSignals> terminationSignals;
    NativeControls controls;
    std::map<platform::WindowId, std::unique_ptr<TopLevelWindow>> windows;
    platform::WindowId nextWindowId = 1;
    platform::WindowId captureWindow = 0;
    bool quitRequested = false;
    // The snapshot's memory on X11, lent to one bitmap at a time; the first made early.
    std::unique_ptr<EarlyCaptureSegment> earlySegment;
    std::weak_ptr<CaptureSegment> lentSegment;
    // Its move into shared memory; the thread posts its requests to `warmUpContext`, so the
    // warm-up (which joins the thread) goes first.
    std::unique_ptr<QObject> warmUpContext = std::make_unique<QObject>();
    std::unique_ptr<CaptureSegmentWarmUp> warmUp;
    std::unique_ptr<AfterFirstPaint> firstPaint;
};

QtDesktop::QtDesktop(CaptureMethod capture, std::vector<std::string> toolkitArguments)
    : impl_(std::make_unique<Impl>(capture, std::move(toolkitArguments))) {}

QtDesktop::~QtDesktop() {
    impl_->firstPaint.reset();
    impl_->warmUp.reset();
    impl_->warmUpContext.reset();
    // Windows and controls go before the application object that they belong to.
    impl_->windows.clear();
    UseOutputPictureSize(nullptr);
}

bool QtDesktop::CapturesThroughSharedMemory() const {
    return !impl_->ReadsTheWaylandWay() && impl_->capture->InUse() == ScreenCapture::Method::SharedMemory;
}

core::Size QtDesktop::PrimaryScreenSize() {
    return PrimaryScreenRect(impl_->desktop).GetSize();
}

void QtDesktop::CaptureScreen(core::ImageView destination) {
    if (impl_->ReadsTheWaylandWay()) {
        impl_->waylandCapture->Capture(destination);
        return;
    }
    impl_->capture->Capture(destination);
}

bool QtDesktop::CapturesStraightIntoSnapshot() const {
    const std::shared_ptr<CaptureSegment> segment = impl_->lentSegment.lock();
    return segment && segment->Shared();
}

std::unique_ptr<platform::CaptureMemory> QtDesktop::CaptureMemoryAtOnce(core::Size screen) {
    Impl& impl = *impl_;
    // On Wayland the screen copy's buffer, which a capture needs anyway.
    if (impl.ReadsTheWaylandWay()) return impl.waylandCapture->LendCaptureMemory(screen);
    // On X11 memory that moves into a segment shared with the server after the first paint, where
    // the server's pixels need no decoding.
    if (impl.desktop != Desktop::X11 || !impl.x11 || !impl.capture->CanUseSegment() || !impl.lentSegment.expired())
        return nullptr;
    const core::Rect area = PrimaryScreenRect(impl.desktop);
    if (area.GetSize() != screen) return nullptr;
    std::shared_ptr<CaptureSegment> segment = impl.earlySegment ? impl.earlySegment->Take(area) : nullptr;
    if (!segment) {
        impl.earlySegment.reset();
        segment = CaptureSegment::Make(area);
    }
    if (!segment) return nullptr;
    impl.warmUp.reset();
    impl.lentSegment = segment;
    impl.capture->UseSegment(segment);
    impl.WarmUpAfterFirstPaint(segment);
    return std::make_unique<CaptureSegmentMemory>(std::move(segment));
}

platform::WindowId QtDesktop::CreateTopLevel(platform::WindowEvents& events, const platform::WindowStyle& style) {
    const platform::WindowId id = impl_->nextWindowId++;
    auto window = std::make_unique<TopLevelWindow>(events, style, GetFrameInsets(0), impl_->frames.get(), impl_->desktop);
    if (impl_->frames) impl_->frames->Watch(window->NativeId());
    impl_->windows[id] = std::move(window);
    return id;
}

void QtDesktop::DestroyTopLevel(platform::WindowId window) {
    if (impl_->Find(window) == nullptr) return;
    if (impl_->captureWindow == window) impl_->captureWindow = 0;
    impl_->windows.erase(window);
}

void QtDesktop::SetOuterRect(platform::WindowId window, core::Rect outer) {
    TopLevelWindow* w = &impl_->Get(window);
    // Found while the window manager still holds the window in its frame.
    const bool wasOnScreen = w->OnScreen();
    const unsigned long frame = impl_->frames && wasOnScreen ? impl_->frames->FrameOf(w->NativeId()) : 0;
    if (impl_->repaint && wasOnScreen) impl_->repaint->Begin(w->OuterOnRoot());
    w->SetOuterRect(outer);
    if (wasOnScreen && !w->OnScreen()) {
        if (impl_->waylandCapture) impl_->waylandCapture->WindowLeftScreen();
        if (frame != 0) impl_->frames->WaitUntilHidden(frame, kFrameRemovalTimeout);
        // A capture may follow: under a compositor the window's image outlives the window.
        if (impl_->repaint) impl_->repaint->WaitUntilRepainted(kCompositorRepaintLimit);
    } else if (impl_->repaint) {
        impl_->repaint->Stop();
    }
}

platform::FrameInsets QtDesktop::GetFrameInsets(platform::WindowId window) {
    if (window == 0) return impl_->frames ? impl_->frames->Predicted() : platform::FrameInsets{};
    return impl_->Get(window).Frame();
}

void QtDesktop::SetVisible(platform::WindowId window, bool visible) {
    impl_->Get(window).SetVisible(visible);
}

void QtDesktop::SetCaption(platform::WindowId window, const std::string& caption) {
    impl_->Get(window).Widget().setWindowTitle(QString::fromStdString(caption));
}

void QtDesktop::Present(platform::WindowId window, core::ImageView surface, core::Rect area) {
    impl_->Get(window).Widget().Present(surface, area);
}

void QtDesktop::SetPointerShape(platform::WindowId window, TCursor cursor) {
    impl_->Get(window).Widget().setCursor(ToCursorShape(cursor));
}

void QtDesktop::SetCapture(platform::WindowId window) {
    TopLevelWindow& w = impl_->Get(window);
    if (impl_->captureWindow != 0 && impl_->captureWindow != window) ReleaseCapture();
    impl_->captureWindow = window;
    w.Widget().SetCaptured(true);
}

void QtDesktop::ReleaseCapture() {
    if (TopLevelWindow* w = impl_->Find(impl_->captureWindow)) w->Widget().SetCaptured(false);
    impl_->captureWindow = 0;
}

platform::ControlId QtDesktop::CreateEdit(platform::WindowId parent, core::Rect bounds, const platform::FontRequest& font,
                                          bool readOnly) {
    return impl_->controls.CreateEdit(impl_->Get(parent).Widget(), bounds, font, readOnly);
}

platform::ControlId QtDesktop::CreateButton(platform::WindowId parent, core::Rect bounds, const platform::FontRequest& font,
                                            const std::string& caption) {
    return impl_->controls.CreateButton(impl_->Get(parent).Widget(), bounds, font, caption);
}

void QtDesktop::DestroyControl(platform::ControlId control) { impl_->controls.Destroy(control); }
void QtDesktop::SetControlBounds(platform::ControlId control, core::Rect bounds) { impl_->controls.SetBounds(control, bounds); }
void QtDesktop::SetControlText(platform::ControlId control, const std::string& text) { impl_->controls.SetText(control, text); }
std::string QtDesktop::GetControlText(platform::ControlId control) { return impl_->controls.Text(control); }
void QtDesktop::SetControlVisible(platform::ControlId control, bool visible) { impl_->controls.SetVisible(control, visible); }
void QtDesktop::SetControlEnabled(platform::ControlId control, bool enabled) { impl_->controls.SetEnabled(control, enabled); }
void QtDesktop::SetControlReadOnly(platform::ControlId control, bool readOnly) { impl_->controls.SetReadOnly(control, readOnly); }
void QtDesktop::SetFocus(platform::ControlId control) { impl_->controls.SetFocus(control); }

void QtDesktop::RunEventLoop() {
    // A quit asked for before the loop runs would otherwise be lost.
    if (!impl_->quitRequested) QApplication::exec();
    impl_->quitRequested = false;
}

void QtDesktop::QuitEventLoop() {
    impl_->quitRequested = true;
    // Not quit(): that first asks every window to close, and ours leave closing to the library.
    QCoreApplication::exit(0);
}

void QtDesktop::ShowMessage(platform::WindowId owner, const std::string& text, const std::string& caption,
                            platform::MessageIcon icon) {
    TopLevelWindow* parent = owner != 0 ? &impl_->Get(owner) : nullptr;
    QMessageBox box(ToMessageIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    parent != nullptr && parent->Widget().isVisible() ? &parent->Widget() : nullptr);
    AddCopyKey(box);
    box.exec();
}

platform::ShellOpenResult QtDesktop::ShellOpen(platform::WindowId parent, const std::string& verb,
                                               const std::string& file, const std::string&,
                                               const std::string& directory, int) {
    if (parent != 0) impl_->Get(parent);
    if (QString::fromStdString(verb).compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return platform::ShellOpenResult::NoAssociation;
    if (file.empty()) return platform::ShellOpenResult::FileNotFound;
    // The link is one argument of the opener, never text for a command interpreter. The opener
    // gets the user's environment, not the toolkit settings the picker made for itself.
    QProcess opener;
    opener.setProgram(QString::fromLatin1(kUrlOpener));
    opener.setArguments({QString::fromStdString(file)});
    opener.setWorkingDirectory(QString::fromStdString(directory));
    opener.setProcessEnvironment(impl_->userEnvironment);
    const bool started = opener.startDetached();
    return started ? platform::ShellOpenResult::Started : platform::ShellOpenResult::FileNotFound;
}

void QtDesktop::Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace qtdesktop
