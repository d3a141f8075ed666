#pragma once

class QMessageBox;

namespace qtdesktop {

// Gives `box` the copy key (Ctrl+C): it puts the box's caption, text and buttons on the clipboard,
// laid out as Windows does, so that a user can pass a message on. The key lives as long as the box.
void AddCopyKey(QMessageBox& box);

}  // namespace qtdesktop
