#pragma once

#include <vector>

#include "platform/backend/Backend.h"
#include "platform/components/TControl.h"

// A control that can hold other controls. Native controls (edit box, button) get a window of
// their own from the backend once their form has one.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    ~TWinControl() override;

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }

    std::int32_t TabOrder() const { return tabOrder_; }
    void SetTabOrder(std::int32_t order) { tabOrder_ = order; }

    // The backend's control, 0 until created.
    platform::ControlId NativeControl() const { return native_; }
    bool HandleAllocated() const { return native_ != 0; }
    // Creates the backend controls of this control's native children (and its own, for a native control).
    virtual void CreateHandle();
    // Destroys the backend controls of this control and its native children.
    void DestroyHandles();
    void SetFocus();

protected:
    friend class TControl;
    void InsertControl(TControl* control) { controls_.push_back(control); }
    void RemoveControl(TControl* control);
    // Native controls create their backend control here.
    virtual platform::ControlId CreateNativeControl(platform::WindowId /*window*/) { return 0; }
    void DestroyNativeControl();
    void BoundsChanged() override;
    void VisibleChanged() override;

private:
    std::vector<TControl*> controls_;
    std::int32_t tabOrder_ = -1;
    platform::ControlId native_ = 0;
};
