/*
 * Prepares a caller-supplied file system model, binds a folder tree to it, and funnels a form's
 * shortcuts into one callback. The tree and the shortcuts are children of the form and go away
 * with it, while the model stays the caller's.
 */
#include "app/files/BackupRestoreForm.h"
#include "app/files/QuietIconProvider.h"
#include "platform/widgets/SelectedRowCurrent.h"
#include "platform/widgets/AccessibleName.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QShortcut>
#include <QTreeView>

QTreeView *MakeFolderTree(QFileSystemModel *folders, QWidget *form)
{
    folders->setIconProvider(QuietIcons());
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QStringLiteral("/"));
    auto *tree = new QTreeView(form);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setModel(folders);
    // Column 0 holds the name, so hiding starts at 1.
    for (int column = 1; column < folders->columnCount(); ++column)
        tree->hideColumn(column);
    tree->header()->hide();
    MakeSelectedRowCurrent(tree);
    SetSpokenName(tree, QStringLiteral("Folders"));
    return tree;
}

void AddFormKeys(QWidget *form, const std::function<void(QKeyCombination)> &onKey)
{
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape),
                                    QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_F1)}) {
        auto *shortcut = new QShortcut(key, form);
        // Each sequence holds one combination, so key[0] is the whole key; it is copied because
        // the list is gone when the shortcut fires.
        const QKeyCombination code = key[0];
        QObject::connect(shortcut, &QShortcut::activated, form, [onKey, code] { onKey(code); });
    }
}
