#include "ui/Unit1.h"

#include "core/Magnifier.h"
#include "core/Preview.h"
#include "core/Readout.h"
#include "platform/streaming/ClassRegistry.h"
#include "platform/components/TApplication.h"
#include "platform/os/WinApi.h"

TForm1* Form1 = nullptr;

namespace {

std::unique_ptr<TBitmap> NewImage(std::int32_t width, std::int32_t height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    bitmap->SetPixelFormat(pf32bit);
    return bitmap;
}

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
    // Room for the preview, the square magnified view beside it, and the frame and top band;
    // the outer size, so how much of it the client area gets depends on the frame.
    SetWidth(Screen->Width() / Reduction + WidthAllowance + Screen->Height() / Reduction);
    SetHeight(Screen->Height() / Reduction + HeightAllowance);
    // Each image is stored only once it has its final size, so a failed creation leaves the
    // field empty rather than half made.
    SnapshotBitmap = NewImage(Screen->Width(), Screen->Height());
    ZoomBitmap = NewImage(ZoomSize, ZoomSize);
    PreviewBitmap = NewImage(Screen->Width() / Reduction, Screen->Height() / Reduction);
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
    std::int32_t savedLeft = Form1->Left();
    // Just right of the primary display: out of every column the capture reads.
    Form1->SetLeft(Screen->Width() + OffScreenMargin);
    try {
        Sleep(RefreshPauseMs);
        CaptureScreen();
        BuildPreview();
        UpdateZoom();
    } catch (...) {
        // The window comes back even when the capture failed; the error still gets reported.
        Form1->SetLeft(savedLeft);
        throw;
    }
    Form1->SetLeft(savedLeft);
}

void TForm1::FormPaint(TObject*) {
    TCanvas& canvas = *Canvas();
    if (PreviewBitmap) {
        const std::int32_t PW = PreviewBitmap->Width();
        const std::int32_t PH = PreviewBitmap->Height();
        canvas.Draw(0, TopBand, *PreviewBitmap);
        if (ZoomBitmap) canvas.StretchDraw(Rect(PW + 1, TopBand, PW + PH, PH + TopBand), *ZoomBitmap);
    }
    canvas.Brush().SetColor(clBlack);
    if (SnapshotBitmap) {
        const std::int32_t SW = SnapshotBitmap->Width();
        const std::int32_t SH = SnapshotBitmap->Height();
        canvas.FrameRect(Rect(SW / Reduction, TopBand - 1, SW / Reduction + SH / Reduction + 1, SH / Reduction + TopBand));
    }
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
    const std::int32_t PW = PreviewBitmap->Width();
    const std::int32_t PH = PreviewBitmap->Height();
    // Over the preview the pick is the top-left pixel of the 3 x 3 block the preview pixel stands
    // for, an exact screen pixel; left of the window that read fails and shows white.
    if (X < PW && Y >= TopBand && Y < PH + TopBand) C = SnapshotBitmap->Canvas().Pixels(Reduction * X, Reduction * (Y - TopBand));
    if (Edit1 != nullptr) Edit1->SetText(core::ColorToReadout({C}));

    // The column and the row just beyond the preview still move the magnifier.
    if (X <= PW && X >= 0 && Y >= TopBand && Y <= PH + TopBand && ZoomBitmap) {
        ZoomLeft = Reduction * X - ZoomBitmap->Width() / 2;
        ZoomTop = Reduction * (Y - TopBand) - ZoomBitmap->Height() / 2;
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
