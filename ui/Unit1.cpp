#include "ui/Unit1.h"

#include "core/Magnifier.h"
#include "core/Preview.h"
#include "core/Readout.h"
#include "platform/streaming/ClassRegistry.h"
#include "platform/components/TApplication.h"
#include "platform/os/WinApi.h"
#include "ui/ScopeGuard.h"
#include "ui/WindowLayout.h"

TForm1* Form1 = nullptr;

namespace {

std::unique_ptr<TBitmap> NewImage(core::Size size) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetWidth(size.width);
    bitmap->SetHeight(size.height);
    bitmap->SetPixelFormat(pf32bit);
    return bitmap;
}

// Read anew at every use: the desktop may change it while the program runs.
core::Size ScreenSize() { return {Screen->Width(), Screen->Height()}; }

core::Size SizeOf(const TBitmap& bitmap) { return {bitmap.Width(), bitmap.Height()}; }

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    PublishField("Edit1", Edit1);
    PublishField("Button1", Button1);
    PublishField("LnkLabel1", LnkLabel1);
    PublishMethod("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    PublishMethod("FormDestroy", TNotifyEvent([this](TObject* s) { FormDestroy(s); }));
    PublishMethod("FormPaint", TNotifyEvent([this](TObject* s) { FormPaint(s); }));
    PublishMethod("FormMouseDown", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, std::int32_t x,
                                                      std::int32_t y) { FormMouseDown(s, b, sh, x, y); }));
    PublishMethod("FormMouseUp", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, std::int32_t x,
                                                    std::int32_t y) { FormMouseUp(s, b, sh, x, y); }));
    PublishMethod("FormMouseMove", TMouseMoveEvent([this](TObject* s, TShiftState sh, std::int32_t x, std::int32_t y) {
                      FormMouseMove(s, sh, x, y);
                  }));
    PublishMethod("Button1Click", TNotifyEvent([this](TObject* s) { Button1Click(s); }));
    // The description creates its label by class name.
    ClassRegistry::Global().Register(TLnkLabel::StaticClassInfo());
    ReadDescription(Unit1Description());
}

void TForm1::FormCreate(TObject*) {
    // The outer size, so how much of it the client area gets depends on the frame.
    SetWidth(window_layout::WindowSize(ScreenSize()).width);
    SetHeight(window_layout::WindowSize(ScreenSize()).height);
    // Each image is stored only once it has its final size, so a failed creation leaves the
    // field empty rather than half made.
    SnapshotBitmap = NewImage(ScreenSize());
    ZoomBitmap = NewImage({ZoomSize, ZoomSize});
    PreviewBitmap = NewImage(window_layout::PreviewSize(ScreenSize()));
    DesktopCanvas = std::make_unique<TCanvas>();
    DesktopCanvas->SetHandle(GetWindowDC(GetDesktopWindow()));
    CaptureScreen();
    BuildPreview();
    UpdateZoom();
}

void TForm1::FormDestroy(TObject*) {
    HDC desktopDC = DesktopCanvas ? DesktopCanvas->Handle() : nullptr;
    DesktopCanvas.reset();
    if (desktopDC != nullptr) ReleaseDC(GetDesktopWindow(), desktopDC);
    SnapshotBitmap.reset();
    ZoomBitmap.reset();
    PreviewBitmap.reset();
}

// The whole screen onto the whole snapshot: pixel for pixel while the screen keeps its start-up
// size, stretched when it has changed since.
void TForm1::CaptureScreen() {
    if (!SnapshotBitmap || !DesktopCanvas) return;
    TRect screen = Rect(0, 0, Screen->Width(), Screen->Height());
    TRect snapshot = Rect(0, 0, SnapshotBitmap->Width(), SnapshotBitmap->Height());
    SnapshotBitmap->Canvas().CopyRect(snapshot, *DesktopCanvas, screen);
}

void TForm1::Button1Click(TObject*) {
    const std::int32_t savedLeft = Left();
    // Just right of the primary display: out of every column the capture reads.
    SetLeft(Screen->Width() + OffScreenMargin);
    // The window comes back even when the capture fails; the error still gets reported. Coming
    // back onto the screen is what repaints it with the new images.
    const ScopeGuard comeBack([this, savedLeft] { SetLeft(savedLeft); });
    Sleep(RefreshPauseMs);
    CaptureScreen();
    BuildPreview();
    UpdateZoom();
}

void TForm1::FormPaint(TObject*) {
    TCanvas& canvas = *Canvas();
    if (PreviewBitmap) {
        const core::Size preview = SizeOf(*PreviewBitmap);
        const TRect at = window_layout::PreviewRect(preview);
        canvas.Draw(at.left, at.top, *PreviewBitmap);
        if (ZoomBitmap) canvas.StretchDraw(window_layout::MagnifiedViewRect(preview), *ZoomBitmap);
    }
    canvas.Brush().SetColor(clBlack);
    // From the snapshot's size, not the preview's: they agree, but each drawing keeps its source.
    if (SnapshotBitmap) canvas.FrameRect(window_layout::MagnifiedViewFrame(SizeOf(*SnapshotBitmap)));
}

void TForm1::FormMouseDown(TObject*, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    if (Button != mbLeft) return;
    Tracking = true;
    FormMouseMove(this, Shift, X, Y);
}

void TForm1::FormMouseUp(TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) { Tracking = false; }

void TForm1::FormMouseMove(TObject*, TShiftState, std::int32_t X, std::int32_t Y) {
    if (!Tracking) return;
    TColor C = Canvas()->Pixels(X, Y);
    if (!PreviewBitmap || !SnapshotBitmap) {
        if (Edit1 != nullptr) Edit1->SetText(core::ColorToReadout({C}));
        return;
    }
    const core::Size preview = SizeOf(*PreviewBitmap);
    const TRect previewRect = window_layout::PreviewRect(preview);
    const TPoint picked = window_layout::PickedSnapshotPoint({X, Y});
    // Over the preview the pick is the top-left pixel of the 3 x 3 block the preview pixel stands
    // for, an exact screen pixel. There is no test of the left edge: left of the window the
    // snapshot read fails and shows white.
    if (X < previewRect.right && Y >= previewRect.top && Y < previewRect.bottom)
        C = SnapshotBitmap->Canvas().Pixels(picked.x, picked.y);
    if (Edit1 != nullptr) Edit1->SetText(core::ColorToReadout({C}));

    // The column and the row just beyond the preview still move the magnifier.
    if (window_layout::MagnifierTrackingArea(preview).Contains(TPoint{X, Y}) && ZoomBitmap) {
        ZoomLeft = picked.x - ZoomBitmap->Width() / 2;
        ZoomTop = picked.y - ZoomBitmap->Height() / 2;
        UpdateZoom();
        FormPaint(this);
    }
}

void TForm1::BuildPreview() {
    // The reduction writes every pixel of the preview.
    if (SnapshotBitmap && PreviewBitmap) core::BuildPreview(SnapshotBitmap->View(), PreviewBitmap->ViewToOverwrite());
}

void TForm1::UpdateZoom() {
    if (SnapshotBitmap && ZoomBitmap) core::ExtractMagnifier(SnapshotBitmap->View(), ZoomLeft, ZoomTop, ZoomBitmap->View());
}

const ClassInfo& TForm1::StaticClassInfo() {
    static const ClassInfo info{"TForm1", &TForm::StaticClassInfo(), {}, {}};
    return info;
}
