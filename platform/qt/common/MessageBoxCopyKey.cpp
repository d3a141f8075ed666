/*
 * Builds the copied text when the key is pressed, from what the box holds then, with a dashed line
 * around each part.
 */
#include "platform/qt/common/MessageBoxCopyKey.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QStringList>

namespace qtdesktop {

void AddCopyKey(QMessageBox& box) {
    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    // The box is also the connection's context, so the lambda cannot run with a dangling reference
    // once the box is gone.
    QObject::connect(copy, &QShortcut::activated, &box, [&box] {
        const QString line = QStringLiteral("---------------------------\n");
        // The buttons in the order they stand, three spaces apart.
        QStringList buttons;
        // text() returns a copy, so stripping the mnemonic marks leaves the button unchanged:
        // "&Yes" is copied as "Yes".
        for (QAbstractButton* button : box.buttons()) buttons << button->text().remove(QLatin1Char('&'));
        QGuiApplication::clipboard()->setText(line + box.windowTitle() + QLatin1Char('\n') + line + box.text() +
                                              QLatin1Char('\n') + line + buttons.join(QStringLiteral("   ")) +
                                              QLatin1Char('\n') + line);
    });
}

}  // namespace qtdesktop
