/*
 * Separates asking for a save path, which goes through a callback in AppServices, from Qt's own
 * file dialog, which showSaveFileDialog() opens.
 */
#include "common/filedialog.h"

#include "common/appservices.h"

#include <QFileDialog>

namespace marovia::forms {

QString showSaveFileDialog(QWidget* parent, const SaveFileRequest& request)
{
    return QFileDialog::getSaveFileName(parent, request.caption, request.proposedPath, request.filter);
}

QString askSaveFileName(const AppServices& services, QWidget* parent, const SaveFileRequest& request)
{
    return services.askSaveFileName(parent, request);
}

} // namespace marovia::forms
