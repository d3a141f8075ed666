#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <string>

#include "core/Geometry.h"
#include "platform/backend/Backend.h"

namespace qtdesktop {

class FormWidget;

// The toolkit's own edit boxes and push buttons that the class library hosts on its forms.
class NativeControls {
public:
    platform::ControlId CreateEdit(FormWidget& parent, core::Rect bounds, const platform::FontRequest& font, bool readOnly);
    platform::ControlId CreateButton(FormWidget& parent, core::Rect bounds, const platform::FontRequest& font,
                                     const std::string& caption);
    // Every call but Destroy throws std::logic_error for an id it does not know.
    void Destroy(platform::ControlId control);

    void SetBounds(platform::ControlId control, core::Rect bounds);
    void SetText(platform::ControlId control, const std::string& text);
    std::string Text(platform::ControlId control) const;
    void SetVisible(platform::ControlId control, bool visible);
    void SetEnabled(platform::ControlId control, bool enabled);
    void SetReadOnly(platform::ControlId control, bool readOnly);
    void SetFocus(platform::ControlId control);

private:
    platform::ControlId Add(FormWidget& parent, QWidget* widget, core::Rect bounds, const platform::FontRequest& font);
    QWidget* Find(platform::ControlId control) const;

    std::map<platform::ControlId, QPointer<QWidget>> controls_;
    platform::ControlId nextId_ = 1;
};

}  // namespace qtdesktop
