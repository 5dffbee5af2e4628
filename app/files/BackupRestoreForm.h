#pragma once
#include <QKeyCombination>
#include <functional>

class QFileSystemModel;
class QTreeView;
class QWidget;

// What the backup and restore forms share.

// The folder tree ("tree"): every folder from the root of `folders`, names only.
QTreeView *MakeFolderTree(QFileSystemModel *folders, QWidget *form);

// The form's keys: Ctrl+W, Esc, F11 and F1 each reach onKey.
void AddFormKeys(QWidget *form, const std::function<void(QKeyCombination)> &onKey);
