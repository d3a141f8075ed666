#include "platform/components/TForm.h"

#include <algorithm>

#include "platform/graphics/Drawing.h"
#include "platform/streaming/FormLoader.h"
#include "platform/graphics/IconImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/components/TApplication.h"
#include "platform/components/TButton.h"
#include "platform/graphics/TCanvas.h"
#include "platform/components/UsablePlacement.h"

namespace {

// The form whose window holds the mouse capture; the desktop has one capture at a time.
TCustomForm* formWithCapture = nullptr;

// The surface is shown as it is, on a Wayland desktop with its fourth byte as alpha.
constexpr platform::FourthByte kSurfaceFourthByte = platform::FourthByte::Opaque;

}  // namespace

// The client area as a drawing surface: the retained pixels, narrowed to the paint request being
// served, and unreadable over the native child controls that cover it on screen.
class TCustomForm::FormDC : public DeviceContext {
public:
    explicit FormDC(TCustomForm& form) : form_(form) {}

    core::ImageView Surface() override { return form_.SurfaceView(); }
    platform::FourthByte SurfaceFourthByte() override { return kSurfaceFourthByte; }
    core::Rect ClipRect() override {
        TRect client = form_.ClientRect();
        return form_.paintClip_ ? client.Intersected(*form_.paintClip_) : client;
    }
    bool IsReadable(core::Point p) override {
        if (!form_.ClientRect().Contains(p)) return false;
        for (int i = 0; i < form_.ControlCount(); ++i) {
            TControl* c = form_.Controls(i);
            if (c->IsNative() && c->Visible() && c->BoundsRect().Contains(p)) return false;
        }
        return true;
    }
    void Changed(core::Rect area) override { form_.Present(area); }

private:
    TCustomForm& form_;
};

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), dc_(std::make_unique<FormDC>(*this)), canvas_(std::make_unique<TCanvas>()),
      icon_(std::make_unique<TIcon>()) {
    canvas_->SetHandle(dc_.get());
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    if (formWithCapture == this) formWithCapture = nullptr;
    // Controls go first, while the window they live in still exists. One that someone else owns
    // stays, detached and without the native control that lived in this window.
    while (ControlCount() > 0) {
        TControl* c = Controls(ControlCount() - 1);
        if (c->Owner() == this) {
            TComponent::Free(c);
        } else {
            if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandles();
            c->SetParent(nullptr);
        }
    }
    if (window_ != 0) platform::CurrentBackend().DestroyTopLevel(window_);
    window_ = 0;
}

void TCustomForm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    TControl::SetBounds(left, top, width, height);
    if (window_ != 0) platform::CurrentBackend().SetOuterRect(window_, BoundsRect());
    UpdateClientSize();
}

void TCustomForm::SetClientWidth(std::int32_t w) {
    platform::FrameInsets f = platform::CurrentBackend().GetFrameInsets(window_);
    SetWidth(w + f.left + f.right);
}

void TCustomForm::SetClientHeight(std::int32_t h) {
    platform::FrameInsets f = platform::CurrentBackend().GetFrameInsets(window_);
    SetHeight(h + f.top + f.bottom);
}

void TCustomForm::UpdateClientSize() {
    platform::FrameInsets f{};
    if (platform::HasCurrentBackend()) f = platform::CurrentBackend().GetFrameInsets(window_);
    core::Size size{std::max(0, Width() - f.left - f.right), std::max(0, Height() - f.top - f.bottom)};
    if (size == clientSize_) return;
    clientSize_ = size;
    // Made when first needed: a form sized several times before it draws (the description's size,
    // then a width, then a height) makes one surface, not one per step.
    surfaceStale_ = true;
    invalid_ = ClientRect();
}

core::ImageView TCustomForm::SurfaceView() {
    if (surfaceStale_) {
        const std::size_t count = static_cast<std::size_t>(clientSize_.width) * static_cast<std::size_t>(clientSize_.height);
        PixelBuffer replaced(count);
        std::fill_n(replaced.Data(), count, platform::WithFourthByte(ColorToPixel(Color()), kSurfaceFourthByte).bits);
        std::swap(surface_, replaced);
        surfaceStale_ = false;
        // The backend may show the surface straight from its memory: it is handed the new one,
        // whole, before the old one goes.
        if (window_ != 0) {
            const core::ImageView fresh = SurfaceView();
            presentedSize_ = fresh.GetSize();
            platform::CurrentBackend().Present(window_, fresh, fresh.Bounds());
        }
    }
    return core::ImageView(surface_.Data(), clientSize_.width, clientSize_.height, core::RowOrder::TopDown);
}

void TCustomForm::Present(TRect area) {
    if (window_ == 0) return;
    const core::ImageView surface = SurfaceView();
    // A backend that keeps its own copy of what it shows is given the whole surface after a resize.
    if (surface.GetSize() != presentedSize_) area = surface.Bounds();
    area = area.Intersected(surface.Bounds());
    if (area.IsEmpty()) return;
    presentedSize_ = surface.GetSize();
    platform::CurrentBackend().Present(window_, surface, area);
}

void TCustomForm::CreateWindowHandle() {
    if (window_ != 0) return;
    auto& backend = platform::CurrentBackend();
    platform::WindowStyle style;
    style.caption = Caption();
    style.resizable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
    style.minimizeBox = borderIcons_.Contains(biMinimize);
    style.maximizeBox = borderIcons_.Contains(biMaximize) && style.resizable;
    style.icon32 = DecodeIcon32(icon_->Data());
    window_ = backend.CreateTopLevel(*this, style);
    backend.SetOuterRect(window_, BoundsRect());
    UpdateClientSize();
    TWinControl::CreateHandle();
}

void TCustomForm::Show() {
    if (window_ == 0) CreateWindowHandle();
    if (showing_) return;
    if (!shownOnce_) {
        shownOnce_ = true;
        // A screen smaller than the designed place would show little or nothing of the window.
        const core::Point at = platform::UsableTopLeft(BoundsRect(), platform::CurrentBackend().PrimaryScreenSize());
        if (at != BoundsRect().TopLeft()) SetBounds(at.x, at.y, Width(), Height());
    }
    showing_ = true;
    platform::CurrentBackend().SetVisible(window_, true);
}

void TCustomForm::Hide() {
    if (!showing_) return;
    showing_ = false;
    SetCaptureControl(nullptr);
    if (window_ != 0) platform::CurrentBackend().SetVisible(window_, false);
}

void TCustomForm::Close() {
    if (Application != nullptr && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TCustomForm::InvalidateRect(TRect area) { invalid_ = invalid_.United(area.Intersected(ClientRect())); }

void TCustomForm::ProcessPendingPaint() {
    if (invalid_.IsEmpty() || !showing_) return;
    TRect area = invalid_;
    invalid_ = TRect{};
    PaintArea(area);
}

void TCustomForm::PaintArea(TRect area) {
    area = area.Intersected(ClientRect());
    if (area.IsEmpty()) return;
    platform::FillRect(SurfaceView(), area, platform::WithFourthByte(ColorToPixel(Color()), kSurfaceFourthByte), area);
    dc_->Changed(area);
    paintClip_ = area;
    Application->Protect([&] { Paint(); });
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->IsNative() && c->Visible() && !c->BoundsRect().Intersected(area).IsEmpty())
            Application->Protect([&] { c->PaintOnParent(*canvas_); });
    }
    paintClip_.reset();
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

TControl* TCustomForm::ControlAt(core::Point client) const {
    if (!ClientRect().Contains(client)) return nullptr;
    // The last control added lies on top.
    for (int i = ControlCount() - 1; i >= 0; --i) {
        TControl* c = Controls(i);
        if (c->Visible() && c->BoundsRect().Contains(client)) return c;
    }
    return const_cast<TCustomForm*>(this);
}

// While a control holds the capture, the pointer belongs to the form wherever it is, so a leave
// the desktop reported meanwhile is held back; it counts once the capture ends.
TControl* TCustomForm::ControlUnderPointer() const {
    if (!pointerOverSurface_ && captureControl_ == nullptr) return nullptr;
    return ControlAt(pointer_);
}

bool TCustomForm::IsOverSurface(core::Point client) const {
    const TControl* c = ControlAt(client);
    return c != nullptr && !c->IsNative();
}

void TCustomForm::PointerAt(core::Point client) {
    pointer_ = client;
    pointerOverSurface_ = IsOverSurface(client);
}

void TCustomForm::SetCaptureControl(TControl* control) {
    if (control == captureControl_) return;
    auto& backend = platform::CurrentBackend();
    if (control != nullptr && captureControl_ == nullptr && window_ != 0) {
        backend.SetCapture(window_);
        formWithCapture = this;
    }
    if (control == nullptr && captureControl_ != nullptr) {
        captureControl_ = nullptr;
        if (formWithCapture == this) formWithCapture = nullptr;
        backend.ReleaseCapture();
        return;
    }
    captureControl_ = control;
}

void TCustomForm::CancelCapture() {
    if (formWithCapture == nullptr) return;
    TCustomForm& form = *formWithCapture;
    form.SetCaptureControl(nullptr);
    form.ReportCancelledDrag();
}

// A cancelled capture ends the drag as a left release would, where the pointer was last seen.
void TCustomForm::ReportCancelledDrag() { HandleMouseUp(mbLeft, TShiftState{}, pointer_); }

void TCustomForm::ControlDestroyed(TControl* control) {
    if (captureControl_ == control) SetCaptureControl(nullptr);
}

void TCustomForm::HandleMouseDown(TMouseButton button, TShiftState shift, core::Point client, bool doubleClick) {
    PointerAt(client);
    TControl* target = captureControl_ != nullptr ? captureControl_ : ControlAt(client);
    if (target != nullptr && !target->IsNative()) {
        // Only a left press takes the mouse, and keeps it until the left button comes up.
        if (button == mbLeft) SetCaptureControl(target);
        RouteMouseDown(target, button, shift, client, doubleClick);
    }
    AfterInput();
}

void TCustomForm::RouteMouseDown(TControl* target, TMouseButton button, TShiftState shift, core::Point client,
                                 bool doubleClick) {
    if (target == this) {
        Application->Protect([&] {
            if (OnMouseDown) OnMouseDown(this, button, shift, client.x, client.y);
        });
        return;
    }
    TRect b = target->BoundsRect();
    Application->Protect([&] { target->MouseDown(button, shift, client.x - b.left, client.y - b.top, doubleClick); });
}

void TCustomForm::HandleMouseMove(TShiftState shift, core::Point client) {
    PointerAt(client);
    TControl* target = captureControl_ != nullptr ? captureControl_ : ControlAt(client);
    // The pointer takes the shape of the control it is over; a drag keeps the shape it began with.
    if (captureControl_ == nullptr && target != nullptr && window_ != 0)
        platform::CurrentBackend().SetPointerShape(window_, target->Cursor());
    if (target == this) {
        Application->Protect([&] {
            if (OnMouseMove) OnMouseMove(this, shift, client.x, client.y);
        });
    } else if (target != nullptr && !target->IsNative()) {
        TRect b = target->BoundsRect();
        Application->Protect([&] { target->MouseMove(shift, client.x - b.left, client.y - b.top); });
    }
    AfterInput();
}

void TCustomForm::HandleMouseUp(TMouseButton button, TShiftState shift, core::Point client) {
    PointerAt(client);
    TControl* target = captureControl_ != nullptr ? captureControl_ : ControlAt(client);
    if (button == mbLeft) SetCaptureControl(nullptr);
    if (target == this) {
        Application->Protect([&] {
            if (OnMouseUp) OnMouseUp(this, button, shift, client.x, client.y);
        });
    } else if (target != nullptr && !target->IsNative()) {
        TRect b = target->BoundsRect();
        Application->Protect([&] { target->MouseUp(button, shift, client.x - b.left, client.y - b.top); });
    }
    AfterInput();
}

void TCustomForm::HandleMouseLeave() {
    pointerOverSurface_ = false;
    AfterInput();
}

// The desktop has taken the capture already; only the library's record of it goes.
void TCustomForm::HandleCaptureLost() {
    if (captureControl_ == nullptr) return;
    captureControl_ = nullptr;
    if (formWithCapture == this) formWithCapture = nullptr;
    ReportCancelledDrag();
}

void TCustomForm::HandlePaintRequest(core::Rect area) {
    InvalidateRect(area);
    ProcessPendingPaint();
}

void TCustomForm::HandleCloseRequest() { Application->Protect([&] { Close(); }); }

void TCustomForm::HandleButtonClick(platform::ControlId button) {
    for (int i = 0; i < ControlCount(); ++i) {
        if (auto* b = dynamic_cast<TButton*>(Controls(i)); b != nullptr && b->NativeControl() == button) {
            Application->Protect([&] { b->NativeClick(); });
            break;
        }
    }
    AfterInput();
}

void TCustomForm::HandleActivate() {
    if (activatedOnce_) return;
    activatedOnce_ = true;
    // The keyboard focus goes to the first native control in the tab order.
    TWinControl* first = nullptr;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(Controls(i));
        if (w != nullptr && w->IsNative() && w->Visible() && w->Enabled() && w->TabOrder() >= 0 &&
            (first == nullptr || w->TabOrder() < first->TabOrder()))
            first = w;
    }
    if (first != nullptr) first->SetFocus();
}

// The window is there already: only the form's record of its place follows, so that Left and
// Top read where the user left it.
void TCustomForm::HandleMoved(core::Point outerTopLeft) {
    TControl::SetBounds(outerTopLeft.x, outerTopLeft.y, Width(), Height());
}

void TCustomForm::HandleFrameChanged() {
    UpdateClientSize();
    AfterInput();
}

void TCustomForm::AfterInput() {
    if (Application != nullptr) Application->Idle();
}

void TCustomForm::AfterConstruction() {
    Application->Protect([&] {
        if (OnCreate) OnCreate(this);
    });
}

void TCustomForm::BeforeDestruction() {
    Hide();
    Application->Protect([&] {
        if (OnDestroy) OnDestroy(this);
    });
}

void TCustomForm::ReadDescription(const std::string& text) { FormLoader().Load(text, *this); }

DescribedComponent& TCustomForm::CreateOwnedComponent(const ClassInfo& info, DescribedComponent& parent) {
    if (!info.create) throw Exception("Class " + info.name + " cannot be created");
    TComponent* component = info.create(this);
    if (auto* control = dynamic_cast<TControl*>(component)) {
        auto* container = dynamic_cast<TWinControl*>(&parent);
        if (container == nullptr) {
            TComponent::Free(component);
            throw Exception("Control " + info.name + " needs a parent control");
        }
        control->SetParent(container);
    }
    return *component;
}

const TMethod* TCustomForm::FindMethod(const std::string& name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
}

bool TCustomForm::AssignField(const std::string& name, DescribedComponent& component) {
    auto it = fields_.find(name);
    if (it == fields_.end()) return false;
    it->second(CheckedCast<TComponent>(&component));
    return true;
}
