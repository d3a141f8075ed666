#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/streaming/DescriptionRoot.h"
#include "platform/graphics/DeviceContext.h"
#include <functional>
#include <map>
#include "platform/components/TWinControl.h"
#include "platform/graphics/PixelBuffer.h"

class TCanvas;
class TIcon;

// A top-level window. Its client area is a retained 32-bit surface: what the surface holds is
// what the window shows. Left, Top, Width and Height are the outer rectangle, frame included.
class TCustomForm : public TWinControl, public DescriptionRoot, private platform::WindowEvents {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    std::int32_t ClientWidth() const { return clientSize_.width; }
    std::int32_t ClientHeight() const { return clientSize_.height; }
    void SetClientWidth(std::int32_t w);
    void SetClientHeight(std::int32_t h);
    TRect ClientRect() const { return TRect::FromSize(clientSize_); }

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons i) { borderIcons_ = i; }
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
    std::int32_t PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(std::int32_t v) { pixelsPerInch_ = v; }
    std::int32_t TextHeight() const { return textHeight_; }
    void SetTextHeight(std::int32_t v) { textHeight_ = v; }
    TIcon* Icon() { return icon_.get(); }

    // The drawing surface of the client area.
    TCanvas* Canvas() { return canvas_.get(); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    platform::WindowId WindowHandle() const { return window_; }
    // Creates the system window with the position and size the form has now; hidden.
    void CreateWindowHandle();
    void Show();
    void Hide();
    void Close();

    // Marks part of the client area to be repainted at the next idle moment.
    void InvalidateRect(TRect area);
    void ProcessPendingPaint();
    // The control the pointer is over now: a control on the form, the form itself, or null when
    // the pointer is elsewhere.
    TControl* ControlUnderPointer() const;
    TControl* CaptureControl() const { return captureControl_; }
    // Forgets a control that is going away.
    void ControlDestroyed(TControl* control);

    // The retained client surface, top row first.
    core::ImageView SurfaceView();

    // Ends the mouse capture of whichever form holds it, as a left release would; a modal
    // message box takes the mouse away like this on every desktop.
    static void CancelCapture();

    // Runs OnCreate once construction is complete.
    void AfterConstruction();
    void BeforeDestruction() override;

    // DescriptionRoot
    DescribedComponent& CreateOwnedComponent(const ClassInfo& info, DescribedComponent& parent) override;
    const TMethod* FindMethod(const std::string& name) const override;
    bool AssignField(const std::string& name, DescribedComponent& component) override;

protected:
    // Builds this form's properties and controls from a description.
    void ReadDescription(const std::string& text);
    // Methods and fields a description may name; a derived form publishes them before reading it.
    void PublishMethod(const std::string& name, TMethod method) { methods_[name] = std::move(method); }
    template <class T>
    void PublishField(const std::string& name, T*& field) {
        fields_[name] = [&field](TComponent& c) { field = &CheckedCast<T>(&c); };
    }
    void Paint();

private:
    class FormDC;

    // platform::WindowEvents
    void HandleMouseDown(TMouseButton button, TShiftState shift, core::Point client, bool doubleClick) override;
    void HandleMouseMove(TShiftState shift, core::Point client) override;
    void HandleMouseUp(TMouseButton button, TShiftState shift, core::Point client) override;
    void HandleMouseLeave() override;
    void HandleCaptureLost() override;
    void HandlePaintRequest(core::Rect area) override;
    void HandleCloseRequest() override;
    void HandleButtonClick(platform::ControlId button) override;
    void HandleActivate() override;
    void HandleFrameChanged() override;
    void HandleMoved(core::Point outerTopLeft) override;

    TControl* ControlAt(core::Point client) const;
    // Whether a client point lies on the form's own surface, not outside it or on a native control.
    bool IsOverSurface(core::Point client) const;
    void PointerAt(core::Point client);
    void ReportCancelledDrag();
    // Hands the changed part of the surface to the backend to show.
    void Present(TRect area);
    void RouteMouseDown(TControl* target, TMouseButton button, TShiftState shift, core::Point client, bool doubleClick);
    void SetCaptureControl(TControl* control);
    void UpdateClientSize();
    void PaintArea(TRect area);
    void AfterInput();

    std::map<std::string, TMethod, std::less<>> methods_;
    std::map<std::string, std::function<void(TComponent&)>, std::less<>> fields_;
    platform::WindowId window_ = 0;
    core::Size clientSize_;
    core::Size presentedSize_;
    PixelBuffer surface_;
    bool surfaceStale_ = false;  // clientSize_ changed; surface_ still has the old size
    std::unique_ptr<FormDC> dc_;
    std::unique_ptr<TCanvas> canvas_;
    std::unique_ptr<TIcon> icon_;
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{static_cast<std::uint8_t>(biSystemMenu) | static_cast<std::uint8_t>(biMinimize) |
                              static_cast<std::uint8_t>(biMaximize)};
    bool oldCreateOrder_ = true;
    std::int32_t pixelsPerInch_ = 96;
    std::int32_t textHeight_ = 13;
    bool showing_ = false;
    bool shownOnce_ = false;
    bool activatedOnce_ = false;
    TRect invalid_;
    std::optional<TRect> paintClip_;
    TControl* captureControl_ = nullptr;
    bool pointerOverSurface_ = false;
    core::Point pointer_;
};

// The form class applications derive from.
class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};
