/*
 * Creates edit boxes and push buttons as children of a form and keeps them in a map from id to
 * widget. Both creation calls go through Add, which applies font, colour and place, and gives out
 * the id. Later calls look the widget up by that id through Find, so a stale id ends in an
 * exception and not in a dangling pointer. Button clicks travel back through the form's
 * ClickButton, with the id the library was given.
 */
#include "platform/qt/common/NativeControls.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/qt/common/FormWidget.h"

namespace qtdesktop {

namespace {

// A height of -16 and one of 20 both give 16 device pixels (20 * 4 / 5); at a pixel ratio of 2
// that is a toolkit size of 8. A height of 0 sets no size, so the toolkit's default stays.
QFont ToFont(const platform::FontRequest& wanted, qreal pixelRatio) {
    QFont font(QString::fromStdString(wanted.name));
    // Where the named face is missing, fontconfig picks a sans-serif one.
    font.setStyleHint(QFont::SansSerif);
    // A negative height is the character height in pixels, a positive one the cell height, of
    // which the character takes about four fifths.
    const int pixels = wanted.height < 0 ? -wanted.height : wanted.height * 4 / 5;
    // In device pixels, as every size the library gives.
    if (pixels > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels / pixelRatio))));
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    return font;
}

QColor ToQColor(TColor color) {
    const core::ColorValue c = ResolveColor(color);
    return QColor(c.Red(), c.Green(), c.Blue());
}

// The library places controls in device pixels of their form.
QRect ToQRect(const QWidget& control, core::Rect r) {
    // A control whose window is not a FormWidget gets the numbers unscaled.
    if (const auto* form = dynamic_cast<const FormWidget*>(control.window())) return form->ToToolkitRect(r);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

// Expects `widget` to be a child of `parent` already, since the toolkit's ownership rests on that.
platform::ControlId NativeControls::Add(FormWidget& parent, QWidget* widget, core::Rect bounds,
                                        const platform::FontRequest& font) {
    widget->setFont(ToFont(font, parent.devicePixelRatioF()));
    QPalette palette = widget->palette();
    // Edits draw with Text and buttons with ButtonText; setting both lets one path serve either
    // kind.
    palette.setColor(QPalette::Text, ToQColor(font.color));
    palette.setColor(QPalette::ButtonText, ToQColor(font.color));
    widget->setPalette(palette);
    widget->setGeometry(parent.ToToolkitRect(bounds));
    parent.AdoptChild(widget);
    // The toolkit does not show a child by itself when it is added to a form that is already
    // visible.
    widget->show();
    // Ids only count up, so a destroyed control's id is not handed out again by this object.
    const platform::ControlId id = nextId_++;
    controls_[id] = widget;
    return id;
}

platform::ControlId NativeControls::CreateEdit(FormWidget& parent, core::Rect bounds, const platform::FontRequest& font,
                                               bool readOnly) {
    auto* edit = new QLineEdit(&parent);
    // Read-only text can still be selected and copied, with the keyboard too.
    edit->setReadOnly(readOnly);
    return Add(parent, edit, bounds, font);
}

platform::ControlId NativeControls::CreateButton(FormWidget& parent, core::Rect bounds, const platform::FontRequest& font,
                                                 const std::string& caption) {
    auto* button = new QPushButton(QString::fromStdString(caption), &parent);
    const platform::ControlId id = Add(parent, button, bounds, font);
    // Connected after Add because the handler captures the id by value. With the button as
    // context, the connection ends when the button is deleted, which the form does to its children
    // at the latest.
    QObject::connect(button, &QPushButton::clicked, button, [&parent, id] { parent.ClickButton(id); });
    return id;
}

// The QPointer turns null when the form deletes its children, so an id still in the map throws
// here just like an unknown one. The result is never null.
QWidget* NativeControls::Find(platform::ControlId control) const {
    auto it = controls_.find(control);
    if (it == controls_.end() || it->second.isNull())
        throw std::logic_error("no control " + std::to_string(control) + " on this desktop");
    return it->second.data();
}

void NativeControls::Destroy(platform::ControlId control) {
    auto it = controls_.find(control);
    if (it == controls_.end()) return;
    // The pointer may be null if the form went first; deleting null does nothing, and the entry is
    // still removed.
    delete it->second.data();
    controls_.erase(it);
}

void NativeControls::SetBounds(platform::ControlId control, core::Rect bounds) {
    if (QWidget* w = Find(control)) w->setGeometry(ToQRect(*w, bounds));
}

void NativeControls::SetText(platform::ControlId control, const std::string& text) {
    const QString value = QString::fromStdString(text);
    // At most one of the two casts succeeds, as a widget is either a line edit or a push button.
    if (auto* edit = qobject_cast<QLineEdit*>(Find(control))) edit->setText(value);
    if (auto* button = qobject_cast<QPushButton*>(Find(control))) button->setText(value);
}

std::string NativeControls::Text(platform::ControlId control) const {
    if (auto* edit = qobject_cast<QLineEdit*>(Find(control))) return edit->text().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(Find(control))) return button->text().toStdString();
    return {};
}

void NativeControls::SetVisible(platform::ControlId control, bool visible) {
    if (QWidget* w = Find(control)) w->setVisible(visible);
}

void NativeControls::SetEnabled(platform::ControlId control, bool enabled) {
    if (QWidget* w = Find(control)) w->setEnabled(enabled);
}

void NativeControls::SetReadOnly(platform::ControlId control, bool readOnly) {
    // On a button this changes nothing, though an unknown id still throws.
    if (auto* edit = qobject_cast<QLineEdit*>(Find(control))) edit->setReadOnly(readOnly);
}

void NativeControls::SetFocus(platform::ControlId control) {
    if (QWidget* w = Find(control)) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace qtdesktop
