#include "common/filedialog.h"

#include <QFileDialog>

namespace marovia::forms {

namespace {
std::function<QString(const SaveFileRequest&)>& answerer()
{
    static std::function<QString(const SaveFileRequest&)> instance;
    return instance;
}
} // namespace

QString askSaveFileName(QWidget* parent, const SaveFileRequest& request)
{
    if (answerer())
        return answerer()(request);
    return QFileDialog::getSaveFileName(parent, request.caption, request.proposedPath, request.filter);
}

void setSaveFileAnswerer(std::function<QString(const SaveFileRequest&)> newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

} // namespace marovia::forms
