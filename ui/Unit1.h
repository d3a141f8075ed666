#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/LnkLabel.h"
#include "core/Preview.h"
#include "platform/graphics/TBitmap.h"
#include "platform/components/TButton.h"
#include "platform/graphics/TCanvas.h"
#include "platform/components/TEdit.h"
#include "platform/components/TForm.h"

// The picker's one window: a snapshot of the primary display, its one-third preview, a magnified
// view around the last picked pixel, and the readout of the picked colour.
class TForm1 : public TForm {
public:
    static constexpr std::int32_t ZoomSize = 120;
    static constexpr std::int32_t OffScreenMargin = 5;
    // How long the window stays away before a refresh reads the screen, so that the windows it
    // uncovered can redraw.
    static constexpr std::uint32_t RefreshPauseMs = 100;

    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TLnkLabel* LnkLabel1 = nullptr;

    explicit TForm1(TComponent* owner);

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void Button1Click(TObject* Sender);

    // Read-only views for tests and benchmarks of the window's state.
    const TBitmap* Snapshot() const { return SnapshotBitmap.get(); }
    const TBitmap* Preview() const { return PreviewBitmap.get(); }
    const TBitmap* Zoom() const { return ZoomBitmap.get(); }
    const TCanvas* Desktop() const { return DesktopCanvas.get(); }
    std::int32_t ZoomOrigin(bool vertical) const { return vertical ? ZoomTop : ZoomLeft; }
    bool IsTracking() const { return Tracking; }

private:
    std::unique_ptr<TBitmap> ZoomBitmap;
    std::unique_ptr<TBitmap> SnapshotBitmap;
    std::unique_ptr<TBitmap> PreviewBitmap;
    std::unique_ptr<TCanvas> DesktopCanvas;
    std::int32_t ZoomLeft = 0;
    std::int32_t ZoomTop = 0;
    bool Tracking = false;

    void BuildPreview();
    void UpdateZoom();
    void CaptureScreen();
};

extern TForm1* Form1;

// The text of Form1's description, compiled into the program.
const std::string& Unit1Description();
