// The error box itself, in the Qt module.
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/application.h"
#include "platform/message_box.h"

namespace platform {

bool error_box_show(const char* title, const char* message) {
  application_start("vorlin", false);
  const QString name = QGuiApplication::platformName();
  // A box nobody can see would wait for ever.
  if (name == QLatin1String("offscreen") || name == QLatin1String("minimal")) return false;
  QMessageBox::critical(nullptr, QString::fromUtf8(title), QString::fromUtf8(message));
  return true;
}

}  // namespace platform
