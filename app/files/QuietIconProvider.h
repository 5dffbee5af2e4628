#pragma once
#include <QFileIconProvider>

// Icons and type names for the folder and file views of backup and restore, chosen from what a
// directory listing already tells (folder, file, name extension). Nothing is opened: the
// standard provider reads the first bytes of a file to guess its type, and some files never
// answer a read (a pipe with no writer, kernel files such as /proc/kmsg), which froze the form.
class QuietIconProvider : public QFileIconProvider
{
public:
    QuietIconProvider();
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// The one provider the views share; the file system models' worker threads may still ask it while
// a form goes away, so it lives as long as the process.
QuietIconProvider *QuietIcons();
